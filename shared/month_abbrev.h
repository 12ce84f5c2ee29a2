// The three-letter abbreviation of the current month.
#pragma once
#include <string>

namespace shared {

// Sets month to "Jan" ... "Dec" for the month of the system date.
void CurrentMonthAbbrev(std::string& month);

// The days of a year of 365 days before the first of a month (1 to 12): 0,
// 31, 59, ... 334; a month outside 1-12 counts as January.
int DaysBeforeMonth(int month);

}  // namespace shared
