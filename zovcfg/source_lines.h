// The text sources as numbered lines, and what a line can be: a comment, a
// "[word rest]" header, a "name = value" assignment; numbers in a range and
// the "line N: " form of an error text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zovcfg {

struct SourceLine {
  int number;  // from 1
  std::string text;
};

// The text without the blanks and tabs at its start and end.
std::string TrimBlanks(const std::string& s);

// The lines of a text, each without its line end (LF or CR LF).
std::vector<SourceLine> SplitLines(const std::string& source);

// "line N: what".
std::string LineError(int number, const std::string& what);

// The text as a decimal number from low to high; false when it is none or
// lies outside the range.
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& out);

// A "[word rest]" header: word and rest, or false when the line is none.
bool ParseHeader(const std::string& line, std::string& word, std::string& rest);

// A blank line, or one whose text starts with "#".
bool IsComment(const std::string& line);

// "name = value": both trimmed.
bool ParseAssignment(const std::string& line, std::string& name, std::string& value);

}  // namespace zovcfg
