// Directory search, deletion and renaming, current drive and directories,
// sizes and free space.
#include "platform/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/internal.h"
#include "platform/path.h"
#include "platform/trace.h"

namespace platform {
namespace {

constexpr int64_t kMaxDosSize = 0x7FFFFFFF;
constexpr size_t kMaxDirLength = 64;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

uint32_t CapSize(int64_t size) { return uint32_t(std::min<int64_t>(size, kMaxDosSize)); }

FindEntry EntryOf(std::string name, std::string host, const struct stat& st, uint8_t attr) {
  FindEntry e;
  e.name = std::move(name);
  e.attr = attr;
  uint32_t stamp = DosDateTimeFromUnix(st.st_mtime);
  e.time = uint16_t(stamp & 0xFFFF);
  e.date = uint16_t(stamp >> 16);
  e.size = attr & kAttrDirectory ? 0 : CapSize(st.st_size);
  e.hostPath = std::move(host);
  return e;
}

// The directory a pattern searches and the last component (the pattern).
struct SearchTarget {
  internal::Location dir;
  std::string pattern;
};

SearchTarget SplitPattern(std::string_view spec) {
  SearchTarget t;
  t.dir = internal::ParseLocation(spec);
  if (t.dir.parts.empty()) ThrowDos(kPathNotFound, std::string(spec));
  t.pattern = t.dir.parts.back();
  t.dir.parts.pop_back();
  return t;
}

// The host directory of a location that names a directory, on its drive
// (68, 71 as ReadyDrive raises them): 76 when missing.
std::string ResolveDir(const internal::Location& dir, const std::string& file, DriveSpec& drive) {
  try {
    return internal::ResolveOnDrive(dir, false, file, drive);
  } catch (const DosError& e) {
    if (e.number == kFileNotFound) ThrowDos(kPathNotFound, file);
    throw;
  }
}

// A file a KILL is to delete, and whether it is read-only.
struct KillTarget {
  std::string host;
  bool readOnly = false;
};

// The host files a KILL pattern names: every match of a wildcard pattern,
// or the one file a plain name resolves to.
std::vector<KillTarget> KillTargets(const SearchTarget& t, const DriveSpec& drive,
                                    const std::string& hostDir) {
  std::vector<KillTarget> out;
  if (internal::HasWildcard(t.pattern)) {
    for (auto& e : internal::CollectEntries(hostDir, drive, t.pattern, 0, t.dir.parts.empty()))
      out.push_back({std::move(e.hostPath), (e.attr & kAttrReadOnly) != 0});
  } else {
    mode_t mode = 0;
    auto name = internal::LookupEntry(hostDir, t.pattern, &mode);
    if (!name) return out;
    std::string host = internal::JoinHost(hostDir, *name);
    if (mode == 0 || S_ISLNK(mode)) {
      // What a link names, or an entry the lookup found without a stat.
      struct stat st;
      if (::stat(host.c_str(), &st) != 0) return out;
      mode = st.st_mode;
    }
    if (S_ISREG(mode)) out.push_back({std::move(host), internal::ReadOnlyEntry(drive, mode)});
  }
  return out;
}

// Source and target of a rename: both on one drive, the source existing.
struct RenamePlan {
  DriveSpec drive;
  std::string from, to, toDir;
  bool targetExists = false;
};

RenamePlan PlanRename(std::string_view from, std::string_view to) {
  std::string name(from);
  internal::CheckFailure(Op::Rename, name);
  internal::Location a = internal::ParseLocation(from);
  internal::Location b = internal::ParseLocation(to);
  if (a.drive != b.drive) ThrowDos(kRenameAcrossDisks, name);
  RenamePlan plan;
  plan.from = internal::ResolveOnDrive(a, false, name, plan.drive);
  if (internal::WriteProtected(plan.drive)) ThrowDos(kPathFileAccessError, name);
  if (b.parts.empty()) ThrowDos(kBadFileName, std::string(to));
  std::string last = b.parts.back();
  b.parts.pop_back();
  DriveSpec toDrive;
  plan.toDir = ResolveDir(b, std::string(to), toDrive);
  if (auto existing = internal::LookupEntry(plan.toDir, last)) {
    plan.targetExists = true;
    plan.to = internal::JoinHost(plan.toDir, *existing);
    return plan;
  }
  auto spelt = b.hostForm ? std::optional<std::string>(last) : internal::CutTo83(last, false);
  if (!spelt) ThrowDos(kBadFileName, std::string(to));
  plan.to = internal::JoinHost(plan.toDir, *spelt);
  return plan;
}

// A rename carried out by rename(from, to): a file's rename is applied to
// the cached listings, anything else makes them be read again.
template <typename RenameFn>
void CarryOutRename(const RenamePlan& plan, RenameFn&& rename) {
  std::string fromDir = internal::HostParent(plan.from);
  struct stat st;
  bool file = ::lstat(plan.from.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  internal::OwnChange leaving(fromDir);
  std::optional<internal::OwnChange> arriving;
  if (plan.toDir != fromDir) arriving.emplace(plan.toDir);
  rename();
  if (!file) {
    internal::ForgetHostDir(fromDir);
    internal::ForgetHostDir(plan.toDir);
    return;
  }
  auto last = [](const std::string& host) { return host.substr(host.find_last_of('/') + 1); };
  if (plan.targetExists)
    leaving.Done(last(plan.from), false);  // the target's entry stays, now for the source's file
  else if (arriving) {
    leaving.Done(last(plan.from), false);
    arriving->Done(last(plan.to), true);
  } else {
    leaving.Done(last(plan.from), false);
    leaving.Done(last(plan.to), true);
  }
}

// Puts the file's contents on the disk before a rename makes it the file in
// place, so that after a power loss the name holds the old file or the new
// one, never a new name over lost data.
void SyncHost(const std::string& host, std::string_view name) {
  Trace("sync " + std::string(name));
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, Op::Open, std::string(name));
  int rc = ::fsync(fd);
  int err = errno;
  ::close(fd);
  if (rc != 0 && err != EINVAL && err != EROFS) ThrowErrno(err, Op::Write, std::string(name));
}

void SyncBeforeRename(const RenamePlan& plan, std::string_view from) { SyncHost(plan.from, from); }

// The rename itself reaches the disk with its directory.
void SyncDirectory(const std::string& hostDir) {
  int fd = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

char DriveLetterOf(int drive) {
  return drive == 0 ? internal::CurrentDriveLetter() : char('A' + drive - 1);
}

}  // namespace

namespace internal {

namespace {

// What a listed entry is, as far as the search goes.
enum class Kind { Other, File, Directory };

Kind KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return Kind::Directory;
  if (S_ISREG(mode)) return Kind::File;
  return Kind::Other;
}

// The kind from the directory entry itself; a link (followed) or an entry
// without a type is asked of the file system.
Kind KindOf(int dirFd, const HostListing& listing, const HostListing::Item& item) {
  switch (item.type) {
    case DT_REG: return Kind::File;
    case DT_DIR: return Kind::Directory;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st;
      if (::fstatat(dirFd, listing.CName(item), &st, 0) != 0) return Kind::Other;
      return KindOf(st.st_mode);
    }
    default: return Kind::Other;
  }
}

// Walks the entries of a host directory that a search with the pattern
// sees, in search order: "." and ".." through dot (outside a root, when
// directories are asked for), then the visible names that match through
// item, which checks the kind against the mask.  Either returns false to
// stop.  reserve learns how many entries may follow when all may match.
// openFd is the directory when the caller has it open (and keeps it), else
// -1.
template <typename ReserveFn, typename DotFn, typename ItemFn>
void WalkMatches(const std::string& hostDir, std::string_view pattern, uint8_t attrMask, bool root,
                 int openFd, ReserveFn&& reserve, DotFn&& dot, ItemFn&& item) {
  FcbPattern match(pattern);
  bool dirs = attrMask & kAttrDirectory;
  if (dirs && !root) {
    for (const char* name : {".", ".."}) {
      std::string host = name[1] ? HostParent(hostDir) : hostDir;
      struct stat st;
      if (match.Matches(name) && ::stat(host.c_str(), &st) == 0 && !dot(name, host, st)) return;
    }
  }
  const int dirFd = openFd >= 0 ? openFd : ::open(hostDir.c_str(), kDirectoryFlags);
  if (dirFd < 0) return;
  struct Closer {
    int fd;
    bool own;
    ~Closer() {
      if (own) ::close(fd);
    }
  } closer{dirFd, dirFd != openFd};
  const std::optional<std::string> plain = match.PlainName();
  if (plain) {
    // A plain name spelt on disk as DOS shows it is the smallest host name
    // of its DOS name, so it is the one the search finds; no need to read
    // the whole directory.
    struct stat st {};
    if (plain->empty() || ::fstatat(dirFd, plain->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!plain->empty()) {
        HostListing one;
        one.names = *plain;
        one.names.push_back('\0');
        HostListing::Item only;
        only.length = uint16_t(plain->size());
        only.type = uint8_t(IFTODT(st.st_mode));
        only.visible = true;
        one.items.push_back(only);
        item(dirFd, one, one.items.front(), dirs);
      }
      return;
    }
  }
  const HostListing& listing = ListHostDir(hostDir, dirFd);
  if (plain) {
    // Of the names a plain name matches only the visible one counts, and
    // it is the first host name equal to it ignoring case.
    const HostListing::Item* found = listing.FindItemIgnoringCase(*plain);
    if (found && found->visible) item(dirFd, listing, *found, dirs);
    return;
  }
  if (match.MatchesAll()) reserve(listing.items.size() + 2);
  for (const auto& e : listing.items) {
    if (!e.visible || !match.Matches(listing.Name(e))) continue;
    if (!item(dirFd, listing, e, dirs)) break;
  }
}

}  // namespace

std::vector<FindEntry> CollectEntries(const std::string& hostDir, const DriveSpec& drive,
                                      std::string_view pattern, uint8_t attrMask, bool root,
                                      int dirFd) {
  std::vector<FindEntry> out;
  WalkMatches(
      hostDir, pattern, attrMask, root, dirFd, [](size_t) {},
      [&](const char* name, const std::string& host, const struct stat& st) {
        out.push_back(EntryOf(name, host, st, kAttrDirectory));
        return true;
      },
      [&](int dirFd, const HostListing& listing, const HostListing::Item& e, bool dirs) {
        // A directory the search does not want needs no stat.
        if (!dirs && e.type == DT_DIR) return true;
        struct stat st;
        if (::fstatat(dirFd, listing.CName(e), &st, 0) != 0) return true;
        Kind kind = KindOf(st.st_mode);
        if (kind == Kind::Other || (kind == Kind::Directory && !dirs)) return true;
        uint8_t attr = kind == Kind::Directory
                           ? uint8_t(kAttrDirectory)
                           : uint8_t(kAttrArchive | (ReadOnlyEntry(drive, st) ? kAttrReadOnly : 0));
        out.push_back(EntryOf(listing.DosName(e), JoinHost(hostDir, listing.Name(e)), st, attr));
        return true;
      });
  return out;
}

std::vector<std::string> CollectNames(const std::string& hostDir, std::string_view pattern,
                                      uint8_t attrMask, bool root, size_t limit, int dirFd) {
  std::vector<std::string> out;
  if (limit == 0) return out;
  WalkMatches(
      hostDir, pattern, attrMask, root, dirFd,
      [&](size_t most) {
        if (limit == SIZE_MAX) out.reserve(most);
      },
      [&](const char* name, const std::string&, const struct stat&) {
        out.emplace_back(name);
        return out.size() < limit;
      },
      [&](int dirFd, const HostListing& listing, const HostListing::Item& e, bool dirs) {
        Kind kind = KindOf(dirFd, listing, e);
        if (kind == Kind::Other || (kind == Kind::Directory && !dirs)) return true;
        out.push_back(listing.DosName(e));
        return out.size() < limit;
      });
  return out;
}

}  // namespace internal

FindState::FindState() = default;
FindState::~FindState() = default;
FindState::FindState(FindState&&) noexcept = default;
FindState& FindState::operator=(FindState&&) noexcept = default;

namespace {

// The directory a search reads: its drive, its host path and, once opened,
// its descriptor (-1 when it would not open), closed with it.
struct OpenedDir {
  DriveSpec drive;
  std::string host;
  int fd = -1;
  OpenedDir() = default;
  OpenedDir(const OpenedDir&) = delete;
  OpenedDir& operator=(const OpenedDir&) = delete;
  ~OpenedDir() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens the directory a location names, on its drive: a path spelt on the
// host as given at one open (the exact match wins at every step of a
// resolution, so it is the directory the location names), anything else
// resolved component by component, raising what the resolution raises.
void OpenDirectory(const internal::Location& dir, const std::string& file, OpenedDir& out) {
  const DriveSpec* mapped = internal::FindDrive(dir.drive);
  if (mapped && !mapped->notReady) {
    if (auto spelt = internal::SpeltPath(mapped->hostRoot, dir)) {
      int fd = ::open(spelt->c_str(), kDirectoryFlags);
      if (fd >= 0) {
        out.drive = *mapped;
        out.host = std::move(*spelt);
        out.fd = fd;
        return;
      }
    }
  }
  out.drive = internal::ReadyDrive(dir.drive, file);
  out.host = internal::ResolveLocation(dir, false, file, out.drive);
  out.fd = ::open(out.host.c_str(), kDirectoryFlags);
}

// A directory search: the DOS code of find first, with collect(dir,
// pattern, root) filling in what it finds.  The failure armed for searches
// answers first.
template <typename Collect>
int Search(std::string_view spec, Collect&& collect) {
  if (int16_t n = internal::TakeFailure(Op::Find)) return n;
  try {
    SearchTarget t = SplitPattern(spec);
    OpenedDir dir;
    OpenDirectory(t.dir, std::string(spec), dir);
    if (collect(dir, t.pattern, t.dir.parts.empty())) return 0;
    return internal::HasWildcard(t.pattern) ? 18 : 2;
  } catch (const DosError& e) {
    switch (e.number) {
      case kDeviceUnavailable: return 15;
      case kDiskNotReady: return 21;
      default: return 3;
    }
  }
}

int SearchEntries(std::string_view spec, uint8_t attrMask, std::vector<FindEntry>& out) {
  return Search(spec, [&](const OpenedDir& dir, const std::string& pattern, bool root) {
    out = internal::CollectEntries(dir.host, dir.drive, pattern, attrMask, root, dir.fd);
    return !out.empty();
  });
}

}  // namespace

int FindState::First(std::string_view spec, uint8_t attrMask) {
  entries_.clear();
  pos_ = 0;
  return SearchEntries(spec, attrMask, entries_);
}

int FindState::Next() {
  if (pos_ < entries_.size()) ++pos_;
  return pos_ < entries_.size() ? 0 : 18;
}

const FindEntry& FindState::Entry() const {
  static const FindEntry kNone;
  return pos_ < entries_.size() ? entries_[pos_] : kNone;
}

std::vector<FindEntry> FindAll(std::string_view spec, uint8_t attrMask) {
  std::vector<FindEntry> out;
  if (SearchEntries(spec, attrMask, out) != 0) out.clear();
  return out;
}

std::vector<std::string> FindNames(std::string_view spec, uint8_t attrMask) {
  std::vector<std::string> out;
  int rc = Search(spec, [&](const OpenedDir& dir, const std::string& pattern, bool root) {
    out = internal::CollectNames(dir.host, pattern, attrMask, root, SIZE_MAX, dir.fd);
    return !out.empty();
  });
  if (rc != 0) out.clear();
  return out;
}

DirectoryFiles FindDirectoryFiles(std::string_view dir) {
  DirectoryFiles out;
  std::string spec(dir);
  if (spec.empty() || spec.back() != '\\') spec += '\\';
  spec += "*.*";
  // A search failure armed for a test takes the names, as it would from
  // FindNames; what the host holds beside them is still counted.
  const bool searchFails = internal::TakeFailure(Op::Find) != 0;
  OpenedDir opened;
  try {
    OpenDirectory(SplitPattern(spec).dir, spec, opened);
  } catch (const DosError&) {
    return out;
  }
  const int dirFd = opened.fd;
  if (dirFd < 0) return out;
  // Read once, for this walk only: a fresh listing needs no check against
  // the cache.
  const internal::HostListing listing = internal::ReadListing(opened.host, dirFd);
  if (!searchFails) out.names.reserve(listing.items.size());
  for (const auto& e : listing.items) {
    std::string_view name = listing.Name(e);
    if (e.visible) {
      if (!searchFails && internal::KindOf(dirFd, listing, e) == internal::Kind::File)
        out.names.push_back(listing.DosName(e));
    } else if (name.front() != '.' && !DosNameOf(name) &&
               internal::KindOf(dirFd, listing, e) == internal::Kind::File) {
      ++out.hostOnlyNames;
    }
  }
  return out;
}

bool Exists(std::string_view pattern, uint8_t attrMask) {
  std::string name(pattern);
  SearchTarget t;
  try {
    t = SplitPattern(pattern);
  } catch (const DosError&) {
    return false;
  }
  const bool wildcard = internal::HasWildcard(t.pattern);
  OpenedDir dir;
  std::string host;
  mode_t mode = 0;
  try {
    if (wildcard) {
      OpenDirectory(t.dir, name, dir);
    } else {
      // A plain name is looked up as an open looks it up, the name with its
      // directory.
      internal::Location whole = t.dir;
      whole.parts.push_back(t.pattern);
      host = internal::ResolveOnDrive(whole, false, name, dir.drive, &mode);
    }
  } catch (const DosError& e) {
    // A drive that is not mapped or not ready is an error, a missing
    // directory or name only a name that does not exist.
    if (e.number == kDeviceUnavailable || e.number == kDiskNotReady) throw;
    return false;
  }
  if (wildcard)
    return !internal::CollectNames(dir.host, t.pattern, attrMask, t.dir.parts.empty(), 1, dir.fd)
                .empty();
  if (mode == 0 || S_ISLNK(mode)) {
    // What a link names, or an entry the lookup found without a stat.
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return false;
    mode = st.st_mode;
  }
  if (S_ISDIR(mode)) return attrMask & kAttrDirectory;
  return S_ISREG(mode);
}

void TouchDrive(char drive) {
  DriveSpec d = internal::ReadyDrive(drive, std::string(1, drive) + ":");
  // A disc may have been swapped for one with the same entry times: what is
  // known of a CD-ROM drive's directories is read again after a touch.
  if (d.cdrom) internal::ForgetHostTree(d.hostRoot);
}

void Kill(std::string_view pattern) {
  std::string name(pattern);
  internal::CheckFailure(Op::Delete, name);
  SearchTarget t = SplitPattern(pattern);
  DriveSpec drive;
  std::string hostDir = ResolveDir(t.dir, name, drive);
  std::vector<KillTarget> targets = KillTargets(t, drive, hostDir);
  if (targets.empty()) ThrowDos(kFileNotFound, name);
  internal::OwnChange deleting(hostDir);
  for (const auto& [host, readOnly] : targets) {
    if (readOnly) ThrowDos(kPathFileAccessError, name);
    if (::unlink(host.c_str()) != 0) {
      if (errno == ENOENT) continue;  // gone since it was found
      internal::ForgetHostDir(hostDir);
      ThrowErrno(errno, Op::Delete, name);
    }
    deleting.Done(host.substr(host.find_last_of('/') + 1), false);
  }
}

namespace {

// NAME, with or without putting the file's contents on the disk first.
void RenameNoReplace(std::string_view from, std::string_view to, bool syncContents) {
  RenamePlan plan = PlanRename(from, to);
  if (plan.targetExists) ThrowDos(kFileAlreadyExists, std::string(from));
  if (syncContents) SyncBeforeRename(plan, from);
  CarryOutRename(plan, [&] {
    int rc = ::renameat2(AT_FDCWD, plan.from.c_str(), AT_FDCWD, plan.to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without no-replace renames: the check above has to do.
      rc = ::rename(plan.from.c_str(), plan.to.c_str());
    }
    if (rc != 0) ThrowErrno(errno, Op::Rename, std::string(from));
  });
  SyncDirectory(plan.toDir);
}

}  // namespace

void Name(std::string_view from, std::string_view to) { RenameNoReplace(from, to, true); }

void NameAside(std::string_view from, std::string_view to) { RenameNoReplace(from, to, false); }

void ReplaceFile(std::string_view from, std::string_view to) {
  RenamePlan plan = PlanRename(from, to);
  SyncBeforeRename(plan, from);
  CarryOutRename(plan, [&] {
    if (::rename(plan.from.c_str(), plan.to.c_str()) != 0)
      ThrowErrno(errno, Op::Rename, std::string(from));
  });
  SyncDirectory(plan.toDir);
  // The test hook ZOVFAIL=kill-after-replace=N: a kill right after the Nth.
  static int replaced = 0;
  if (Cfg().killAfterReplace > 0 && ++replaced == Cfg().killAfterReplace)
    ::kill(::getpid(), SIGKILL);
}

std::string RewriteTarget(std::string_view path) {
  std::optional<std::string> host = TryResolveHost(path);
  struct stat st;
  if (!host || ::lstat(host->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::string(path);
  char* real = ::realpath(host->c_str(), nullptr);
  if (real == nullptr) return std::string(path);
  std::string target(real);
  std::free(real);
  return target;
}

void SyncFile(std::string_view path) {
  std::string name(path);
  internal::Location loc = internal::ParseLocation(path);
  DriveSpec drive;
  SyncHost(internal::ResolveOnDrive(loc, false, name, drive), path);
}

namespace {

// Where ChDir would go: 0 and the drive and its components, or the DOS error
// it would raise.  Nothing is changed and nothing thrown on the way to a
// directory that exists.
int ChDirTarget(std::string_view path, char& letter, std::vector<std::string>& parts) {
  std::string name(path);
  if (int16_t n = internal::TakeFailure(Op::ChDir)) return n;
  internal::Location loc;
  try {
    loc = internal::ParseLocation(path);
  } catch (const DosError&) {
    return kPathNotFound;
  }
  const DriveSpec* mapped = internal::FindDrive(loc.drive);
  if (!mapped) return kDeviceUnavailable;
  DriveSpec drive;
  std::string host;
  mode_t mode = 0;
  try {
    host = internal::ResolveOnDrive(loc, false, name, drive, &mode);
  } catch (const DosError& e) {
    if (e.number == kDeviceUnavailable || e.number == kDiskNotReady) return e.number;
    return kPathNotFound;
  }
  struct stat st;
  if (!S_ISDIR(mode) && (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    return kPathNotFound;
  // The directory as DOS shows it: each on-disk name, upper-cased when 8.3.
  parts.clear();
  std::string below = drive.hostRoot == "/" ? host : host.substr(drive.hostRoot.size());
  size_t at = 0;
  while (at < below.size()) {
    size_t next = below.find('/', at);
    if (next == std::string::npos) next = below.size();
    if (next > at) {
      std::string onDisk = below.substr(at, next - at);
      parts.push_back(DosNameOf(onDisk).value_or(onDisk));
    }
    at = next + 1;
  }
  std::string text = internal::LocationText({loc.drive, parts, false});
  // "X:" + "\DIR..." : DOS keeps at most 64 characters of a directory.  The
  // directory the process started in is always a way back.
  if (text.size() - 2 > kMaxDirLength && parts != internal::StartCwd(loc.drive))
    return kPathNotFound;
  letter = loc.drive;
  return 0;
}

}  // namespace

void ChDir(std::string_view path) {
  char letter = 0;
  std::vector<std::string> parts;
  if (int n = ChDirTarget(path, letter, parts))
    ThrowDos(static_cast<int16_t>(n), std::string(path));
  internal::SetDriveCwd(letter, std::move(parts));
}

bool CanChDir(std::string_view path) {
  char letter = 0;
  std::vector<std::string> parts;
  return ChDirTarget(path, letter, parts) == 0;
}

void ChDrive(char letter) {
  if (!internal::FindDrive(letter)) ThrowDos(kDeviceUnavailable, std::string(1, letter) + ":");
  internal::SetCurrentDriveLetter(letter);
}

char CurrentDrive() { return internal::CurrentDriveLetter(); }

std::string CurDir(char drive) {
  char letter = drive ? drive : internal::CurrentDriveLetter();
  if (!internal::FindDrive(letter)) ThrowDos(kDeviceUnavailable, std::string(1, letter) + ":");
  letter = internal::AsciiUpper(letter);
  return internal::LocationText({letter, internal::DriveCwd(letter), false});
}

int32_t FilesTotalSize(std::string_view pattern) {
  if (pattern.size() > kMaxDirLength) return 0;
  int64_t total = 0;
  try {
    for (const auto& e : FindAll(pattern, kAttrNormal)) total += e.size;
  } catch (const DosError&) {
    return 0;
  }
  return int32_t(std::min<int64_t>(total, kMaxDosSize));
}

int32_t DiskFreeBytes(int drive) {
  const DriveSpec* d = internal::FindDrive(DriveLetterOf(drive));
  if (!d) return -1;
  DriveSpec spec;
  try {
    spec = internal::ReadyDrive(d->letter, "");
  } catch (const DosError&) {
    return -1;
  }
  if (spec.cdrom) return 0;
  if (spec.freeBytes) return int32_t(std::clamp<int64_t>(*spec.freeBytes, 0, kMaxDosSize));
  struct statvfs vfs;
  if (::statvfs(spec.hostRoot.c_str(), &vfs) != 0) return -1;
  int64_t bytes = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
  return int32_t(std::min<int64_t>(bytes, kMaxDosSize));
}

bool IsCdromDrive(char drive) {
  const DriveSpec* d = internal::FindDrive(drive);
  return d && d->cdrom;
}

}  // namespace platform
