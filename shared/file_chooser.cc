#include "shared/file_chooser.h"

#include <algorithm>
#include <vector>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/kit.h"
#include "platform/screen.h"
#include "shared/input_field.h"
#include "shared/screen.h"

namespace shared {
namespace {

using formats::UpperAscii;

using formats::Trim;

// The current directory of a drive ("E:"), its root when the drive cannot
// tell it.
std::string CurrentDirOf(const std::string& drive) {
  try {
    return platform::CurDir(drive[0]);
  } catch (const platform::DosError&) {
    return drive + "\\";
  }
}

std::string EndingInBackslash(const std::string& dir) {
  return dir.back() == '\\' ? dir : dir + "\\";
}

// Takes the drive ("E:", upper case) off the front of the spec; the current
// drive when it names none.
std::string TakeDrive(std::string& spec) {
  if (spec.size() >= 2 && spec[1] == ':') {
    std::string drive = UpperAscii(spec.substr(0, 2));
    spec = spec.substr(2);
    return drive;
  }
  return std::string(1, platform::CurrentDrive()) + ":";
}

// The spec's path from the root of its drive: after a drive letter it starts
// at the root, a relative path without one at the drive's current directory.
std::string FromRoot(const std::string& raw, const std::string& drive, const std::string& spec) {
  if (!spec.empty() && spec[0] == '\\') return spec;
  if (raw.find(':') != std::string::npos) return "\\" + spec;
  std::string cur = CurrentDirOf(drive);
  return cur.substr(2) + (cur.back() == '\\' ? "" : "\\") + spec;
}

// Drive + directory (ending in "\") and pattern of a spec; relative parts go
// through the drive's current directory.  A spec that names a directory
// (no wildcard) stands for all its files.
void SplitSpec(const std::string& raw, std::string& dir, std::string& pattern) {
  std::string spec = Trim(raw);
  const std::string drive = TakeDrive(spec);
  pattern = "*.*";
  if (spec.empty() && raw.find(':') == std::string::npos) {
    // Nothing at all: the current directory of the current drive.
    dir = EndingInBackslash(CurrentDirOf(drive));
    return;
  }
  spec = FromRoot(raw, drive, spec);
  std::string whole = drive + spec;
  std::string probe = whole;
  if (spec != "\\" && spec.find_first_of("*?") == std::string::npos && DirExists(probe) == -1) {
    dir = EndingInBackslash(probe);
    return;
  }
  size_t slash = whole.rfind('\\');
  dir = whole.substr(0, slash + 1);
  pattern = whole.substr(slash + 1);
  if (pattern.empty()) pattern = "*.*";
}

// The names of the files the spec matches, none when the search fails.
std::vector<std::string> MatchingNames(const std::string& spec) {
  std::vector<std::string> names;
  try {
    for (const platform::FindEntry& e : platform::FindAll(spec, 0)) names.push_back(e.name);
  } catch (const platform::DosError&) {
    names.clear();
  }
  return names;
}

// The directory as the chooser shows it after "Path: ": a long one keeps its
// drive and its end ("C:\...\END\").
std::string ShownPath(const std::string& dir) {
  constexpr size_t kRoom = 36 - 4 - 6;  // inside the frame, after "Path: "
  if (dir.size() <= kRoom) return dir;
  std::string tail = dir.substr(dir.size() - (kRoom - 6));
  size_t cut = tail.find('\\');
  return dir.substr(0, 2) + "\\..." + (cut == std::string::npos ? "\\" + tail : tail.substr(cut));
}

}  // namespace

std::string FindFile(std::string& spec, int16_t attribute, int16_t mouse) {
  std::string dir, pattern;
  SplitSpec(spec, dir, pattern);
  dir = UpperAscii(dir);
  spec = dir + UpperAscii(pattern);
  std::vector<std::string> names = MatchingNames(spec);
  if (names.empty()) {
    platform::ErrorBox(10, "No match found", 0, mouse);
    return {};
  }
  if (names.size() == 1) return UpperAscii(dir + names[0]);
  std::sort(names.begin(), names.end());

  const int attr = attribute != 0 ? attribute : 0x70;
  const bool cursor = platform::CursorVisible();
  platform::SetCursorVisible(false);
  platform::OpenWindow(6, 23, 15, 36, attr, 0, 1, 0);
  DrawFrame(6, 23, 15, 36, 2, static_cast<int16_t>(attr));
  platform::PrintAt(6, 36, " FindFile ", attr);
  platform::PrintAt(7, 25, "Path: " + ShownPath(dir), attr);
  int16_t picked = RunListBox(names, 25, 12, 43, attr);
  platform::CloseWindow(0);
  platform::SetCursorVisible(cursor);
  return picked < 0 ? std::string() : UpperAscii(dir + names[static_cast<size_t>(picked)]);
}

}  // namespace shared
