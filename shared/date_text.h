// The long English date and two routines for dates typed in
// or stored as text.
#pragma once
#include <cstdint>
#include <string>

namespace shared {

// "Sunday, 1st January 1995", or "" for a date outside 1980-2099 or one the
// system rejects.  A year below 100 gets 1900 added (written back).
std::string LongDateText(int16_t day, int16_t month, int16_t& year);

// Edits an 8-character date field (DD/MM/YY) at the cursor and returns it,
// 8 blanks for no date.  exitCode tells the key that ended the edit: 0 Enter,
// 1 Esc, 2 F2, 3 Up/Shift+Tab, 4 Down/Tab, 5 PgUp, 6 PgDn.
std::string InputDate(const std::string& deflt, int16_t helpContext, const std::string& helpTopic,
                      int16_t& exitCode);

// Days between two DD?MM?YYYY texts, never negative.
int32_t DaysBetweenDates(const std::string& date1, const std::string& date2);

}  // namespace shared
