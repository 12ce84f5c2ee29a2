// Token replacement in texts, and the wildcard routines of the
// index search.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace requests {

// Every occurrence of the token replaced; scanning goes on after each
// replacement, so a replacement that holds the token is not scanned again.
// An empty token leaves the text unchanged.
void ReplaceAll(std::string& text, std::string_view token, std::string_view replacement);
// Only the first occurrence.
void ReplaceFirst(std::string& text, std::string_view token, std::string_view replacement);

// Turns a requested name into its search form.  Wild = 1 when the pattern
// holds "*" or "?"; Exact = the pattern's length when it holds no "*"
// (counted before the next change), else 0.  Every "?" becomes "*" (written
// back).  Prefix = the text before the first "*"; Suffix = the text after
// the last "*" (at most 12 characters when there were several); both are the
// whole pattern when it holds no "*".
void SplitWildcard(std::string& pattern, std::string& prefix, std::string& suffix, int16_t& wild,
                   int16_t& exact);

// The literal beginning of a pattern: its text before the first "*" or "?".
std::string PatternPrefix(std::string_view pattern);

}  // namespace requests
