/*
 * Adds hexadecimal text to a 16-bit value and pads text to an even length.
 */
#include "indexer/text_routines.h"

#include "platform/dos_error.h"

namespace indexer {

void HexToInt(std::string_view hex, int16_t& value) {
  int32_t number = 0;
  for (char c : hex) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    number = number * 16 + digit;
    // Checked after each digit, so number cannot outgrow 32 bits however long the text is.
    if (number > 32767) platform::ThrowDos(platform::kOverflow, "");
  }
  int32_t sum = static_cast<int32_t>(value) + number;
  if (sum > 32767) platform::ThrowDos(platform::kOverflow, "");
  value = static_cast<int16_t>(sum);
}

void PadToEven(std::string& text) {
  if (text.size() % 2 != 0) text += ' ';
}

}  // namespace indexer
