// The drive map in force, the current drive and the per-drive current
// directories.  The layer never calls chdir(2): the host working directory is
// read once and mapped back through the drive map.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <map>

#include "platform/internal.h"
#include "platform/path.h"

namespace platform::internal {
namespace {

// A drive with no entry in cwd or start is at its root. start keeps the directories as first
// worked out, while cwd follows later changes.
struct DriveState {
  bool started = false;
  char current = 'C';
  std::map<char, std::vector<std::string>> cwd;
  std::map<char, std::vector<std::string>> start;
};

DriveState& St() {
  static DriveState s;
  return s;
}

// Putting back a fresh state clears started, so the next use works everything out again from the
// configuration.
ResetRegistrar reset([] { St() = DriveState{}; });

// Empty pieces are dropped: "\DATA\\X/" gives DATA and X, and a bare "/" gives no parts, which
// stands for the root.
std::vector<std::string> SplitDos(std::string_view text) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// A component of a mapped host path in the spelling DOS shows: upper case
// when it is an 8.3 name, the host spelling otherwise.
std::string DosSpelling(const std::string& hostName) {
  return DosNameOf(hostName).value_or(hostName);
}

DriveState& Started() {
  DriveState& s = St();
  if (s.started) return s;
  s.started = true;
  for (const DriveSpec& d : Cfg().drives) {
    if (!d.initialCwd.empty()) {
      std::vector<std::string> parts;
      for (const auto& p : SplitDos(d.initialCwd)) parts.push_back(AsciiUpper(p));
      s.cwd[d.letter] = parts;
    }
  }
  char buf[PATH_MAX];
  std::optional<HostMapping> m;
  if (getcwd(buf, sizeof buf)) m = MapHostPath(buf);
  // The host working directory is applied after the configured ones, so it replaces initialCwd on
  // the drive it maps to.
  if (m) {
    s.current = m->drive;
    std::vector<std::string> parts;
    for (const auto& p : m->parts) parts.push_back(DosSpelling(p));
    s.cwd[m->drive] = parts;
  } else if (!Cfg().drives.empty()) {
    s.current = Cfg().drives.front().letter;
  }
  // Copied only once cwd is complete; SetDriveCwd never touches this copy.
  s.start = s.cwd;
  return s;
}

}  // namespace

// Only the argument is upper-cased, so a drive stored under a lower-case letter is never found.
// The pointer leads into the configuration itself, to which MapHostPath may add a drive.
DriveSpec* FindDrive(char letter) {
  letter = AsciiUpper(letter);
  for (DriveSpec& d : MutableCfg().drives)
    if (d.letter == letter) return &d;
  return nullptr;
}

// An unknown letter raises 68; a known drive whose host root is missing or no directory raises 71.
// The root is looked at on each call.
DriveSpec ReadyDrive(char letter, const std::string& file) {
  const DriveSpec* d = FindDrive(letter);
  if (!d) ThrowDos(kDeviceUnavailable, file);
  struct stat st;
  if (d->notReady || ::stat(d->hostRoot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    ThrowDos(kDiskNotReady, file);
  return *d;
}

bool WriteProtected(const DriveSpec& drive) { return drive.cdrom || drive.readOnly; }

// Only the owner's write bit counts: mode 0444 is read-only, 0644 is not.
bool ReadOnlyEntry(const DriveSpec& drive, mode_t mode) {
  return WriteProtected(drive) || (mode & S_IWUSR) == 0;
}

bool ReadOnlyEntry(const DriveSpec& drive, const struct stat& st) {
  return ReadOnlyEntry(drive, st.st_mode);
}

char CurrentDriveLetter() { return Started().current; }

void SetCurrentDriveLetter(char letter) { Started().current = AsciiUpper(letter); }

std::vector<std::string> DriveCwd(char letter) {
  DriveState& s = Started();
  auto it = s.cwd.find(AsciiUpper(letter));
  return it == s.cwd.end() ? std::vector<std::string>{} : it->second;
}

void SetDriveCwd(char letter, std::vector<std::string> parts) {
  Started().cwd[AsciiUpper(letter)] = std::move(parts);
}

std::vector<std::string> StartCwd(char letter) {
  DriveState& s = Started();
  auto it = s.start.find(AsciiUpper(letter));
  return it == s.start.end() ? std::vector<std::string>{} : it->second;
}

std::optional<HostMapping> MapHostPath(std::string_view hostPath) {
  // Fold the path lexically first: "." and ".." never reach the drive map.
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&] {
    if (cur == "..") {
      // A ".." at the top is ignored, so "/a/../../b" folds to b.
      if (!parts.empty()) parts.pop_back();
    } else if (!cur.empty() && cur != ".") {
      parts.push_back(cur);
    }
    cur.clear();
  };
  for (char c : hostPath) {
    if (c == '/' || c == '\\') flush();
    else cur += c;
  }
  flush();

  // The deepest covering root wins, the first listed on a tie. With roots /srv and /srv/data,
  // /srv/data/x maps to the second with x left over. Whole components are compared, so /srv/data
  // does not cover /srv/database. A root of "/" has depth 0, hence the separate test for no best
  // yet.
  const DriveSpec* best = nullptr;
  size_t bestDepth = 0;
  for (const DriveSpec& d : Cfg().drives) {
    std::vector<std::string> root;
    for (const auto& p : SplitDos(d.hostRoot)) root.push_back(p);
    if (root.size() > parts.size()) continue;
    bool covers = true;
    for (size_t i = 0; i < root.size() && covers; ++i) covers = root[i] == parts[i];
    if (covers && (!best || root.size() > bestDepth)) {
      best = &d;
      bestDepth = root.size();
    }
  }
  if (!best) {
    // The added Z covers every path, so later calls find it in the loop above. Nothing is returned
    // only when a Z exists that does not cover the path.
    if (FindDrive('Z')) return std::nullopt;
    DriveSpec z;
    z.letter = 'Z';
    z.hostRoot = "/";
    MutableCfg().drives.push_back(z);
    return HostMapping{'Z', parts};
  }
  return HostMapping{best->letter,
                     std::vector<std::string>(parts.begin() + long(bestDepth), parts.end())};
}

}  // namespace platform::internal
