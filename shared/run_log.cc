/*
 * Builds log lines and writes them by the caller's rules; WriteLogLine hands a line that finds the
 * log closed to WithoutLog, which raises, diverts or drops it.
 */
#include "shared/run_log.h"

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "shared/run_checks.h"

namespace shared {
namespace {

// A line that finds no log open.
void WithoutLog(std::string_view name, std::string_view text, ClosedLog whileClosed) {
  switch (whileClosed) {
    // Relies on ThrowDos not returning, or control would fall into the next case.
    case ClosedLog::Raise: platform::ThrowDos(platform::kBadFileNameOrNumber, std::string(name));
    case ClosedLog::StandardError: {
      size_t start = text.find_first_not_of("\r\n");
      SayLineOnStderr(start == std::string_view::npos ? std::string_view() : text.substr(start));
      return;
    }
    case ClosedLog::Drop: return;
  }
}

}  // namespace

std::string LogText(std::string_view prefix, std::string_view text) {
  return std::string(prefix) + platform::TimeText() + std::string(text);
}

bool WriteLogLine(platform::File& file, std::string_view name, std::string_view text,
                  const LogRules& rules) {
  if (rules.skipEmpty && text.empty()) return false;
  if (!file.IsOpen()) {
    WithoutLog(name, text, rules.whileClosed);
    return false;
  }
  // An empty name is found in any text, so without the name test an unnamed log would get no
  // lines.
  if (rules.skipNamingLog && !name.empty() && text.find(name) != std::string_view::npos)
    return false;
  file.Print(std::string(text) + "\r\n");
  return true;
}

}  // namespace shared
