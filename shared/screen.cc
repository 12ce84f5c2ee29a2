/*
 * Pads text, tests directories and turns BIOS video codes into screen-mode numbers; the functions
 * that query the adapter leave the mapping to ones that work from their arguments alone.
 */
#include "shared/screen.h"

#include <array>
#include <cctype>
#include <cmath>

#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/kit.h"
#include "platform/screen.h"

namespace shared {

std::string CenterText(std::string& text, int16_t width) {
  size_t b = text.find_first_not_of(' ');
  text =
      b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1);
  int len = static_cast<int>(text.size());
  // A zero or negative width returns here too, so the casts below get no negative count. "abc" in
  // 10 columns gets 3 blanks left and 4 right.
  if (len >= width) return text;
  int left = (width - len) / 2;
  return std::string(static_cast<size_t>(left), ' ') + text +
         std::string(static_cast<size_t>(width - len - left), ' ');
}

int16_t DirExists(std::string& path) {
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  if (path.empty()) return 0;
  // Whether the directory can be changed to, asked without changing to it,
  // so no drive's current directory moves.
  return platform::CanChDir(path) ? -1 : 0;
}

int16_t MakeWord(int16_t low, int16_t high) {
  // A negative low borrows from high: low -1 with high 1 gives 255.
  return static_cast<int16_t>(
      static_cast<uint16_t>((static_cast<unsigned>(high) << 8) + static_cast<unsigned>(low)));
}

void DrawFrame(int16_t row, int16_t col, int16_t height, int16_t width, int16_t style,
               int16_t attribute) {
  platform::DrawFrame(row, col, height, width, style, attribute);
}

int16_t ScreenModeFor(int biosMode) {
  static const int16_t kModes[20] = {0, 0, 0,  0, 1, 1,  2, 0,  3,  5,
                                     6, 4, -1, 7, 8, 10, 9, 11, 12, 13};
  if (biosMode == 66) biosMode = 11;
  return biosMode >= 0 && biosMode <= 19 ? kModes[biosMode] : static_cast<int16_t>(-1);
}

int16_t CurrentScreenMode() { return ScreenModeFor(platform::VideoModeCode()); }

void GetVideoInfo(int16_t& colour, int16_t& mode, int16_t& videoKB) {
  VideoInfoFor(platform::VideoAdapterCode(), colour, mode, videoKB);
}

void VideoInfoFor(uint16_t word, int16_t& colour, int16_t& mode, int16_t& videoKB) {
  // The top bit clears the colour flag, the next seven count 16 KB units: 0x8406 gives colour 0,
  // 64 KB and mode 10; 0x0406 gives mode 9.
  int high = word >> 8, low = word & 0xFF;
  colour = -1;
  if (high >= 128) {
    colour = 0;
    high -= 128;
  }
  videoKB = static_cast<int16_t>(high * 16);
  if (low == 1) mode = 0;
  else if (low == 2) mode = 2;
  else if (low >= 3 && low <= 5) {
    mode = 3;
    colour = 0;
  } else if (low == 6) mode = colour == -1 ? 9 : 10;
  else if (low >= 7 && low <= 9) mode = 13;
}

int CentredColumn(size_t length) {
  // In the default rounding mode lengths 3 (38.5) and 5 (37.5) both give 38; from 82 on the column
  // is negative.
  return static_cast<int>(std::nearbyint(40.0 - static_cast<double>(length) / 2.0));
}

}  // namespace shared
