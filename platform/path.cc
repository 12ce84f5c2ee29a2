// DOS names, the parsing of DOS paths and their resolution on the host.
#include "platform/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <list>
#include <unordered_map>

#include "platform/dos_error.h"
#include "platform/internal.h"

namespace platform {
namespace internal {
namespace {

struct CachedDir {
  dev_t device = 0;  // another directory mounted or put at the same path has
  ino_t inode = 0;   // the same times but not the same device and inode
  timespec mtime{};
  bool trusted = false;  // false: read too soon after a change to rely on the mtime
  // The mtime the layer's own last change left, when the listing took it in.
  std::optional<timespec> afterOwnChange;
  HostListing listing;
};

// The listings read so far, the least recently used given up first once
// their bytes pass the budget.  The listing put in last always stays, so a
// reference to it is good until the next Put.
class ListingCache {
 public:
  CachedDir* Find(const std::string& hostDir) {
    auto it = where_.find(hostDir);
    if (it == where_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->dir;
  }
  CachedDir& Put(const std::string& hostDir, CachedDir fresh) {
    Erase(hostDir);
    order_.push_front(Slot{hostDir, std::move(fresh), 0});
    Slot& slot = order_.front();
    // The key is held twice (list and map), plus the map's node.
    slot.bytes = sizeof(Slot) + 2 * slot.key.capacity() + 64 + slot.dir.listing.Bytes();
    bytes_ += slot.bytes;
    where_.emplace(slot.key, order_.begin());
    while (bytes_ > kListingCacheBytes && order_.size() > 1) Drop(std::prev(order_.end()));
    return slot.dir;
  }
  void Erase(const std::string& hostDir) {
    auto it = where_.find(hostDir);
    if (it != where_.end()) Drop(it->second);
  }
  void EraseTree(const std::string& hostRoot) {
    std::string below = hostRoot.size() > 1 && hostRoot.back() != '/' ? hostRoot + "/" : hostRoot;
    for (auto it = order_.begin(); it != order_.end();) {
      auto next = std::next(it);
      if (it->key == hostRoot || it->key.compare(0, below.size(), below) == 0) Drop(it);
      it = next;
    }
  }
  // Changes a cached listing in place: change(dir) answers whether it could;
  // when it could not, the listing is given up.
  template <typename Change>
  void Amend(const std::string& hostDir, Change&& change) {
    auto it = where_.find(hostDir);
    if (it == where_.end()) return;
    Slot& slot = *it->second;
    if (!change(slot.dir)) return Drop(it->second);
    bytes_ -= slot.bytes;
    slot.bytes = sizeof(Slot) + 2 * slot.key.capacity() + 64 + slot.dir.listing.Bytes();
    bytes_ += slot.bytes;
  }
  void Clear() {
    where_.clear();
    order_.clear();
    bytes_ = 0;
  }
  size_t Count() const { return order_.size(); }
  size_t Bytes() const { return bytes_; }

 private:
  struct Slot {
    std::string key;
    CachedDir dir;
    size_t bytes;
  };
  void Drop(std::list<Slot>::iterator slot) {
    bytes_ -= slot->bytes;
    where_.erase(slot->key);
    order_.erase(slot);
  }
  std::list<Slot> order_;  // most recently used first
  std::unordered_map<std::string, std::list<Slot>::iterator> where_;
  size_t bytes_ = 0;
};

ListingCache& Cache() {
  static ListingCache cache;
  return cache;
}

ResetRegistrar reset([] { Cache().Clear(); });

// Whether a host name is already a valid 8.3 DOS name: 1-8 base characters,
// an optional extension of 1-3 after the one dot, DOS-valid characters.
bool IsDosName(std::string_view name) {
  if (name.empty() || name.size() > 12 || name.front() == '.' || name.back() == '.') return false;
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '.') {
      if (dot != std::string_view::npos) return false;
      dot = i;
    } else if (!IsDosNameChar(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  if (dot == std::string_view::npos) return name.size() <= 8;
  return dot <= 8 && name.size() - dot - 1 <= 3;
}

bool IsDirectory(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class Want { Existing, Create, Mailer };

// Whether a component can be the name of a host entry: not empty, no "/"
// and no NUL.
bool HostNameCanBe(std::string_view component) {
  return !component.empty() &&
         component.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

std::optional<std::string> SpeltPath(const std::string& root, const Location& loc,
                                     size_t* dirLength) {
  if (loc.parts.empty()) return std::nullopt;
  std::string host = root;
  for (const std::string& comp : loc.parts) {
    if (!HostNameCanBe(comp)) return std::nullopt;
    if (dirLength) *dirLength = host.size();
    if (host.empty() || host.back() != '/') host += '/';
    host += comp;
  }
  return host;
}

namespace {

// What the host shows of a location spelt exactly as given, asked with one
// lstat of the whole path and, when only that is missing, one stat of its
// directory.  The walk below finds the same, since the exact match wins at
// every step; and the drive's root is there.
struct Spelt {
  std::string host;    // the location's host path, or its directory's
  bool whole = false;  // host is the location's; else its last component is missing as spelt
  struct stat dir {};  // the directory's stat when not whole
};
std::optional<Spelt> SpeltOnHost(const std::string& root, const Location& loc, mode_t* lastMode) {
  size_t dirLength = 0;
  std::optional<std::string> host = SpeltPath(root, loc, &dirLength);
  if (!host) return std::nullopt;
  struct stat st;
  if (::lstat(host->c_str(), &st) == 0) {
    if (lastMode) *lastMode = st.st_mode;
    return Spelt{std::move(*host), true};
  }
  if (errno != ENOENT) return std::nullopt;
  host->resize(dirLength);
  if (::stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return Spelt{std::move(*host), false, st};
}

// The components of a location from number from on, looked up one by one
// below host; with missingSpelt (host's stat), the first of them is known
// to have no entry spelt exactly as given.
std::string WalkFrom(const Location& loc, Want want, const std::string& file, std::string host,
                     size_t from, const struct stat* missingSpelt, mode_t* lastMode) {
  for (size_t i = from; i < loc.parts.size(); ++i) {
    const std::string& comp = loc.parts[i];
    bool last = i + 1 == loc.parts.size();
    mode_t mode = 0;
    auto name = i == from && missingSpelt ? LookupOtherSpelling(host, comp, &mode, missingSpelt)
                                          : LookupEntry(host, comp, &mode);
    if (name) {
      host = JoinHost(host, *name);
      if (!last && want != Want::Mailer && !S_ISDIR(mode) && !IsDirectory(host))
        ThrowDos(kPathNotFound, file);
      if (last && lastMode) *lastMode = mode;
      continue;
    }
    if (want == Want::Existing) ThrowDos(last ? kFileNotFound : kPathNotFound, file);
    if (want == Want::Create && !last) ThrowDos(kPathNotFound, file);
    // A new name is spelt as the program spelt it.
    std::optional<std::string> spelt =
        loc.hostForm ? std::optional<std::string>(comp) : CutTo83(comp, false);
    if (!spelt) {
      if (want == Want::Create) ThrowDos(kBadFileName, file);
      spelt = comp;
    }
    host = JoinHost(host, *spelt);
  }
  return host;
}

// Walks a location from its drive root, component by component.  With
// ready, the drive has just been found ready and is not checked again.
// Without it, what the host spelling shows is taken first, and found, when
// given, receives the drive once it is known to be ready.  lastMode
// receives the lstat mode of the last component when the walk saw it (0
// otherwise).
std::string Walk(const Location& loc, Want want, const std::string& file,
                 const DriveSpec* ready = nullptr, mode_t* lastMode = nullptr,
                 DriveSpec* found = nullptr) {
  if (lastMode) *lastMode = 0;
  if (!ready) {
    const DriveSpec* mapped = FindDrive(loc.drive);
    if (mapped && !mapped->notReady) {
      if (auto spelt = SpeltOnHost(mapped->hostRoot, loc, lastMode)) {
        if (found) *found = *mapped;
        if (spelt->whole) return std::move(spelt->host);
        return WalkFrom(loc, want, file, std::move(spelt->host), loc.parts.size() - 1, &spelt->dir,
                        lastMode);
      }
    }
  }
  std::string host;
  if (ready) {
    host = ready->hostRoot;
  } else if (want == Want::Mailer) {
    const DriveSpec* d = FindDrive(loc.drive);
    if (!d) ThrowDos(kDeviceUnavailable, file);
    host = d->hostRoot;
  } else {
    DriveSpec d = ReadyDrive(loc.drive, file);
    host = d.hostRoot;
    if (found) *found = std::move(d);
  }
  return WalkFrom(loc, want, file, std::move(host), 0, nullptr, lastMode);
}

// Takes a path apart; with canonical set, the given components are cut to
// 8.3 and upper-cased (64 when one cannot be a DOS name).
Location Parse(std::string_view path, bool canonical) {
  std::string text(path);
  if (text.empty() || text.find('\0') != std::string::npos) ThrowDos(kBadFileName, text);
  Location loc;
  auto add = [&](std::string comp, bool given) {
    if (canonical) {
      auto cut = CutTo83(comp, true);
      if (cut) comp = *cut;
      else if (given && !loc.hostForm) ThrowDos(kBadFileName, text);
      else comp = AsciiUpper(comp);
    }
    loc.parts.push_back(std::move(comp));
  };

  if (IsHostForm(text)) {
    auto m = MapHostPath(text);
    if (!m) ThrowDos(kPathNotFound, text);
    loc.drive = m->drive;
    loc.hostForm = true;
    for (auto& p : m->parts) add(p, true);
    return loc;
  }

  size_t i = 0;
  if (text.size() >= 2 && text[1] == ':') {
    char letter = AsciiUpper(text[0]);
    if (letter < 'A' || letter > 'Z') ThrowDos(kBadFileName, text);
    loc.drive = letter;
    i = 2;
  } else {
    loc.drive = CurrentDriveLetter();
  }
  if (i >= text.size() || (text[i] != '\\' && text[i] != '/'))
    for (auto& p : DriveCwd(loc.drive)) add(p, false);

  std::string cur;
  auto flush = [&] {
    if (cur.empty() || cur == ".") {
    } else if (cur == "..") {
      if (loc.parts.empty()) ThrowDos(kPathNotFound, text);
      loc.parts.pop_back();
    } else {
      while (!cur.empty() && cur.back() == '.') cur.pop_back();  // "OFFL_URQ." = OFFL_URQ
      if (cur.empty()) ThrowDos(kBadFileName, text);
      add(cur, true);
    }
    cur.clear();
  };
  for (; i < text.size(); ++i) {
    if (text[i] == '\\' || text[i] == '/') flush();
    else cur += text[i];
  }
  flush();
  return loc;
}

}  // namespace

std::string AsciiUpper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = AsciiUpper(c);
  return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

std::optional<std::string> CutTo83(std::string_view component, bool upper) {
  std::string s(component);
  while (!s.empty() && s.back() == '.') s.pop_back();
  size_t dot = s.find('.');
  if (dot != std::string::npos && s.find('.', dot + 1) != std::string::npos) return std::nullopt;
  std::string base = s.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
  if (base.empty()) return std::nullopt;
  for (unsigned char c : base + ext)
    if (!IsDosNameChar(c)) return std::nullopt;
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 3) ext.resize(3);
  std::string out = ext.empty() ? base : base + "." + ext;
  return upper ? AsciiUpper(out) : out;
}

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool HasLowerCase(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

// Byte order of two texts upper-cased (ASCII only).
int CompareUpper(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
    auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

HostListing ReadListing(const std::string& hostDir, int dirFd) {
  HostListing out;
  bool lowerCase = false;
  int fd = dirFd >= 0 ? dirFd : ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    alignas(dirent64) char buffer[32768];
    for (ssize_t got; (got = ::getdents64(fd, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
        at += e->d_reclen;
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        size_t length = std::strlen(name);
        HostListing::Item item;
        item.at = out.names.size();
        item.length = static_cast<uint16_t>(length);
        item.type = e->d_type;
        for (size_t i = 0; i < 8; ++i)
          item.prefix = item.prefix << 8 | (i < length ? static_cast<unsigned char>(name[i]) : 0);
        std::string_view view(name, length);
        item.visible = IsDosName(view);
        lowerCase = lowerCase || HasLowerCase(view);
        out.names.append(name, length + 1);
        out.items.push_back(item);
      }
    }
  }
  if (fd >= 0 && fd != dirFd) ::close(fd);
  const HostListing& names = out;
  std::sort(out.items.begin(), out.items.end(),
            [&names](const HostListing::Item& a, const HostListing::Item& b) {
              if (a.prefix != b.prefix) return a.prefix < b.prefix;
              return names.Name(a) < names.Name(b);
            });
  if (lowerCase) {
    out.byUpper.resize(out.items.size());
    for (size_t i = 0; i < out.byUpper.size(); ++i) out.byUpper[i] = static_cast<uint32_t>(i);
    std::sort(out.byUpper.begin(), out.byUpper.end(), [&names](uint32_t a, uint32_t b) {
      int order = CompareUpper(names.Name(names.items[a]), names.Name(names.items[b]));
      return order != 0 ? order < 0 : a < b;
    });
    // Of the names one DOS name stands for, only the first is visible.
    for (size_t i = 1; i < out.byUpper.size(); ++i) {
      const auto& previous = out.items[out.byUpper[i - 1]];
      auto& item = out.items[out.byUpper[i]];
      if (item.visible && CompareUpper(names.Name(previous), names.Name(item)) == 0)
        item.visible = false;
    }
  }
  return out;
}

namespace {

// Reads a directory (through dirFd when it is open) into the cache.
size_t listingReads = 0;

// Whether the directory is as the layer's own last change left it: nobody
// else has changed it since, as far as its mtime tells.
bool AsLeftByOwnChange(const CachedDir& cached, const struct stat& st);

// Reads a directory (through dirFd when it is open) into the cache, in place
// of what the cache held for it (previous, when anything).
CachedDir& Refresh(const std::string& hostDir, const struct stat& st, int dirFd = -1,
                   const CachedDir* previous = nullptr) {
  ++listingReads;
  CachedDir fresh;
  fresh.device = st.st_dev;
  fresh.inode = st.st_ino;
  fresh.mtime = st.st_mtim;
  fresh.listing = ReadListing(hostDir, dirFd);
  // A change within the same timestamp tick as this read would leave the
  // mtime as it is, so a listing read that soon after a change is not trusted
  // to be complete (two seconds cover the coarsest file-system clocks).
  // When the last change was the layer's own, a change by someone else in
  // its tick is the one a listing amended with that change cannot see
  // either: the read is trusted as that listing is.
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  double age =
      double(now.tv_sec - st.st_mtim.tv_sec) + double(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
  fresh.trusted = age > 2.0;
  if (previous && AsLeftByOwnChange(*previous, st)) {
    fresh.trusted = true;
    fresh.afterOwnChange = previous->afterOwnChange;
  }
  return Cache().Put(hostDir, std::move(fresh));
}

// Whether a cached listing is still that of the directory now at its path.
bool Unchanged(const CachedDir& cached, const struct stat& st) {
  return cached.device == st.st_dev && cached.inode == st.st_ino &&
         SameTime(cached.mtime, st.st_mtim);
}

bool AsLeftByOwnChange(const CachedDir& cached, const struct stat& st) {
  return cached.afterOwnChange && cached.device == st.st_dev && cached.inode == st.st_ino &&
         SameTime(*cached.afterOwnChange, st.st_mtim);
}

// Rules 2 and 3 of a component lookup over a listing.
std::optional<std::string> FindIn(const HostListing& listing, std::string_view component) {
  if (auto name = listing.FindIgnoringCase(component)) return name;
  auto key = CutTo83(component, true);
  if (!key) return std::nullopt;
  // A DOS name is its host name upper-cased, so the first host name equal to
  // the key ignoring case is the one visible under it.
  return listing.FindIgnoringCase(*key);
}

}  // namespace

const HostListing::Item* HostListing::FindItemIgnoringCase(std::string_view text) const {
  if (byUpper.empty()) {
    // No lower-case names: a name equal to the text ignoring case is the
    // text upper-cased.
    std::string key = AsciiUpper(text);
    auto it =
        std::lower_bound(items.begin(), items.end(), std::string_view(key),
                         [this](const Item& item, std::string_view k) { return Name(item) < k; });
    if (it != items.end() && Name(*it) == key) return &*it;
    return nullptr;
  }
  auto it = std::lower_bound(
      byUpper.begin(), byUpper.end(), text,
      [this](uint32_t i, std::string_view k) { return CompareUpper(Name(items[i]), k) < 0; });
  if (it != byUpper.end() && CompareUpper(Name(items[*it]), text) == 0) return &items[*it];
  return nullptr;
}

std::optional<std::string> HostListing::FindIgnoringCase(std::string_view text) const {
  if (const Item* item = FindItemIgnoringCase(text)) return std::string(Name(*item));
  return std::nullopt;
}

size_t HostListing::Bytes() const {
  return sizeof(HostListing) + names.capacity() + items.capacity() * sizeof(Item) +
         byUpper.capacity() * sizeof(uint32_t);
}

const HostListing& ListHostDir(const std::string& hostDir, int dirFd) {
  static const HostListing kNone;
  struct stat st;
  int rc = dirFd >= 0 ? ::fstat(dirFd, &st) : ::stat(hostDir.c_str(), &st);
  if (rc != 0 || !S_ISDIR(st.st_mode)) return kNone;
  CachedDir* cached = Cache().Find(hostDir);
  if (cached && cached->trusted && Unchanged(*cached, st)) return cached->listing;
  return Refresh(hostDir, st, dirFd, cached).listing;
}

void ForgetHostDir(const std::string& hostDir) { Cache().Erase(hostDir); }
void ForgetHostTree(const std::string& hostRoot) { Cache().EraseTree(hostRoot); }

OwnChange::OwnChange(std::string hostDir) : hostDir_(std::move(hostDir)) {
  struct stat st;
  if (Cache().Find(hostDir_) && ::stat(hostDir_.c_str(), &st) == 0) {
    before_ = st;
    known_ = true;
  }
}

namespace {

// Adds a name to a listing or removes it, keeping the order of its items,
// the case-insensitive order and which names are visible as ReadListing
// would give them; false when there is nothing to do (the name is there
// already, or is not there to remove).
bool AmendListing(HostListing& l, std::string_view name, bool added) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i)
    prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  auto at = std::lower_bound(l.items.begin(), l.items.end(), name,
                             [&](const HostListing::Item& item, std::string_view n) {
                               if (item.prefix != prefix) return item.prefix < prefix;
                               return l.Name(item) < n;
                             });
  bool present = at != l.items.end() && l.Name(*at) == name;
  if (added == present) return false;
  const auto pos = static_cast<uint32_t>(at - l.items.begin());
  // The first lower-case name: until now byte order was the upper-case order
  // (also when there was no name at all).
  const bool upperOrder = !l.byUpper.empty() || (added && HasLowerCase(name));
  if (upperOrder && l.byUpper.empty()) {
    l.byUpper.resize(l.items.size());
    for (size_t i = 0; i < l.byUpper.size(); ++i) l.byUpper[i] = static_cast<uint32_t>(i);
  }
  if (added) {
    HostListing::Item item;
    item.prefix = prefix;
    item.at = l.names.size();
    item.length = static_cast<uint16_t>(name.size());
    item.type = DT_REG;
    item.visible = IsDosName(name);
    l.names.append(name);
    l.names.push_back('\0');
    l.items.insert(at, item);
    if (upperOrder) {
      for (uint32_t& i : l.byUpper)
        if (i >= pos) ++i;
      auto place =
          std::lower_bound(l.byUpper.begin(), l.byUpper.end(), pos, [&](uint32_t i, uint32_t p) {
            int order = CompareUpper(l.Name(l.items[i]), l.Name(l.items[p]));
            return order != 0 ? order < 0 : i < p;
          });
      l.byUpper.insert(place, pos);
    }
  } else {
    l.items.erase(at);
    if (!l.byUpper.empty()) {
      l.byUpper.erase(std::find(l.byUpper.begin(), l.byUpper.end(), pos));
      for (uint32_t& i : l.byUpper)
        if (i > pos) --i;
    }
  }
  if (!l.byUpper.empty()) {
    // Of the names one DOS name stands for, only the first is visible.
    auto first = std::lower_bound(
        l.byUpper.begin(), l.byUpper.end(), name,
        [&](uint32_t i, std::string_view n) { return CompareUpper(l.Name(l.items[i]), n) < 0; });
    for (auto it = first; it != l.byUpper.end() && CompareUpper(l.Name(l.items[*it]), name) == 0;
         ++it)
      l.items[*it].visible = it == first && IsDosName(l.Name(l.items[*it]));
  }
  return true;
}

}  // namespace

void OwnChange::Done(std::string_view name, bool added) {
  struct stat st;
  bool ok = known_ && ::stat(hostDir_.c_str(), &st) == 0 && st.st_dev == before_.st_dev &&
            st.st_ino == before_.st_ino;
  Cache().Amend(hostDir_, [&](CachedDir& dir) {
    // Only a listing that was current just before the change is kept.
    if (!ok || !Unchanged(dir, before_) || name.empty() || name.size() > UINT16_MAX ||
        !AmendListing(dir.listing, name, added))
      return false;
    dir.mtime = st.st_mtim;
    dir.afterOwnChange = st.st_mtim;
    return true;
  });
  // A further change through the same object starts from this state.
  if (ok) before_ = st;
}

size_t CachedListingCount() { return Cache().Count(); }
size_t ListingReads() { return listingReads; }
size_t CachedListingBytes() { return Cache().Bytes(); }
bool IsListingCached(const std::string& hostDir) { return Cache().Find(hostDir) != nullptr; }

std::optional<std::string> LookupEntry(const std::string& hostDir, std::string_view component,
                                       mode_t* entryMode) {
  if (entryMode) *entryMode = 0;
  if (!HostNameCanBe(component)) return std::nullopt;
  struct stat st;
  std::string exact(component);
  if (::lstat(JoinHost(hostDir, exact).c_str(), &st) == 0) {
    if (entryMode) *entryMode = st.st_mode;
    return exact;
  }
  return LookupOtherSpelling(hostDir, component, entryMode);
}

std::optional<std::string> LookupOtherSpelling(const std::string& hostDir,
                                               std::string_view component, mode_t* entryMode,
                                               const struct stat* dirStat) {
  if (entryMode) *entryMode = 0;
  if (!HostNameCanBe(component)) return std::nullopt;
  struct stat st;
  if (dirStat) st = *dirStat;
  else if (::stat(hostDir.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISDIR(st.st_mode)) return std::nullopt;
  // A listing that may lack the newest entries still answers for the names it
  // has, once the name is seen to exist; a miss there reads the directory again.
  CachedDir* cached = Cache().Find(hostDir);
  if (cached && Unchanged(*cached, st)) {
    auto name = FindIn(cached->listing, component);
    struct stat entry;
    if (name && ::lstat(JoinHost(hostDir, *name).c_str(), &entry) == 0) {
      if (entryMode) *entryMode = entry.st_mode;
      return name;
    }
    if (!name && cached->trusted) return std::nullopt;
  }
  return FindIn(Refresh(hostDir, st, -1, cached).listing, component);
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string HostParent(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return hostPath.substr(0, slash);
}

Location ParseLocation(std::string_view path) { return Parse(path, false); }

std::string ResolveLocation(const Location& loc, bool forCreate, const std::string& file) {
  return Walk(loc, forCreate ? Want::Create : Want::Existing, file);
}

std::string ResolveLocation(const Location& loc, bool forCreate, const std::string& file,
                            const DriveSpec& ready, mode_t* lastMode) {
  return Walk(loc, forCreate ? Want::Create : Want::Existing, file, &ready, lastMode);
}

std::string ResolveOnDrive(const Location& loc, bool forCreate, const std::string& file,
                           DriveSpec& drive, mode_t* lastMode) {
  return Walk(loc, forCreate ? Want::Create : Want::Existing, file, nullptr, lastMode, &drive);
}

std::string LocationText(const Location& loc) {
  std::string out(1, loc.drive);
  out += ":\\";
  for (size_t i = 0; i < loc.parts.size(); ++i) {
    if (i) out += '\\';
    out += loc.parts[i];
  }
  return out;
}

}  // namespace internal

bool IsHostForm(std::string_view path) { return !path.empty() && path[0] == '/'; }

std::string ToDosForm(std::string_view value) {
  if (!IsHostForm(value)) return std::string(value);
  auto m = internal::MapHostPath(value);
  if (!m) return std::string(value);
  std::string out = internal::LocationText({m->drive, m->parts, true});
  char lastChar = value.back();
  if (!m->parts.empty() && (lastChar == '/' || lastChar == '\\')) out += '\\';
  return out;
}

std::string ResolveHost(std::string_view dosPath, bool forCreate) {
  return internal::ResolveLocation(internal::ParseLocation(dosPath), forCreate,
                                   std::string(dosPath));
}

std::optional<std::string> TryResolveHost(std::string_view dosPath) {
  try {
    return ResolveHost(dosPath, false);
  } catch (const DosError&) {
    return std::nullopt;
  }
}

std::string HostPathForMailer(std::string_view dosPath) {
  if (!Cfg().mailerPathsHost) return std::string(dosPath);
  try {
    return internal::Walk(internal::ParseLocation(dosPath), internal::Want::Mailer,
                          std::string(dosPath));
  } catch (const DosError&) {
    return std::string(dosPath);
  }
}

std::optional<std::string> DosNameOf(std::string_view hostName) {
  if (!internal::IsDosName(hostName)) return std::nullopt;
  return internal::AsciiUpper(hostName);
}

namespace {

// The DOS name characters beside letters and digits, and bytes of 128 up.
constexpr std::array<bool, 256> DosNameChars() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c)
    table[c] =
        c >= 128 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  for (char c : std::string_view("!#$%&'()-@^_`{}~")) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kDosNameChars = DosNameChars();

}  // namespace

bool IsDosNameChar(unsigned char c) { return kDosNameChars[c]; }

namespace {

// The 11-character FCB form of a name or pattern: base padded to 8, extension
// padded to 3; "*" fills the rest of its field with "?".  "." and ".." keep
// their dots in the base field.
std::array<char, 11> FcbForm(std::string_view text) {
  std::array<char, 11> fcb;
  fcb.fill(' ');
  std::string_view base = text, ext;
  if (text != "." && text != "..") {
    size_t dot = text.find('.');
    if (dot != std::string_view::npos) {
      base = text.substr(0, dot);
      ext = text.substr(dot + 1);
    }
  }
  auto fill = [&](std::string_view field, size_t at, size_t width) {
    for (size_t i = 0; i < field.size() && i < width; ++i) {
      if (field[i] == '*') {
        for (size_t j = i; j < width; ++j) fcb[at + j] = '?';
        return;
      }
      fcb[at + i] = internal::AsciiUpper(field[i]);
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return fcb;
}

}  // namespace

bool DosPatternMatch(std::string_view name, std::string_view pattern) {
  return internal::FcbPattern(pattern).Matches(name);
}

namespace internal {

FcbPattern::FcbPattern(std::string_view pattern)
    : fcb_(FcbForm(pattern)),
      any_(std::all_of(fcb_.begin(), fcb_.end(), [](char c) { return c == '?'; })) {}

bool FcbPattern::Matches(std::string_view name) const {
  if (any_) return true;
  auto n = FcbForm(name);
  for (size_t i = 0; i < 11; ++i)
    if (fcb_[i] != '?' && fcb_[i] != n[i]) return false;
  return true;
}

std::optional<std::string> FcbPattern::PlainName() const {
  if (std::find(fcb_.begin(), fcb_.end(), '?') != fcb_.end()) return std::nullopt;
  auto field = [this](size_t at, size_t width) {
    std::string_view text(fcb_.data() + at, width);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  std::string name(field(0, 8));
  std::string_view ext = field(8, 3);
  if (!ext.empty()) name.append(".").append(ext);
  // The form is upper-cased already; only a valid 8.3 name can be matched.
  if (!IsDosName(name)) return std::string();
  return name;
}

}  // namespace internal

std::string FullDosPath(std::string_view path) {
  return internal::LocationText(internal::Parse(path, true));
}

}  // namespace platform
