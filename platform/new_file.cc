#include "platform/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/internal.h"
#include "platform/path.h"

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

constexpr std::string_view kHiddenPrefix = ".zov-new-";

// A name beside the target that the directory search never shows: the
// prefix, the writer's process number, "-" and a count.
std::string HiddenName(const std::string& hostDir) {
  static std::atomic<unsigned> counter{0};
  return internal::JoinHost(hostDir, std::string(kHiddenPrefix) + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter++));
}

// The writer's process number in a hidden name; 0 for another name.
pid_t HiddenNameWriter(std::string_view name) {
  if (name.substr(0, kHiddenPrefix.size()) != kHiddenPrefix) return 0;
  std::string_view rest = name.substr(kHiddenPrefix.size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
  pid_t pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Whether the process still runs (one of another user counts as running).
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// The test hook ZOVFAIL=full=HOSTDIR: files below HOSTDIR are on a full disk.
bool OnFullDiskHook(const std::string& host) {
  const std::string& dir = Cfg().fullHostDir;
  return !dir.empty() && host.size() > dir.size() && host.compare(0, dir.size(), dir) == 0 &&
         host[dir.size()] == '/';
}

// Creates host exclusively with the bytes; false when it exists already.
bool CreateExclusive(const std::string& host, std::string_view bytes, const std::string& file) {
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    ThrowErrno(errno, Op::Create, file);
  }
  try {
    if (!bytes.empty() && OnFullDiskHook(host)) {
      WriteAll(fd, bytes.substr(0, bytes.size() / 2), file);
      ThrowDos(kDiskFull, file);
    }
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

// The host directory a new file of `path` goes into and the file's last
// name as written there.
struct NewFilePlace {
  std::string hostDir;
  std::string name;
};

NewFilePlace PlaceOfNewFile(std::string_view path) {
  std::string file(path);
  internal::CheckFailure(Op::Create, file);
  internal::Location loc = internal::ParseLocation(path);
  DriveSpec drive = internal::ReadyDrive(loc.drive, file);
  if (internal::WriteProtected(drive)) ThrowDos(kPathFileAccessError, file);
  if (loc.parts.empty()) ThrowDos(kBadFileName, file);
  std::string last = loc.parts.back();
  loc.parts.pop_back();
  NewFilePlace place;
  try {
    place.hostDir = internal::ResolveLocation(loc, false, file, drive);
  } catch (const DosError& e) {
    if (e.number == kFileNotFound) ThrowDos(kPathNotFound, file);
    throw;
  }
  std::optional<std::string> spelt =
      loc.hostForm ? std::optional<std::string>(last) : internal::CutTo83(last, false);
  if (!spelt) ThrowDos(kBadFileName, file);
  place.name = *spelt;
  return place;
}

}  // namespace

std::string HiddenNameBeside(std::string_view path) {
  return HiddenName(PlaceOfNewFile(path).hostDir);
}

bool CreateNewFile(std::string_view path, std::string_view bytes) {
  std::string file(path);
  NewFilePlace place = PlaceOfNewFile(path);
  const std::string& hostDir = place.hostDir;
  std::string host = internal::JoinHost(hostDir, place.name);
  if (NameTaken(hostDir, place.name)) return false;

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

int RemoveAbandonedNewFiles(std::string_view dir) {
  std::string host;
  try {
    host = ResolveHost(ToDosForm(dir));
  } catch (const DosError&) {
    return 0;
  }
  DIR* d = ::opendir(host.c_str());
  if (!d) return 0;
  std::vector<std::string> abandoned;
  while (const dirent* e = ::readdir(d)) {
    pid_t writer = HiddenNameWriter(e->d_name);
    if (writer > 0 && (writer == ::getpid() || !ProcessRuns(writer)))
      abandoned.emplace_back(e->d_name);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& name : abandoned)
    if (::unlink(internal::JoinHost(host, name).c_str()) == 0) ++removed;
  return removed;
}

}  // namespace platform
