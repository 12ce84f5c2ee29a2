/*
 * Answers the entry calls without showing a field or waiting for a key; the default text stands in
 * for typed input.
 */
#include "shared/entry.h"

namespace shared {

std::string InputField(int16_t length, int16_t& window, const std::string& deflt,
                       std::string&, int16_t, const std::string&, int16_t, int16_t&) {
  window = 0;
  std::string f = deflt;
  // Pads with blanks or cuts to the length; a negative length counts as zero, since it would
  // convert to a huge size.
  f.resize(length > 0 ? length : 0, ' ');
  return f;
}
void ShowInputField(InputFieldState&, int16_t, int16_t, const std::string&, int16_t) {}
void PickList(int16_t& choice, const std::string&, const std::vector<std::string>&,
              int16_t& attribute, int16_t& mouse) {
  choice = -1;
  if (attribute == 0) attribute = 0x70;
  if (mouse != 0) mouse = 0;
}

}  // namespace shared
