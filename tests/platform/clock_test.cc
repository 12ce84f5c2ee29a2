/*
 * Checks the clock, idle, interval timer and calendar functions against a virtual clock, so that
 * no test waits in real time. The tests that read the clock first reset the layer and set a fixed
 * start; from then on Sleep and Idle move the time forward.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/testing.h"

namespace platform {
namespace {

TEST(Clock, VirtualClockMovesOnlyWhenWaiting) {
  testing::ResetAll();
  testing::SetVirtualClock({1995, 5, 20, 0, 23, 59, 55, 0});
  EXPECT_EQ(DateText(), "05-20-1995");
  EXPECT_EQ(TimeText(), "23:59:55");
  EXPECT_EQ(TimeText(), "23:59:55");
  Sleep(6000);
  EXPECT_EQ(DateText(), "05-21-1995");
  EXPECT_EQ(TimeText(), "00:00:01");
}

TEST(Clock, IdleAdvancesOneTick) {
  testing::ResetAll();
  testing::SetVirtualClock({2000, 1, 1, 0, 10, 0, 0, 0});
  double before = Timer();
  // A tick is about 1/18.2 second, so 182 of them make 10 seconds; the tolerance is a little over
  // one tick.
  for (int i = 0; i < 182; ++i) Idle();
  EXPECT_NEAR(Timer() - before, 10.0, 0.06);
}

TEST(Clock, IntervalTimer) {
  testing::ResetAll();
  testing::SetVirtualClock({2000, 1, 1, 0, 10, 0, 0, 0});
  EXPECT_THROW(IntervalTimer(0), DosError);
  IntervalTimer t(30);
  EXPECT_FALSE(t.Due());
  Sleep(29000);
  EXPECT_FALSE(t.Due());
  Sleep(1000);
  EXPECT_TRUE(t.Due());
  // A true answer is used up: asking again at the same moment gives false.
  EXPECT_FALSE(t.Due());
}

TEST(Clock, Calendar) {
  struct Case {
    int d, m, y, weekday;
  } cases[] = {
      {1, 1, 1995, 0},   {22, 2, 1996, 4}, {31, 12, 2099, 4}, {1, 1, 2100, -1},  {31, 12, 1979, -1},
      {30, 2, 1996, -1}, {29, 2, 1996, 4}, {0, 1, 1990, -1},  {1, 13, 1990, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DosDayOfWeek(c.d, c.m, c.y), c.weekday) << c.d << "." << c.m << "." << c.y;
  EXPECT_EQ(JulianDay(2, 3, 1996) - JulianDay(1, 3, 1996), 1);
  // 1996 is a leap year, so 29 February lies between these two dates.
  EXPECT_EQ(JulianDay(1, 3, 1996) - JulianDay(28, 2, 1996), 2);
  EXPECT_EQ(JulianDaysApart(JulianDay(1, 1, 1990), JulianDay(1, 1, 1991)), 365);
}

}  // namespace
}  // namespace platform
