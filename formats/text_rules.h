// The text and path rules the three programs share: number texts, blank
// trimming, the trailing backslash of a directory and the split of a path
// into directory and name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/field.h"

namespace formats {

// A number as the system writes it: a leading blank for 0 and above, "-" for
// negative values.
std::string NumText(int64_t value);
// The last two digits of a number, with a leading zero below 10 (dates and
// times).
std::string TwoDigits(int value);
// Upper-case hexadecimal digits without leading zeros ("0" for 0): CRC
// texts, media serials, volume numbers, packet serials.
std::string UpperHex(uint32_t value);

// Blanks (only blanks) removed at the end / the start / both ends.
std::string TrimRight(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string Trim(std::string_view text);

// The request processor's cleaning done in place: the text is cut before its
// first NUL and every TAB becomes a blank (both written back); the result is
// that text without leading and trailing blanks (CleanCutNul of it).
std::string CleanCutNulInPlace(std::string& text);

// The path cleaned by CleanBlankNul (the index builder's and the statistics
// program's rule) with "\" appended unless it ends in one; an empty path
// becomes "\".
void AddBackslash(std::string& path);
// The same with the path cleaned by CleanCutNul (the request processor's
// rule).
void AddBackslashCutNul(std::string& path);
// The same with the path cleaned by the rule given.
void AddBackslash(std::string& path, NulRule rule);

// Cuts the path after its first blank (the blank stays, written back), then
// splits it at its last "\": directory up to and including it, and the name
// after it.  An empty path is DOS error 5.
void SplitPathName(std::string& fullPath, std::string& dir, std::string& name);

}  // namespace formats
