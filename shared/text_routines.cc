/*
 * Reworks short texts: letter case, personal names, numbers, card and file-name checks, and
 * pattern search. The name routines peel words off with FirstWord and LastWord, which shorten the
 * string they are given, so a caller works on a copy when the word may have to stay. FormatNumber
 * decorates the digits that FixedDecimals makes, and PatternPos turns its pattern into tokens once
 * before it tries the positions of the text. The yes/no checks answer -1 or 0.
 */
#include "shared/text_routines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "formats/field.h"
#include "formats/text_rules.h"

namespace shared {
namespace {

constexpr char kBlank = ' ';

using formats::Trim;
using formats::UpperAsciiChar;

// Changes A to Z alone, whatever the locale; bytes above 127 stay as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

// Splits off the first blank-delimited word; rest keeps what follows it,
// without the blanks between.
std::string FirstWord(std::string& rest) {
  // Trimmed first, since a leading blank would otherwise be found at 0 and give an empty word.
  std::string text = Trim(rest);
  size_t blank = text.find(kBlank);
  std::string word = text.substr(0, blank);
  rest = blank == std::string::npos ? std::string() : Trim(std::string_view(text).substr(blank));
  return word;
}

// Splits off the last blank-delimited word in the same way.
std::string LastWord(std::string& rest) {
  std::string text = Trim(rest);
  size_t blank = text.rfind(kBlank);
  // A single word is itself the last word and leaves rest empty.
  if (blank == std::string::npos) {
    rest.clear();
    return text;
  }
  rest = Trim(std::string_view(text).substr(0, blank));
  return text.substr(blank + 1);
}

// One place of a PatternPos pattern: "?" any character, "#" a digit, "!" a
// letter or "@", anything else (or the character after "\") itself.
struct PatternToken {
  enum class Kind { Any, Digit, Letter, Literal } kind;
  char c;
};

std::vector<PatternToken> PatternTokens(std::string_view pattern) {
  using Kind = PatternToken::Kind;
  std::vector<PatternToken> tokens;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char p = pattern[i];
    // The order of the tests matters little except for "\": it takes the next character with it
    // through ++i, so "\#" is one literal "#". A "\" at the very end stands for itself.
    if (p == '?') tokens.push_back({Kind::Any, p});
    else if (p == '#') tokens.push_back({Kind::Digit, p});
    else if (p == '!') tokens.push_back({Kind::Letter, p});
    else if (p == '\\' && i + 1 < pattern.size()) tokens.push_back({Kind::Literal, pattern[++i]});
    else tokens.push_back({Kind::Literal, p});
  }
  return tokens;
}

// Whether every place of the pattern matches the text from pos on (the text
// holds enough characters).
bool PatternMatchesAt(std::string_view text, size_t pos, const std::vector<PatternToken>& tokens) {
  for (size_t k = 0; k < tokens.size(); ++k) {
    // No bounds test here: PatternPos stops at the last position where all tokens still fit.
    const char c = text[pos + k];
    switch (tokens[k].kind) {
      case PatternToken::Kind::Any: break;
      case PatternToken::Kind::Digit:
        if (!formats::IsAsciiDigit(c)) return false;
        break;
      case PatternToken::Kind::Letter:
        if (!IsLetter(c) && c != '@') return false;
        break;
      case PatternToken::Kind::Literal:
        if (c != tokens[k].c) return false;
        break;
    }
  }
  return true;
}

// Takes a title word (MR, DR, THE, ...; compared in its first four letters)
// off the front of the upper-cased name.
void TakePersonTitle(std::string& n, std::string& title) {
  // Cells of four characters, short titles blank-padded. The key is fitted to the same width, so
  // "MR" is looked up as "MR" and two blanks and "PROFESSOR" as "PROF".
  static constexpr std::string_view kTitles =
      "MR  MRS MISSMS  MASTDR  DOCTREV PROFSIR LADYLORDTHE ";
  std::string rest = n;
  std::string key = formats::Fit(FirstWord(rest), 4);
  if (kTitles.find(key) == std::string_view::npos) return;
  // The title is the cut key, so "PROFESSOR" comes back as "PROF".
  title = Trim(key);
  n = rest;
}

// Takes the initials off the front of the name: after an "&" (which joins the
// title) its first word, then every word of one letter.
void TakeInitials(std::string& n, std::string& title, std::string& initials) {
  // "MR & MRS J SMITH" arrives here as "& MRS J SMITH" with title "MR"; the title becomes "MR &",
  // the initials "MRS J " and "SMITH" is left for the surname.
  if (!n.empty() && n[0] == '&') {
    title += " &";
    n = Trim(std::string_view(n).substr(1));
    std::string word = FirstWord(n);
    if (!word.empty()) initials = word + " ";
  }
  while (!n.empty()) {
    std::string rest = n;
    std::string word = FirstWord(rest);
    // The word was taken from the copy, so a longer one is still at the front of n, where the
    // surname begins.
    if (word.size() != 1) break;
    initials += word + " ";
    n = rest;
  }
}

}  // namespace

std::string ProperCase(std::string_view text) {
  std::string t = LowerText(Trim(text));
  // Stays set across several separators in a row and is used up by the first other character, even
  // a digit, so "3rd" keeps its small "r".
  bool capitaliseNext = true;
  for (char& c : t) {
    if (c == ' ' || c == '-' || c == '\'' || c == '.' || c == '(' || c == '"') {
      capitaliseNext = true;
    } else if (capitaliseNext) {
      c = UpperAsciiChar(c);
      capitaliseNext = false;
    }
  }
  // Runs after the loop, which has already made the "M" a capital: "MCDONALD" is "Mcdonald" here
  // and leaves as "McDonald".
  if (t.size() > 2 && t.compare(0, 2, "Mc") == 0) t[2] = UpperAsciiChar(t[2]);
  return t;
}

int16_t ValidDosFileName(std::string_view name) {
  static constexpr std::string_view kBad = "/\\[]:|<>+=;,\" ";
  if (name.empty()) return 0;
  for (char c : name) {
    // The cast keeps bytes above 127 from counting as negative, and so as control characters,
    // where char is signed. "*" and "?" are not in the list and pass.
    if (static_cast<unsigned char>(c) < 32 || kBad.find(c) != std::string_view::npos) return 0;
  }
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= 8 ? -1 : 0;
  // dot is 0-based: at most 8 characters before it, at most 3 after it.
  return (dot <= 8 && name.size() - dot - 1 <= 3) ? -1 : 0;
}

int16_t CardNumberValid(std::string_view number) {
  std::string digits;
  for (char c : number) {
    // Blanks, hyphens and other separators are skipped and do not count towards the length.
    if (formats::IsAsciiDigit(c)) digits += c;
  }
  if (digits.size() != 16 && digits.size() != 13) return 0;
  // 16 digits: the 1st, 3rd, ... are doubled; 13 digits: the 2nd, 4th, ...
  const size_t doubledParity = digits.size() == 16 ? 0 : 1;
  std::string worked;
  for (size_t i = 0; i < digits.size(); ++i) {
    int d = digits[i] - '0';
    // A doubled digit is appended as text, so 7 becomes "14" and adds 1 + 4 = 5 to the sum. For
    // both lengths the last digit is not doubled.
    worked += std::to_string(i % 2 == doubledParity ? 2 * d : d);
  }
  int sum = 0;
  for (char c : worked) sum += c - '0';
  return sum % 10 == 0 ? -1 : 0;
}

std::string FixedDecimals(double value, int16_t decimals) {
  std::string sign;
  if (value < 0) {
    sign = "-";
    value = -value;
  }
  // The caller gets an empty text, or "-" alone for a negative value. The negated comparison is
  // what catches NaN.
  if (!(value < 9.8e15)) return sign;  // also NaN and infinity
  // With 2 decimals the loop below adds 0.005 + 0.0005 and so on, about 0.00556 in all: 1.005
  // becomes 1.01056 and is later cut to "1.01".
  const int places = decimals < 0 ? 0 : decimals;
  // Rounding: 5 x 10^i for every i from -16 up to -(decimals + 1).
  for (int i = -16; i <= -(places + 1); ++i) value += 5.0 * std::pow(10.0, i);
  // The exact decimal expansion with plenty of spare digits, then cut.
  const int spare = 30;
  // A value below 9.8e15 has at most 16 digits before the point, so 32 extra places hold them, the
  // point and the closing NUL.
  std::vector<char> buffer(static_cast<size_t>(places) + spare + 32);
  std::snprintf(buffer.data(), buffer.size(), "%.*f", places + spare, value);
  std::string digits(buffer.data());
  size_t point = digits.find('.');
  if (places == 0) {
    // Cut, not rounded, because the rounding was added above; without decimals the point goes too.
    digits.resize(point);
  } else {
    digits.resize(point + 1 + static_cast<size_t>(places));
  }
  return sign + digits;
}

std::string FormatNumber(double value, int16_t decimals, int16_t commas, int16_t width,
                         std::string_view prefix) {
  std::string s = FixedDecimals(value, decimals);
  const size_t digitsStart = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (commas != 0) {
    size_t point = s.find('.');
    if (point == std::string::npos) point = s.size();
    // Works from the point to the left, so an insertion does not move the places still to come:
    // "-1234567.50" becomes "-1234,567.50" and then "-1,234,567.50".
    for (size_t pos = point; pos > digitsStart + 3; pos -= 3) s.insert(pos - 3, 1, ',');
  }
  // Comes after the commas, or the prefix would be counted as digits; "-1.00" with "$" gives
  // "-$1.00".
  if (!prefix.empty()) s.insert(digitsStart, prefix);
  if (width > 0) {
    const size_t w = static_cast<size_t>(width);
    if (s.size() > w) return std::string(w, '\x13');
    s.insert(0, w - s.size(), kBlank);
  }
  return s;
}

int16_t PatternPos(int16_t start, std::string_view text, std::string_view pattern) {
  const std::vector<PatternToken> tokens = PatternTokens(pattern);
  if (text.empty() || tokens.empty()) return 0;
  const size_t first = start < 1 ? 0 : static_cast<size_t>(start) - 1;
  // Must come before the subtraction below, which would wrap round if the pattern were longer than
  // the text.
  if (first >= text.size() || tokens.size() > text.size()) return 0;
  // The cap keeps pos + 1 within int16_t. For "AB12" and "##" the last start is 2, where the match
  // gives 3.
  const size_t lastStart = std::min<size_t>(text.size() - tokens.size(), 32766);
  for (size_t pos = first; pos <= lastStart; ++pos)
    if (PatternMatchesAt(text, pos, tokens)) return static_cast<int16_t>(pos + 1);
  return 0;
}

std::string FileBaseName(std::string_view path, int16_t keepExt) {
  std::string name = Trim(path);
  size_t cut = name.find_last_of(":\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  if (keepExt != -1) {
    // The path is gone by now, so a dot in a directory name does not count: "C:\A.B\READ.ME" gives
    // "READ".
    size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
  }
  return name;
}

std::string LetterSalutation(std::string_view fullName) {
  static constexpr std::string_view kTitles = "MR  MRS MISSMS  DR  PROFLORDLADYMASTSIR DOCT";
  std::string rest = LowerText(Trim(fullName));
  std::string first = FirstWord(rest);
  std::string last = LastWord(rest);
  std::string title = "Mr ";
  if (kTitles.find(formats::Fit(formats::UpperAscii(first), 4)) != std::string_view::npos)
    title = first;
  // The whole first word serves as title, so "professor smith" gives "Professor Smith,";
  // ProperCase trims the blank of the default "Mr ".
  return ProperCase(title) + " " + ProperCase(last) + ",";
}

void SpreadLetters(std::string& text) {
  std::string spread;
  for (char c : text) {
    if (c == kBlank) continue;
    spread += c;
    spread += kBlank;
  }
  // "AB CD" followed by 5 blanks becomes "A B C D" and 3 blanks; a text with too few blanks loses
  // letters at its end, as "ABCD" gives "A B ".
  text = formats::Fit(spread, text.size());
}

void SplitPersonName(std::string_view fullName, std::string& title, std::string& initials,
                     std::string& surname) {
  title.clear();
  initials.clear();
  surname.clear();
  if (fullName.empty()) return;
  std::string n = formats::UpperAscii(Trim(fullName));
  if (n.find(kBlank) == std::string::npos) {
    // A single word is returned as it came, neither trimmed nor upper-cased.
    surname = std::string(fullName);
    return;
  }
  // The title has to go first, since TakeInitials looks for the "&" at the front of what is left.
  TakePersonTitle(n, title);
  TakeInitials(n, title, initials);
  surname = Trim(n);
}

std::string CsvSafeText(std::string_view text) {
  std::string out = Trim(text);
  for (char& c : out) {
    if (c == '"') c = '\'';
    else if (c == ',') c = kBlank;
  }
  return out;
}

std::string CollapseSpaces(std::string& text, int16_t& newLength) {
  text = Trim(text);
  std::string out;
  for (char c : text) {
    // Drops a blank only when the output already ends in one, so the first of a run stays.
    if (c == kBlank && !out.empty() && out.back() == kBlank) continue;
    out += c;
  }
  newLength = static_cast<int16_t>(std::min<size_t>(out.size(), 32767));
  return out;
}

}  // namespace shared
