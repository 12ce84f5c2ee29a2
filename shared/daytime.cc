/*
 * Answers the three date calls with fixed values, reading neither clock nor keyboard: no text, a
 * blank field and zero days.
 */
#include "shared/daytime.h"

namespace shared {

std::string LongDateText(int16_t, int16_t, int16_t&) { return {}; }
std::string InputDate(const std::string&, int16_t, const std::string&, int16_t& exitCode) {
  exitCode = 0;
  return std::string(8, ' ');
}
int32_t DaysBetweenDates(const std::string&, const std::string&) { return 0; }

}  // namespace shared
