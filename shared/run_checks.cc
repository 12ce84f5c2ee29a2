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

namespace {

// A directory on a read-only or CD-ROM drive, or on a drive the map gives no
// free space, cannot take files: its DOS error (why says it), 0 otherwise.
int16_t DriveRefuses(const std::string& dos, const std::string& shown, std::string& why) {
  if (dos.size() < 2 || dos[1] != ':') return 0;
  char letter = static_cast<char>(dos[0] & ~0x20);
  for (const auto& d : platform::Cfg().drives) {
    if (d.letter != letter) continue;
    if (d.readOnly || d.cdrom) {
      why = "the directory " + shown + " is on a read-only drive";
      return platform::kPathFileAccessError;
    }
    if (d.freeBytes && *d.freeBytes <= 0) {
      why = "the directory " + shown + " is on a full file system";
      return platform::kDiskFull;
    }
  }
  return 0;
}

// Whether the host directory's file system has no block or no inode left.
// The test hook ZOVFAIL=full=HOSTDIR puts that directory on a full disk.
bool OnFullFileSystem(const std::string& host) {
  const std::string& full = platform::Cfg().fullHostDir;
  bool hooked = !full.empty() && host.compare(0, full.size(), full) == 0 &&
                (host.size() == full.size() || host[full.size()] == '/');
  struct statvfs fs;
  return hooked || (::statvfs(host.c_str(), &fs) == 0 &&
                    (fs.f_bavail == 0 || (fs.f_files > 0 && fs.f_favail == 0)));
}

}  // namespace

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
  if (int16_t refused = DriveRefuses(dos, shown, why)) return refused;
  if (::access(host.c_str(), W_OK | X_OK) != 0) {
    why = "the directory " + shown + " is not writable: " + std::strerror(errno);
    return platform::kPathFileAccessError;
  }
  if (OnFullFileSystem(host)) {
    why = "the directory " + shown + " is on a full file system";
    return platform::kDiskFull;
  }
  return 0;
}

}  // namespace shared
