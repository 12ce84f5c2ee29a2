// A moment of the clock for tests of dates and serials.
#pragma once
#include "platform/clock.h"

namespace testsupport {

inline platform::DateTime DateTimeAt(int year, int month, int day, int hour = 0, int minute = 0,
                                     int second = 0) {
  platform::DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

}  // namespace testsupport
