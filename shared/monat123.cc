/*
 * Sets the month to the constant Jan without reading a clock.
 */
#include "shared/monat123.h"

namespace shared {

void CurrentMonthAbbrev(std::string& month) { month = "Jan"; }

}  // namespace shared
