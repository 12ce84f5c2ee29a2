/*
 * Splits a text source into numbered lines and takes single lines apart for the section and
 * message readers. The parsers report failure as false and leave the error wording to their
 * callers, who add the line number through LineError.
 */
#include "zovcfg/source_lines.h"

#include <cstdlib>

namespace zovcfg {

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::vector<SourceLine> SplitLines(const std::string& source) {
  std::vector<SourceLine> lines;
  std::string line;
  int number = 0;
  auto flush = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({++number, line});
    line.clear();
  };
  for (char c : source) {
    if (c == '\n') flush();
    else line += c;
  }
  // Takes a last line that has no LF; a text ending in LF gets no extra empty line.
  if (!line.empty()) flush();
  return lines;
}

std::string LineError(int number, const std::string& what) {
  return "line " + std::to_string(number) + ": " + what;
}

bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be used up, so "12x" fails. strtoll clamps an overflowing number to its
  // limit, which a narrower range then refuses.
  if (*end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

bool ParseHeader(const std::string& line, std::string& word, std::string& rest) {
  std::string t = TrimBlanks(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  t = TrimBlanks(t.substr(1, t.size() - 2));
  // "[task 3]" gives "task" and "3"; without a blank, as in "[node]", substr takes everything and
  // rest is empty.
  size_t blank = t.find(' ');
  word = t.substr(0, blank);
  rest = blank == std::string::npos ? "" : TrimBlanks(t.substr(blank + 1));
  return true;
}

bool IsComment(const std::string& line) {
  std::string t = TrimBlanks(line);
  return t.empty() || t[0] == '#';
}

bool ParseAssignment(const std::string& line, std::string& name, std::string& value) {
  // The first "=" splits the line, so a value may itself contain one.
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  name = TrimBlanks(line.substr(0, eq));
  value = TrimBlanks(line.substr(eq + 1));
  return !name.empty();
}

}  // namespace zovcfg
