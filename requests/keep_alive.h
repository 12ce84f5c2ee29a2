// The keep-alive to the mailer's line and the status screen.
#pragma once
#include <cstdint>
#include <string>

namespace requests {

struct TaskSetup;

// The EMSI heartbeat: "**EMSI_HBT", two NUL bytes and CR.
inline constexpr unsigned char kKeepAliveBytes[13] = {0x2A, 0x2A, 0x45, 0x4D, 0x53, 0x49, 0x5F,
                                                      0x48, 0x42, 0x54, 0x00, 0x00, 0x0D};

// Sends the 13 bytes to the port (0 = COM1) without waiting, then gives up
// the time slice.
void SendKeepAlive(int16_t port);

// The keep-alive of a step boundary or a CRC block: sent only when the task's
// interval is at least one second (an interval of 0 or below switches the
// keep-alive off).
void KeepAliveNow(const TaskSetup& setup);

// The places on the status screen, as row and column (1-based).
inline constexpr int kStatusTitleRow = 1;
inline constexpr int kStatusTitleColumn = 8;
inline constexpr int kStatusRuleRow = 2;        // a double line across the screen
inline constexpr int kStatusBackgroundRow = 3;  // shaded from here to row 24
inline constexpr int kStatusVersionRow = 6;
inline constexpr int kStatusVersionColumn = 28;
// The caller's lines and the labels of the working lines start in one column.
inline constexpr int kStatusLabelColumn = 15;
inline constexpr int kStatusSysopRow = 10;
inline constexpr int kStatusLocationRow = 11;
inline constexpr int kStatusAddressRow = 12;
inline constexpr int kStatusSpeedRow = 13;
inline constexpr int kStatusSessionRow = 14;
// The working lines: the name or path being worked on, and its result or
// progress, both written after their labels from kStatusValueColumn; the
// block count of a CRC being calculated stands further right.
inline constexpr int kStatusFileRow = 18;
inline constexpr int kStatusResultRow = 19;
inline constexpr int kStatusValueColumn = 34;
inline constexpr int kStatusCrcBlockColumn = 51;
inline constexpr int kStatusBottomRow = 22;
inline constexpr int kStatusBottomColumn = 24;

struct RequestScreen {
  std::string title;        // row 1
  std::string versionText;  // row 6
  std::string labels[6];    // texts 1721, 1741, 1761, 1781, 1801, 1821
  std::string sessionLine;  // row 14
  std::string sysop, location, address, speedText;
  std::string bottomLine;  // text 871, row 22
};

// Draws the whole status screen once.
void ShowRequestScreen(const RequestScreen& screen);

}  // namespace requests
