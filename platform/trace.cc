#include "platform/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {
namespace {

std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

internal::ResetRegistrar reset([] { Events().clear(); });

// "1" (what a sysop who switches the trace on writes) and "-" stand for
// standard error; any other value names the file the trace is appended to.
bool ToStandardError(const std::string& value) { return value == "1" || value == "-"; }

}  // namespace

void Trace(std::string_view event) {
  Events().emplace_back(event);
  const std::string& path = Cfg().trace;
  if (path.empty()) return;
  std::string line = TimeText() + " " + std::string(event) + "\n";
  const bool toStderr = ToStandardError(path);
  int fd = toStderr ? STDERR_FILENO
                    : ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  if (!toStderr) ::close(fd);
}

namespace testing {

std::vector<std::string> TraceEvents() { return Events(); }

void ResetAll() { ResetAll(ConfigFromEnvironment()); }

void ResetAll(const Config& config) {
  internal::SetConfig(config);
  internal::RunResets();
}

}  // namespace testing
}  // namespace platform
