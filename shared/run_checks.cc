#include "shared/run_checks.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/path.h"

namespace shared {

namespace {

// Standard error is the process's own: whether anything went there is known
// here, where every line to it is written.
bool standardErrorUsed = false;

void WriteStderrLine(const std::string& line) {
  standardErrorUsed = true;
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void SayOnStderr(std::string_view program, std::string_view text) {
  WriteStderrLine(std::string(program) + ": " + std::string(text) + "\n");
}

void SayLineOnStderr(std::string_view text) { WriteStderrLine(std::string(text) + "\n"); }

bool StandardErrorUsed() { return standardErrorUsed; }

void NoticeOffScreen(std::string_view text) {
  if (isatty(STDOUT_FILENO)) return;
  WriteStderrLine(std::string(text) + "\n");
}

bool DriveMapUsable(std::string_view program) {
  const auto& problems = platform::Cfg().problems;
  for (const auto& p : problems) SayOnStderr(program, p);
  return problems.empty();
}

int16_t UnwritableDirectory(std::string_view dir, std::string& why) {
  std::string dos = platform::ToDosForm(dir);
  std::string host;
  try {
    host = platform::ResolveHost(dos);
  } catch (const platform::DosError&) {
    why = "the directory " + dos + " does not exist";
    return platform::kPathNotFound;
  }
  std::string shown = dos == host ? host : dos + " (" + host + ")";
  if (dos.size() >= 2 && dos[1] == ':') {
    char letter = static_cast<char>(dos[0] & ~0x20);
    for (const auto& d : platform::Cfg().drives)
      if (d.letter == letter) {
        if (d.readOnly || d.cdrom) {
          why = "the directory " + shown + " is on a read-only drive";
          return platform::kPathFileAccessError;
        }
        if (d.freeBytes && *d.freeBytes <= 0) {
          why = "the directory " + shown + " is on a full file system";
          return platform::kDiskFull;
        }
      }
  }
  if (::access(host.c_str(), W_OK | X_OK) != 0) {
    why = "the directory " + shown + " is not writable: " + std::strerror(errno);
    return platform::kPathFileAccessError;
  }
  // The test hook ZOVFAIL=full=HOSTDIR puts that directory on a full disk.
  const std::string& full = platform::Cfg().fullHostDir;
  bool hooked = !full.empty() && host.compare(0, full.size(), full) == 0 &&
                (host.size() == full.size() || host[full.size()] == '/');
  struct statvfs fs;
  if (hooked || (::statvfs(host.c_str(), &fs) == 0 &&
                 (fs.f_bavail == 0 || (fs.f_files > 0 && fs.f_favail == 0)))) {
    why = "the directory " + shown + " is on a full file system";
    return platform::kDiskFull;
  }
  return 0;
}

}  // namespace shared
