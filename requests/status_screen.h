// The status screen: the caller's lines drawn once, and the working lines
// that show the name or path being worked on and its result or progress.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace requests {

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

// A working line of the status screen: the text cut or padded to `width`
// characters, attribute 3.
void ShowAt(int row, int col, std::string_view text, size_t width = 31);

}  // namespace requests
