/*
 * Checks that CurrentMonthAbbrev replaces its argument with the English three-letter name of the
 * virtual clock's month.
 */
#include "shared/month_abbrev.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/testing.h"

namespace shared {
namespace {

TEST(Monat123, AbbreviationOfTheCurrentMonth) {
  const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  platform::testing::ResetAll();
  for (int m = 1; m <= 12; ++m) {
    platform::testing::SetVirtualClock({1996, m, 15, 0, 12, 0, 0, 0});
    // The filler shows that old text is replaced, not added to.
    std::string month = "xxx";
    CurrentMonthAbbrev(month);
    EXPECT_EQ(month, names[m - 1]);
  }
}

TEST(Monat123, FollowsTheClockAcrossTheMonthEnd) {
  platform::testing::ResetAll();
  platform::testing::SetVirtualClock({1995, 5, 31, 3, 23, 59, 59, 0});
  std::string month;
  CurrentMonthAbbrev(month);
  EXPECT_EQ(month, "May");
  // Sleep advances the virtual clock, carrying it from 23:59:59 on 31 May into June.
  platform::Sleep(2000);
  CurrentMonthAbbrev(month);
  EXPECT_EQ(month, "Jun");
}

}  // namespace
}  // namespace shared
