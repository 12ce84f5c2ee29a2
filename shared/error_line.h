// The text of an error line for the log.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

// Builds "? " + the current time (hh:mm:ss) + the text for the error number,
// with the file name inserted where that text names a file.  Whatever the
// message held before is discarded; no line end is added.
void FormatErrorLine(int16_t errorNumber, std::string& message, std::string_view fileName);

// The words of the error line for the number without time, blanks or file
// ("disk full", "does not exist", "undefined error").
std::string ErrorName(int16_t errorNumber);

}  // namespace shared
