// Text centring, the directory test and the screen helpers
// that the input field and pick list build on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace shared {

// Trims text (written back) and centres it in width columns, the odd blank
// on the right; the text itself when it is not shorter than width.
std::string CenterText(std::string& text, int16_t width);

// The column at which a line of `length` characters starts when centred on
// the 80-column screen: 40 - length / 2, a half rounded to the even column.
int CentredColumn(size_t length);

// -1 when path names an existing, reachable directory, else 0.  A trailing
// "\" is removed from a path longer than 3 characters (written back).  Every
// drive's current directory is as it was before the call.
int16_t DirExists(std::string& path);

// high * 256 + low in 16 bits.
int16_t MakeWord(int16_t low, int16_t high);

// Draws a frame with PrintAt: set ((style - 1) mod 4) + 1 of the four line
// sets (blanks for a style below 1), highlight (style - 1) div 4 lightens two
// of its sides.  Nothing for a width of 2 or less or a height of 1 or less.
void DrawFrame(int16_t row, int16_t col, int16_t height, int16_t width, int16_t style,
               int16_t attribute);

// The screen-mode number of the current BIOS video mode (0 for text, -1 for
// a mode outside the table).
int16_t CurrentScreenMode();

// Colour flag (-1/0), screen-mode number and video memory in KB from the
// adapter word.  mode is left unchanged for an unknown adapter.
void GetVideoInfo(int16_t& colour, int16_t& mode, int16_t& videoKB);

// The two mappings above for a given BIOS video mode and adapter word.
int16_t ScreenModeFor(int biosMode);
void VideoInfoFor(uint16_t adapterWord, int16_t& colour, int16_t& mode, int16_t& videoKB);

}  // namespace shared
