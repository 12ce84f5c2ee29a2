/*
 * Replaces tokens in place and handles wildcard file names, either split around their stars or
 * matched directly against a name. Matching treats the parts before and after the first dot
 * separately, each with a backtracking glob. No state is kept between calls.
 */
#include "requests/replace.h"

#include <algorithm>

namespace requests {

void ReplaceAll(std::string& text, std::string_view token, std::string_view replacement) {
  if (token.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(token, pos)) != std::string::npos) {
    text.replace(pos, token.size(), replacement);
    // Resuming behind the inserted text keeps a replacement that contains the token from being
    // replaced again without end.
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
  if (pattern.find('*') == std::string::npos)
    exact = static_cast<int16_t>(std::min<size_t>(pattern.size(), INT16_MAX));
  // Must follow the length test above, which looks for real stars only: "AB?.ZIP" ends with exact
  // 7 and wild 1.
  std::replace(pattern.begin(), pattern.end(), '?', '*');
  prefix = pattern;
  suffix = pattern;
  size_t star = pattern.find('*');
  if (star == std::string::npos) return;
  wild = 1;
  prefix = pattern.substr(0, star);
  suffix = pattern.substr(star + 1);
  // The suffix is what follows the last star: "A*B*C.ZIP" gives prefix "A" and suffix "C.ZIP".
  size_t next;
  while ((next = suffix.find('*')) != std::string::npos) suffix = suffix.substr(next + 1, 12);
}

namespace {

// Glob match of one name part: "?" exactly one character, "*" any run.
bool MatchPart(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0;
  size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (starP != std::string_view::npos) {
      // After a mismatch the latest star takes one more character and matching restarts behind it.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void SplitName(std::string_view name, std::string_view& base, std::string_view& ext,
               bool& hasDot) {
  size_t dot = name.find('.');
  hasDot = dot != std::string_view::npos;
  base = name.substr(0, hasDot ? dot : name.size());
  ext = hasDot ? name.substr(dot + 1) : std::string_view();
}

}  // namespace

// Without a match the result keeps its old value, so a caller testing it must clear it first. "*"
// alone has an empty extension part and matches only names without an extension; "*.*" matches
// both kinds.
void WildcardMatch(std::string_view pattern, std::string_view name, std::string& result) {
  std::string_view pBase, pExt, nBase, nExt;
  bool pDot = false, nDot = false;
  SplitName(pattern, pBase, pExt, pDot);
  SplitName(name, nBase, nExt, nDot);
  if (nBase.empty() && nExt.empty()) return;
  if (!MatchPart(pBase, nBase)) return;
  if (!MatchPart(pExt, nExt)) return;
  result = std::string(nBase);
  if (!nExt.empty()) {
    result += '.';
    result += nExt;
  }
}

std::string PatternPrefix(std::string_view pattern) {
  size_t w = pattern.find_first_of("*?");
  // Without a wildcard w is npos, and substr returns the whole pattern.
  return std::string(pattern.substr(0, w));
}

}  // namespace requests
