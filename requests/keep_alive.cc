/*
 * Sends the keep-alive bytes to the mailer's port and paints the fixed parts of the status screen,
 * over which the working lines are later written.
 */
#include "requests/keep_alive.h"

#include <span>

#include "platform/fossil.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "requests/helpers.h"
#include "requests/session.h"

namespace requests {

void SendKeepAlive(int16_t port) {
  // The length is explicit because the bytes contain NULs and are not a C string.
  platform::TransmitNoWait(port, std::span<const uint8_t>(kKeepAliveBytes, 13));
  platform::ReleaseTimeSlice();
}

void KeepAliveNow(const TaskSetup& setup) {
  if (setup.keepAliveSeconds >= 1) SendKeepAlive(setup.comPort);
}

void ShowRequestScreen(const RequestScreen& sc) {
  platform::PrintAt(kStatusTitleRow, kStatusTitleColumn, sc.title, 3);
  platform::PrintAt(kStatusRuleRow, 1, std::string(80, static_cast<char>(205)), 1);
  // 1760 characters fill 22 rows of 80, rows 3 to 24. This has to precede the lines below, which
  // it would otherwise cover.
  platform::PrintAt(kStatusBackgroundRow, 1, std::string(1760, static_cast<char>(178)), 8);
  platform::PrintAt(kStatusVersionRow, kStatusVersionColumn, "     " + sc.versionText + "     ", 3);
  // Fit makes the line exactly 50 wide, columns 15 to 64, so a long name cannot run on.
  platform::PrintAt(kStatusSysopRow, kStatusLabelColumn, Fit(sc.labels[0] + sc.sysop, 50), 3);
  platform::PrintAt(kStatusLocationRow, kStatusLabelColumn, Fit(sc.labels[1] + sc.location, 50), 3);
  platform::PrintAt(kStatusAddressRow, kStatusLabelColumn, Fit(sc.labels[2] + sc.address, 50), 3);
  platform::PrintAt(kStatusSpeedRow, kStatusLabelColumn,
                    Fit(sc.labels[3] + sc.speedText + " bps", 50), 3);
  platform::PrintAt(kStatusSessionRow, kStatusLabelColumn, Fit(sc.sessionLine, 50), 3);
  platform::PrintAt(kStatusFileRow, kStatusLabelColumn, Fit(sc.labels[4], 50), 3);
  platform::PrintAt(kStatusResultRow, kStatusLabelColumn, Fit(sc.labels[5], 50), 3);
  platform::PrintAt(kStatusBottomRow, kStatusBottomColumn, sc.bottomLine, 3);
}

}  // namespace requests
