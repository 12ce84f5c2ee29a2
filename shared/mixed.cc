/*
 * Answers calls with fixed results or with the caller's own text. The functions keep no state and
 * do not call one another, so they can be called in any order.
 */
#include "shared/mixed.h"

namespace shared {

std::string ProperCase(std::string_view text) { return std::string(text); }
int16_t ValidDosFileName(std::string_view name) { return 0; }
int16_t CardNumberValid(std::string_view number) { return 0; }
std::string FixedDecimals(double value, int16_t decimals) { return {}; }
std::string FormatNumber(double value, int16_t decimals, int16_t commas, int16_t width,
                         std::string_view prefix) {
  return {};
}
int16_t PatternPos(int16_t start, std::string_view text, std::string_view pattern) { return 0; }
std::string FileBaseName(std::string_view path, int16_t keepExt) { return {}; }
std::string LetterSalutation(std::string_view fullName) { return {}; }
void SpreadLetters(std::string& text) {}
void SplitPersonName(std::string_view fullName, std::string& title, std::string& initials,
                     std::string& surname) {
  // All three outputs are emptied, so nothing from an earlier call stays in them.
  title.clear();
  initials.clear();
  surname.clear();
}
std::string CsvSafeText(std::string_view text) { return std::string(text); }
std::string CollapseSpaces(std::string& text, int16_t& newLength) {
  // The length counts bytes and fits the 16-bit result up to 32,767; the text itself is left
  // unchanged.
  newLength = static_cast<int16_t>(text.size());
  return text;
}
void WaitPrinterReady(int16_t port, int16_t& ready) { ready = 0; }
std::string DosVersionText() { return "6.22"; }
// The three output strings keep whatever the caller had in them.
void DiskMediaInfo(int16_t write, std::string_view drive, std::string& label,
                   std::string& serial, std::string& fsType) {}
void ResetMediaIdBlock() {}
// -1 lies outside the byte range 0 to 255, so it cannot be confused with a byte value.
int16_t GetIcaByte(int16_t index) { return -1; }
void SetIcaByte(int16_t index, int16_t value) {}

}  // namespace shared
