/*
 * Paints the zovstat title screen with fixed coordinates and offers the box in its middle for
 * progress texts. ShowTitleScreen paints from back to front, since each later text overwrites what
 * lies beneath it; ClearBox can be called again later to empty the box.
 */
#include "statistics/title_screen.h"

#include <string>

#include "platform/screen.h"
#include "shared/screen.h"
#include "shared/system_routines.h"

namespace statistics {
namespace {

constexpr int kBoxTop = 10, kBoxBottom = 20, kBoxCol = 15, kBoxWidth = 53;

// The operating system as the title screen names it: an OS/2 DOS box by its
// OS/2 version, else the DOS version.
std::string OsLine(const std::string& version) {
  // A version text containing "20." is taken as OS/2: "20.30" is shown as Warp 3 and "20.10" as
  // 2.10.
  if (version.find("20.") == std::string::npos) return " DOS " + version + " ";
  std::string v = version.size() >= 2 && version.substr(version.size() - 2) == "30"
                      ? "Warp 3"
                      : "2." + (version.size() > 3 ? version.substr(3) : std::string());
  return " OS/2 " + v + " (DOS) ";
}

}  // namespace

void ClearBox() {
  // Starts below the top row, which stays as drawn. Each row is 53 blanks from column 15 to 67
  // plus two shade characters, the box's shadow, in 68 and 69.
  for (int row = kBoxTop + 1; row <= kBoxBottom; ++row)
    platform::PrintAt(row, kBoxCol, std::string(kBoxWidth, ' ') + std::string(2, '\xB0'), 8);
}

void ShowTitleScreen(const RunTask& task) {
  std::string osLine = OsLine(shared::DosVersionText());
  std::string banner(kBannerText);
  platform::PrintAt(1, 1, shared::CenterText(banner, platform::kCols), 3);
  platform::PrintAt(2, 1, std::string(platform::kCols, '\xCD'), 1);
  // This backdrop covers rows 3 to 23 and must come before the texts and the box.
  for (int row = 3; row <= 23; ++row)
    platform::PrintAt(row, 1, std::string(platform::kCols, '\xB2'), 8);
  platform::PrintAt(24, 1, std::string(platform::kCols, '\xC4'), 1);
  platform::PrintAt(4, shared::CentredColumn(osLine.size()), osLine, 3);
  std::string versionLine = " " + task.versionText + " ";
  platform::PrintAt(8, shared::CentredColumn(versionLine.size()), versionLine, 3);
  platform::PrintAt(kBoxTop, kBoxCol, std::string(kBoxWidth, ' '), 3);
  ClearBox();
  // The bottom shadow starts one column in and runs from 16 to 69, ending level with the shadow on
  // the right.
  platform::PrintAt(kBoxBottom + 1, kBoxCol + 1, std::string(kBoxWidth + 1, '\xB0'), 8);
}

void ShowProgress(int row, int col, std::string_view text, int attribute) {
  platform::PrintAt(row, col, text, attribute);
}

}  // namespace statistics
