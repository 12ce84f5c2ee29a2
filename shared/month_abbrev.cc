/*
 * Looks up month names and day counts in twelve-entry tables, indexed by month minus one.
 */
#include "shared/month_abbrev.h"

#include <cstdlib>

#include "platform/clock.h"

namespace shared {

void CurrentMonthAbbrev(std::string& month) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int m = std::atoi(platform::DateText().substr(0, 2).c_str());
  // Text without a leading number gives m = 0, which yields an empty string.
  month = m >= 1 && m <= 12 ? kMonths[m - 1] : "";
}

int DaysBeforeMonth(int month) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return month >= 1 && month <= 12 ? kDaysBefore[month - 1] : 0;
}

}  // namespace shared
