/*
 * Trims blanks, writes numbers as text and normalises or splits DOS paths. The cleaning and path
 * routines rewrite the caller's string. Trimming looks at blanks alone, so CleanCutNulInPlace cuts
 * at the NUL and converts TABs before it trims.
 */
#include "formats/text_rules.h"

#include <algorithm>

#include "formats/field.h"
#include "platform/dos_error.h"

namespace formats {

std::string NumText(int64_t value) {
  return value >= 0 ? " " + std::to_string(value) : std::to_string(value);
}

std::string TwoDigits(int value) {
  std::string t = std::to_string(value % 100);
  return t.size() < 2 ? "0" + t : t;
}

std::string UpperHex(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    // Digits come lowest first, so each goes in front: 0x1F gives "F", then "1F".
    out.insert(out.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return out;
}

std::string TrimRight(std::string_view text) {
  size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string TrimLeft(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  // For empty or all-blank text, substr(npos) would throw std::out_of_range.
  return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string CleanCutNulInPlace(std::string& text) {
  text.resize(BeforeNul(text).size());
  std::replace(text.begin(), text.end(), '\t', ' ');
  return Trim(text);
}

void AddBackslash(std::string& path) {
  path = CleanBlankNul(path);
  if (path.empty() || path.back() != '\\') path += '\\';
}

void AddBackslashCutNul(std::string& path) {
  path = CleanCutNul(path);
  if (path.empty() || path.back() != '\\') path += '\\';
}

void AddBackslash(std::string& path, NulRule rule) {
  if (rule == NulRule::Cut) AddBackslashCutNul(path);
  else AddBackslash(path);
}

void SplitPathName(std::string& fullPath, std::string& dir, std::string& name) {
  if (fullPath.empty()) platform::ThrowDos(platform::kIllegalFunctionCall, "");
  size_t blank = fullPath.find(' ');
  // The cut must precede the backslash search: "C:\A B\C" becomes "C:\A ", giving dir "C:\" and
  // name "A ".
  if (blank != std::string::npos) fullPath.resize(blank + 1);
  size_t slash = fullPath.rfind('\\');
  if (slash == std::string::npos) {
    dir.clear();
    name = fullPath;
  } else {
    dir = fullPath.substr(0, slash + 1);
    name = fullPath.substr(slash + 1);
  }
}

}  // namespace formats
