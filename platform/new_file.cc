#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/internal.h"

namespace platform {
namespace {

constexpr mode_t kNewFileMode = 0666;
// Names with more letters than this are looked up in the directory listing.
constexpr size_t kMostProbedLetters = 4;

// Writes all bytes to an open descriptor.
void WriteAll(int fd, std::string_view bytes, const std::string& file) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, Op::Write, file);
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
}

// A name beside the target that the directory search never shows.
std::string HiddenName(const std::string& hostDir) {
  static std::atomic<unsigned> counter{0};
  return internal::JoinHost(
      hostDir, ".zov-new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
}

// Creates host exclusively with the bytes; false when it exists already.
bool CreateExclusive(const std::string& host, std::string_view bytes, const std::string& file) {
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    ThrowErrno(errno, Op::Create, file);
  }
  try {
    WriteAll(fd, bytes, file);
  } catch (const DosError&) {
    ::close(fd);
    ::unlink(host.c_str());
    throw;
  }
  ::close(fd);
  return true;
}

// Whether an entry exists whose name equals `name` without regard to ASCII
// case.  A name with few letters is probed spelling by spelling, which
// needs no directory listing; others are looked up as a path component.
bool NameTaken(const std::string& hostDir, const std::string& name) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i)
    if (internal::AsciiUpper(name[i]) != name[i] || (name[i] >= 'A' && name[i] <= 'Z'))
      letters.push_back(i);
  if (letters.size() > kMostProbedLetters) return internal::LookupEntry(hostDir, name).has_value();
  struct stat st;
  for (unsigned mask = 0; mask < (1u << letters.size()); ++mask) {
    std::string spelling = name;
    for (size_t k = 0; k < letters.size(); ++k) {
      char c = spelling[letters[k]];
      bool upper = c >= 'A' && c <= 'Z';
      if (((mask >> k) & 1u) != 0)
        spelling[letters[k]] = static_cast<char>(upper ? c + 32 : c - 32);
    }
    if (::lstat(internal::JoinHost(hostDir, spelling).c_str(), &st) == 0) return true;
  }
  return false;
}

}  // namespace

bool CreateNewFile(std::string_view path, std::string_view bytes) {
  std::string file(path);
  internal::CheckFailure(Op::Create, file);
  internal::Location loc = internal::ParseLocation(path);
  DriveSpec drive = internal::ReadyDrive(loc.drive, file);
  if (internal::WriteProtected(drive)) ThrowDos(kPathFileAccessError, file);
  if (loc.parts.empty()) ThrowDos(kBadFileName, file);
  std::string last = loc.parts.back();
  loc.parts.pop_back();
  std::string hostDir;
  try {
    hostDir = internal::ResolveLocation(loc, false, file, drive);
  } catch (const DosError& e) {
    if (e.number == kFileNotFound) ThrowDos(kPathNotFound, file);
    throw;
  }
  std::optional<std::string> spelt =
      loc.hostForm ? std::optional<std::string>(last) : internal::CutTo83(last, false);
  if (!spelt) ThrowDos(kBadFileName, file);
  std::string host = internal::JoinHost(hostDir, *spelt);
  if (NameTaken(hostDir, *spelt)) return false;

  std::string hidden = HiddenName(hostDir);
  if (!CreateExclusive(hidden, bytes, file)) ThrowErrno(EEXIST, Op::Create, file);
  bool created = true;
  if (::link(hidden.c_str(), host.c_str()) != 0) {
    int err = errno;
    ::unlink(hidden.c_str());
    if (err == EEXIST) {
      created = false;
    } else if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP) {
      created = CreateExclusive(host, bytes, file);
    } else {
      ThrowErrno(err, Op::Create, file);
    }
  } else {
    ::unlink(hidden.c_str());
  }
  internal::ForgetHostDir(hostDir);
  return created;
}

}  // namespace platform
