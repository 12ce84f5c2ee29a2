/*
 * Empties the caller's string in place, whatever the number or file name.
 */
#include "shared/fehler.h"

namespace shared {

void FormatErrorLine(int16_t errorNumber, std::string& message, std::string_view fileName) {
  message.clear();
}

}  // namespace shared
