/*
 * Paints the whole status screen in one go and lets single working lines be rewritten on it later.
 * The caller's and working lines pass through Fit, so a shorter text also wipes what stood there
 * before.
 */
#include "requests/status_screen.h"

#include "formats/field.h"
#include "platform/screen.h"

namespace requests {

void ShowRequestScreen(const RequestScreen& sc) {
  platform::PrintAt(kStatusTitleRow, kStatusTitleColumn, sc.title, 3);
  platform::PrintAt(kStatusRuleRow, 1, std::string(80, static_cast<char>(205)), 1);
  // 1760 characters are 22 rows of 80, which fills rows 3 to 24. The fill has to come before the
  // texts below, as it would otherwise cover them.
  platform::PrintAt(kStatusBackgroundRow, 1, std::string(1760, static_cast<char>(178)), 8);
  platform::PrintAt(kStatusVersionRow, kStatusVersionColumn, "     " + sc.versionText + "     ", 3);
  platform::PrintAt(kStatusSysopRow, kStatusLabelColumn, formats::Fit(sc.labels[0] + sc.sysop, 50),
                    3);
  platform::PrintAt(kStatusLocationRow, kStatusLabelColumn,
                    formats::Fit(sc.labels[1] + sc.location, 50), 3);
  platform::PrintAt(kStatusAddressRow, kStatusLabelColumn,
                    formats::Fit(sc.labels[2] + sc.address, 50), 3);
  platform::PrintAt(kStatusSpeedRow, kStatusLabelColumn,
                    formats::Fit(sc.labels[3] + sc.speedText + " bps", 50), 3);
  platform::PrintAt(kStatusSessionRow, kStatusLabelColumn, formats::Fit(sc.sessionLine, 50), 3);
  platform::PrintAt(kStatusFileRow, kStatusLabelColumn, formats::Fit(sc.labels[4], 50), 3);
  platform::PrintAt(kStatusResultRow, kStatusLabelColumn, formats::Fit(sc.labels[5], 50), 3);
  platform::PrintAt(kStatusBottomRow, kStatusBottomColumn, sc.bottomLine, 3);
}

// With the default width of 31, a value written at column 34 ends at column 64, where the 50
// characters of a label line begun at column 15 end too.
void ShowAt(int row, int col, std::string_view text, size_t width) {
  platform::PrintAt(row, col, formats::Fit(text, width), 3);
}

}  // namespace requests
