// DOS names, the parsing of DOS paths and their resolution on the host.
#include "platform/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/dos_error.h"
#include "platform/internal.h"

namespace platform {
namespace internal {
namespace {

constexpr size_t kMaxCachedDirs = 4096;

struct CachedDir {
  timespec mtime{};
  bool trusted = false;  // false: read too soon after a change to rely on the mtime
  std::vector<HostEntry> entries;
  // The first (smallest) host name under each upper-cased name and DOS name,
  // built when a lookup first needs them.
  bool indexed = false;
  std::unordered_map<std::string, size_t> byUpper, byDosName;
};

std::map<std::string, CachedDir>& Cache() {
  static std::map<std::string, CachedDir> cache;
  return cache;
}

ResetRegistrar reset([] { Cache().clear(); });

bool IsDirectory(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class Want { Existing, Create, Mailer };

// Walks a location from its drive root, component by component.
std::string Walk(const Location& loc, Want want, const std::string& file) {
  std::string host;
  if (want == Want::Mailer) {
    const DriveSpec* d = FindDrive(loc.drive);
    if (!d) ThrowDos(kDeviceUnavailable, file);
    host = d->hostRoot;
  } else {
    host = ReadyDrive(loc.drive, file).hostRoot;
  }
  for (size_t i = 0; i < loc.parts.size(); ++i) {
    const std::string& comp = loc.parts[i];
    bool last = i + 1 == loc.parts.size();
    if (auto name = LookupEntry(host, comp)) {
      host = JoinHost(host, *name);
      if (!last && want != Want::Mailer && !IsDirectory(host)) ThrowDos(kPathNotFound, file);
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

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reads a directory into the cache.
CachedDir& Refresh(const std::string& hostDir, const struct stat& st) {
  CachedDir fresh;
  fresh.mtime = st.st_mtim;
  if (DIR* d = ::opendir(hostDir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      fresh.entries.push_back({name, DosNameOf(name)});
    }
    ::closedir(d);
  }
  std::sort(fresh.entries.begin(), fresh.entries.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  // A change within the same timestamp tick as this read would leave the
  // mtime as it is, so a listing read that soon after a change is not trusted
  // to be complete (two seconds cover the coarsest file-system clocks).
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  double age = double(now.tv_sec - st.st_mtim.tv_sec) + (now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
  fresh.trusted = age > 2.0;
  auto& cache = Cache();
  if (cache.size() >= kMaxCachedDirs) cache.clear();
  CachedDir& slot = cache[hostDir];
  slot = std::move(fresh);
  return slot;
}

// Rules 2 and 3 of a component lookup over a listing.
std::optional<std::string> FindIn(CachedDir& dir, std::string_view component) {
  if (!dir.indexed) {
    dir.indexed = true;
    for (size_t i = 0; i < dir.entries.size(); ++i) {
      dir.byUpper.emplace(AsciiUpper(dir.entries[i].name), i);
      if (dir.entries[i].dosName) dir.byDosName.emplace(*dir.entries[i].dosName, i);
    }
  }
  auto it = dir.byUpper.find(AsciiUpper(component));
  if (it != dir.byUpper.end()) return dir.entries[it->second].name;
  auto key = CutTo83(component, true);
  if (!key) return std::nullopt;
  it = dir.byDosName.find(*key);
  if (it != dir.byDosName.end()) return dir.entries[it->second].name;
  return std::nullopt;
}

}  // namespace

const std::vector<HostEntry>& ListHostDir(const std::string& hostDir) {
  static const std::vector<HostEntry> kNone;
  struct stat st;
  if (::stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kNone;
  auto it = Cache().find(hostDir);
  if (it != Cache().end() && it->second.trusted && SameTime(it->second.mtime, st.st_mtim))
    return it->second.entries;
  return Refresh(hostDir, st).entries;
}

void ForgetHostDir(const std::string& hostDir) { Cache().erase(hostDir); }

std::optional<std::string> LookupEntry(const std::string& hostDir, std::string_view component) {
  if (component.empty() || component.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return std::nullopt;
  struct stat st;
  std::string exact(component);
  if (::lstat(JoinHost(hostDir, exact).c_str(), &st) == 0) return exact;
  if (::stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  // A listing that may lack the newest entries still answers for the names it
  // has, once the name is seen to exist; a miss there reads the directory again.
  auto it = Cache().find(hostDir);
  if (it != Cache().end() && SameTime(it->second.mtime, st.st_mtim)) {
    auto name = FindIn(it->second, component);
    struct stat entry;
    if (name && ::lstat(JoinHost(hostDir, *name).c_str(), &entry) == 0) return name;
    if (!name && it->second.trusted) return std::nullopt;
  }
  return FindIn(Refresh(hostDir, st), component);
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
  if (hostName.empty() || hostName.front() == '.' || hostName.back() == '.') return std::nullopt;
  size_t dot = hostName.find('.');
  size_t baseLen = dot == std::string_view::npos ? hostName.size() : dot;
  size_t extLen = dot == std::string_view::npos ? 0 : hostName.size() - dot - 1;
  if (baseLen > 8 || extLen > 3) return std::nullopt;
  auto cut = internal::CutTo83(hostName, true);  // checks the characters and the dots
  if (!cut || cut->size() != hostName.size()) return std::nullopt;
  return cut;
}

bool IsDosNameChar(unsigned char c) {
  if (c >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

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
  auto n = FcbForm(name);
  auto p = FcbForm(pattern);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

std::string FullDosPath(std::string_view path) {
  return internal::LocationText(internal::Parse(path, true));
}

std::pair<std::string, std::string> SplitDirName(std::string_view path) {
  size_t at = path.find_last_of('\\');
  if (at == std::string_view::npos) at = path.find_last_of(':');
  if (at == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, at + 1)), std::string(path.substr(at + 1))};
}

}  // namespace platform
