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

// Drive + directory (ending in "\") and pattern of a spec; relative parts go
// through the drive's current directory.
void SplitSpec(const std::string& raw, std::string& dir, std::string& pattern) {
  std::string spec = Trim(raw);
  std::string drive;
  if (spec.size() >= 2 && spec[1] == ':') {
    drive = UpperAscii(spec.substr(0, 2));
    spec = spec.substr(2);
  } else {
    drive = std::string(1, platform::CurrentDrive()) + ":";
  }
  if (spec.empty() && raw.find(':') == std::string::npos) {
    // Nothing at all: the current directory of the current drive.
    std::string cur;
    try {
      cur = platform::CurDir(drive[0]);
    } catch (const platform::DosError&) {
      cur = drive + "\\";
    }
    dir = cur.back() == '\\' ? cur : cur + "\\";
    pattern = "*.*";
    return;
  }
  if (spec.empty() || spec[0] != '\\') {
    if (raw.find(':') != std::string::npos) {
      spec = "\\" + spec;  // a drive followed by more: from its root
    } else {
      std::string cur;
      try {
        cur = platform::CurDir(drive[0]);
      } catch (const platform::DosError&) {
        cur = drive + "\\";
      }
      spec = cur.substr(2) + (cur.back() == '\\' ? "" : "\\") + spec;
    }
  }
  std::string whole = drive + spec;
  std::string probe = whole;
  if (spec != "\\" && spec.find_first_of("*?") == std::string::npos && DirExists(probe) == -1) {
    dir = probe.back() == '\\' ? probe : probe + "\\";
    pattern = "*.*";
    return;
  }
  size_t slash = whole.rfind('\\');
  dir = whole.substr(0, slash + 1);
  pattern = whole.substr(slash + 1);
  if (pattern.empty()) pattern = "*.*";
}

}  // namespace

std::string FindFile(std::string& spec, int16_t attribute, int16_t mouse) {
  std::string dir, pattern;
  SplitSpec(spec, dir, pattern);
  dir = UpperAscii(dir);
  spec = dir + UpperAscii(pattern);
  std::vector<std::string> names;
  try {
    for (const platform::FindEntry& e : platform::FindAll(spec, 0)) names.push_back(e.name);
  } catch (const platform::DosError&) {
    names.clear();
  }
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
  std::string shown = dir;
  constexpr size_t kRoom = 36 - 4 - 6;  // inside the frame, after "Path: "
  if (shown.size() > kRoom) {
    // Keep the drive and the end of the path: "C:\...\END\".
    std::string tail = shown.substr(shown.size() - (kRoom - 6));
    size_t cut = tail.find('\\');
    shown =
        shown.substr(0, 2) + "\\..." + (cut == std::string::npos ? "\\" + tail : tail.substr(cut));
  }
  platform::PrintAt(7, 25, "Path: " + shown, attr);
  int16_t picked = RunListBox(names, 25, 12, 43, attr);
  platform::CloseWindow(0);
  platform::SetCursorVisible(cursor);
  return picked < 0 ? std::string() : UpperAscii(dir + names[static_cast<size_t>(picked)]);
}

}  // namespace shared
