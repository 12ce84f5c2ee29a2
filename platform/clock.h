// One clock for the whole process.  Unset, it is the host's local time and
// Sleep/Idle really sleep.  With ZOVCLOCK="YYYY-MM-DD hh:mm:ss" a virtual
// clock starts there and moves only when the program waits: Sleep(ms) adds
// ms, Idle() adds one BIOS tick (65536/1193182 s).  Every polling loop calls
// Idle() once per round.  A watchdog ends the process (exit 125) after 10^7
// clock reads without a wait under the virtual clock.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int weekday = 2;  // 0 = Sunday
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

DateTime Now();
std::string DateText();  // "MM-DD-YYYY"
std::string TimeText();  // "hh:mm:ss"
double Timer();          // seconds since midnight in whole BIOS ticks
void Sleep(int milliseconds);
void Idle();
int64_t UnixNow();  // the clock as seconds since 1970 (for file times)

// A periodic timer checked at step boundaries: Due() is true once per
// elapsed interval.  An interval of 0 or less raises error 5.
class IntervalTimer {
 public:
  explicit IntervalTimer(int seconds);
  bool Due();

 private:
  int seconds_;
  double next_;
};

// Kit calendar routines.
// Weekday 0 (Sunday) to 6 of a date from 1980 to 2099; -1 for a date the
// system would reject (day 0, day past the month's end, month outside 1-12).
int DosDayOfWeek(int day, int month, int year);
// Day number of a date (years 1901-2099); consecutive days differ by one.
int32_t JulianDay(int day, int month, int year);
int32_t JulianDaysApart(int32_t a, int32_t b);

}  // namespace platform
