// Text routines the index builder carries without calling them: a
// hexadecimal number added to a value, and the padding of a text to an even
// length.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace indexer {

// Adds the value of hexadecimal text (0-9, A-F, other characters 0) to value;
// a sum above 32767 is error 6.
void HexToInt(std::string_view hex, int16_t& value);

// Appends a blank when the length of text is odd.
void PadToEven(std::string& text);

}  // namespace indexer
