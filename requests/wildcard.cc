/*
 * Replaces tokens in texts and cuts wildcard patterns into their literal pieces. SplitWildcard
 * rewrites the pattern it is given, while PatternPrefix only reads its own.
 */
#include "requests/wildcard.h"

#include <algorithm>

#include "formats/index_records.h"

namespace requests {

void ReplaceAll(std::string& text, std::string_view token, std::string_view replacement) {
  if (token.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(token, pos)) != std::string::npos) {
    text.replace(pos, token.size(), replacement);
    pos += replacement.size();
  }
}

void ReplaceFirst(std::string& text, std::string_view token, std::string_view replacement) {
  if (token.empty()) return;
  size_t pos = text.find(token);
  if (pos != std::string::npos) text.replace(pos, token.size(), replacement);
}

void SplitWildcard(std::string& pattern, std::string& prefix, std::string& suffix, int16_t& wild,
                   int16_t& exact) {
  wild = 0;
  exact = 0;
  // Measured before "?" turns into "*", so "AB?" gives exact 3 and also wild 1, with prefix "AB"
  // and an empty suffix.
  if (pattern.find('*') == std::string::npos)
    exact = static_cast<int16_t>(std::min<size_t>(pattern.size(), INT16_MAX));
  std::replace(pattern.begin(), pattern.end(), '?', '*');
  prefix = pattern;
  suffix = pattern;
  size_t star = pattern.find('*');
  if (star == std::string::npos) return;
  wild = 1;
  prefix = pattern.substr(0, star);
  suffix = pattern.substr(star + 1);
  // Each pass drops the text up to the next star: "A*B*C" starts with suffix "B*C" and ends with
  // "C".
  size_t next;
  while ((next = suffix.find('*')) != std::string::npos) suffix = suffix.substr(next + 1, 12);
}

std::string PatternPrefix(std::string_view pattern) {
  size_t w = pattern.find_first_of("*?");
  // Without a wildcard w is npos, and substr then returns the whole pattern.
  return std::string(pattern.substr(0, w));
}

}  // namespace requests
