/*
 * Turns the ZOV* environment variables into one Config that the whole process shares. The first
 * call of Cfg() reads the environment through ConfigFromEnvironment(), which hands the drive map
 * to ParseDriveMap(); later calls return the same object. Bad drive entries never throw: they are
 * collected as text in Config::problems for the programs to act on. SetConfig() puts a ready
 * configuration in place and, when called first, keeps the environment from being read. Apart from
 * that, two callback lists let other code hook into a reset and into the end of the process.
 */
#include "platform/config.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/internal.h"

namespace platform {
namespace {

// An unset variable and an empty one both give "", so the callers' empty() tests leave the Config
// default standing in either case.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

using internal::TrimBlanks;

// A file that cannot be opened yields an empty string and no error; a caller that must tell the
// two apart has to test the file itself.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A blank entry gives nullopt silently, an unreadable one gives nullopt and a problem. An unknown
// option or a missing directory adds a problem but still returns the drive.
std::optional<DriveSpec> ParseDriveEntry(const std::string& raw,
                                         std::vector<std::string>& problems) {
  std::string entry = TrimBlanks(raw);
  if (entry.empty()) return std::nullopt;
  auto unreadable = [&] {
    problems.push_back("ZOVDRIVES: cannot read the entry '" + entry +
                       "' (LETTER:=/HOSTDIR[,option...])");
    return std::nullopt;
  };
  // "E:=/media/cdrom0,cdrom" (also accepted: "E=/media/cdrom0")
  if (entry.size() < 3) return unreadable();
  char letter = internal::AsciiUpper(entry[0]);
  if (letter < 'A' || letter > 'Z') return unreadable();
  size_t eq = entry.find('=');
  // The '=' may stand at index 1 ("E=/x") or at index 2 ("E:=/x"), where the next test insists on
  // the colon before it.
  if (eq == std::string::npos || eq > 2) return unreadable();
  if (eq == 2 && entry[1] != ':') return unreadable();
  std::string rest = entry.substr(eq + 1);
  std::vector<std::string> parts;
  std::stringstream ss(rest);
  std::string item;
  while (std::getline(ss, item, ',')) parts.push_back(TrimBlanks(item));
  if (parts.empty() || parts[0].empty() || parts[0][0] != '/') return unreadable();
  DriveSpec d;
  d.letter = letter;
  // "/media/cdrom0//" is cut to "/media/cdrom0", while "/" keeps its one character. ChDirTarget in
  // dir.cc cuts this length off a resolved path and depends on that form.
  d.hostRoot = parts[0];
  while (d.hostRoot.size() > 1 && d.hostRoot.back() == '/') d.hostRoot.pop_back();
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& o = parts[i];
    if (o == "cdrom") d.cdrom = true;
    else if (o == "ramdisk") d.ramdisk = true;
    else if (o == "readonly") d.readOnly = true;
    else if (o == "notready") d.notReady = true;
    else if (o == "mediaid") d.mediaId = true;
    else if (o.rfind("free=", 0) == 0) d.freeBytes = std::strtoll(o.c_str() + 5, nullptr, 10);
    else if (o.rfind("cwd=", 0) == 0) d.initialCwd = o.substr(4);
    else problems.push_back("ZOVDRIVES: unknown option '" + o + "' in '" + entry + "'");
  }
  // This has to follow the option loop, since cdrom and notready switch the test off.
  struct stat st;
  if (!d.cdrom && !d.notReady && (::stat(d.hostRoot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    problems.push_back("ZOVDRIVES: the directory " + d.hostRoot + " of drive " +
                       std::string(1, letter) + ": does not exist");
  return d;
}

Config& State() {
  static Config config;
  return config;
}
bool& Loaded() {
  static bool loaded = false;
  return loaded;
}

}  // namespace

std::vector<DriveSpec> ParseDriveMap(const std::string& value, std::vector<std::string>* problems) {
  std::vector<std::string> ignored;
  std::vector<std::string>& found = problems ? *problems : ignored;
  std::string text = value;
  std::vector<std::string> entries;
  if (!text.empty() && text[0] == '@') {
    // Opened separately because ReadWholeFile() would make an unreadable file look like an empty
    // map.
    std::ifstream probe(text.substr(1), std::ios::binary);
    if (!probe) found.push_back("ZOVDRIVES: cannot read the drive-map file " + text.substr(1));
    std::string contents = ReadWholeFile(text.substr(1));
    std::stringstream ss(contents);
    std::string line;
    while (std::getline(ss, line)) {
      std::stringstream ls(line);
      std::string e;
      while (std::getline(ls, e, ';')) entries.push_back(e);
    }
  } else {
    std::stringstream ss(text);
    std::string e;
    while (std::getline(ss, e, ';')) entries.push_back(e);
  }
  std::vector<DriveSpec> drives;
  for (const auto& e : entries) {
    auto d = ParseDriveEntry(e, found);
    if (!d) continue;
    bool replaced = false;
    for (auto& have : drives) {
      if (have.letter == d->letter) {
        // Two directories for one drive: whichever the programs took, files
        // would land where the sysop does not look for them.
        found.push_back("ZOVDRIVES: drive " + std::string(1, d->letter) + ": is given twice (" +
                        have.hostRoot + " and " + d->hostRoot + ")");
        // The later entry takes the earlier one's position: "C:=/a;D:=/b;C:=/c" gives C:=/c, then
        // D:=/b. The message must be built first, as it names the directory overwritten here.
        have = *d;
        replaced = true;
      }
    }
    if (!replaced) drives.push_back(*d);
  }
  return drives;
}

Config ConfigFromEnvironment() {
  Config c;
  std::string drives = Env("ZOVDRIVES");
  if (!drives.empty()) c.drives = ParseDriveMap(drives, &c.problems);
  // Also reached when every entry was rejected; the problems then still tell that case from an
  // unset variable.
  if (c.drives.empty()) {
    DriveSpec root;
    root.letter = 'C';
    root.hostRoot = "/";
    c.drives.push_back(root);
  }
  std::string clock = TrimBlanks(Env("ZOVCLOCK"));
  if (!clock.empty()) c.clockStart = clock;
  std::string keys = Env("ZOVKEYS");
  if (!keys.empty() && keys[0] == '@') keys = ReadWholeFile(keys.substr(1));
  c.keyScript = keys;
  std::string screen = TrimBlanks(Env("ZOVSCREEN"));
  if (!screen.empty()) c.screenMode = screen;
  c.screenDump = Env("ZOVSCREENDUMP");
  c.trace = Env("ZOVTRACE");
  for (int n = 1; n <= 8; ++n) {
    std::string name = "ZOVCOM" + std::to_string(n);
    std::string v = Env(name.c_str());
    if (!v.empty()) c.comPorts[n] = v;
  }
  std::string ver = TrimBlanks(Env("ZOVDOSVER"));
  if (!ver.empty()) {
    // "20.30" gives 20 and 30; "7" gives 7 and 0, not the default minor number.
    size_t dot = ver.find('.');
    c.dosMajor = std::atoi(ver.substr(0, dot).c_str());
    c.dosMinor = dot == std::string::npos ? 0 : std::atoi(ver.substr(dot + 1).c_str());
  }
  std::string mt = TrimBlanks(Env("ZOVMULTITASKER"));
  if (!mt.empty()) c.multitasker = mt;
  std::string machine = Env("ZOVMACHINE");
  if (!machine.empty()) {
    std::stringstream ss(machine);
    std::string item;
    while (std::getline(ss, item, ',')) {
      item = TrimBlanks(item);
      if (item.rfind("cpu=", 0) == 0) c.cpu = std::atoi(item.c_str() + 4);
      else if (item.rfind("fpu=", 0) == 0) c.fpu = std::atoi(item.c_str() + 4);
      else if (item == "video=mono") c.monoVideo = true;
      else if (item == "video=vga") c.monoVideo = false;
    }
  }
  c.mailerPathsHost = TrimBlanks(Env("ZOVMAILERPATHS")) != "dos";
  std::stringstream hooks(Env("ZOVFAIL"));
  std::string hook;
  while (std::getline(hooks, hook, ',')) {
    hook = TrimBlanks(hook);
    // The offsets 5 and 19 are the lengths of the two prefixes and must change with them.
    if (hook.rfind("full=", 0) == 0) c.fullHostDir = hook.substr(5);
    else if (hook.rfind("kill-after-replace=", 0) == 0)
      c.killAfterReplace = std::atoi(hook.c_str() + 19);
  }
  return c;
}

const Config& Cfg() { return internal::MutableCfg(); }

namespace internal {

std::string TrimBlanks(const std::string& text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

Config& MutableCfg() {
  if (!Loaded()) {
    // Set before the read, so a Cfg() call made during it would get the defaults instead of
    // recursing.
    Loaded() = true;
    State() = ConfigFromEnvironment();
  }
  return State();
}

// Assigns into the same object, so references obtained from Cfg() stay valid and show the new
// values.
void SetConfig(const Config& config) {
  Loaded() = true;
  State() = config;
}

namespace {
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> v;
  return v;
}
std::vector<std::function<void()>>& Finishers() {
  static std::vector<std::function<void()>> v;
  return v;
}
}  // namespace

void RegisterReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }
void RegisterAtExit(std::function<void()> finish) { Finishers().push_back(std::move(finish)); }
// Runs the last registered first. A finisher must not register another, as growing the vector
// would invalidate the iterators.
void RunAtExit() {
  auto& f = Finishers();
  for (auto it = f.rbegin(); it != f.rend(); ++it) (*it)();
}
// Runs in order of registration and keeps the list, so every call runs all of them again.
void RunResets() {
  for (auto& r : Resets()) r();
}

}  // namespace internal
}  // namespace platform
