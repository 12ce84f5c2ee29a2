// Module MONAT123: the three-letter abbreviation of the current month.
#pragma once
#include <string>

namespace shared {

// Sets month to "Jan" ... "Dec" for the month of the system date.
void CurrentMonthAbbrev(std::string& month);

}  // namespace shared
