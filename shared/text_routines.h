// Small text routines: name and number texts, DOS file-name checks, patterns.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

// Trimmed, lower-cased, and upper-cased after a start, a blank, "-", "'", ".",
// "(" or a double quote; "Mc" at the start upper-cases the third letter.
std::string ProperCase(std::string_view text);
// -1 when name is a valid DOS 8.3 file name (wildcards allowed), else 0.
int16_t ValidDosFileName(std::string_view name);
// -1 when the 13 or 16 digits of number pass the Luhn check, else 0.
int16_t CardNumberValid(std::string_view number);
// Fixed-point text with `decimals` decimals, never in exponent form.
std::string FixedDecimals(double value, int16_t decimals);
// FixedDecimals with optional thousands commas, a prefix after the sign, and
// right-justification in width (width copies of byte 19 when it does not fit).
std::string FormatNumber(double value, int16_t decimals, int16_t commas, int16_t width,
                         std::string_view prefix);
// First position (1-based) at or after start where text matches pattern
// ("?" any, "#" digit, "!" letter or "@", "\" literal next), 0 when none.
int16_t PatternPos(int16_t start, std::string_view text, std::string_view pattern);
// The file name of path without drive and directories; without its extension
// unless keepExt is -1.
std::string FileBaseName(std::string_view path, int16_t keepExt);
// "Mr Smith," from "john smith", "Dr Smith," from "dr john smith".
std::string LetterSalutation(std::string_view fullName);
// Drops the blanks, puts a blank after every other character, keeps the length.
void SpreadLetters(std::string& text);
// Splits a name into title, initials (each followed by a blank) and surname.
void SplitPersonName(std::string_view fullName, std::string& title, std::string& initials,
                     std::string& surname);
// Trimmed; double quotes become "'", commas blanks.
std::string CsvSafeText(std::string_view text);
// Trims text (written back) and returns it with every run of blanks reduced to
// one; newLength gets the result's length.
std::string CollapseSpaces(std::string& text, int16_t& newLength);

}  // namespace shared
