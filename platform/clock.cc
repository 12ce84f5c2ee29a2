/*
 * Turns one count of seconds, taken from the host or from a virtual clock, into every date and
 * time reading. Readings go through NowSeconds, which runs Init so that the configured start is
 * looked up on the first use, and FromSeconds then splits the count into local calendar fields.
 * Sleep and Idle share ClockState with it: they move the virtual count and clear the tally of
 * reads that the watchdog checks. The weekday and Julian day routines are plain arithmetic on
 * their arguments and touch no clock.
 */
#include "platform/clock.h"

#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/internal.h"
#include "platform/screen.h"
#include "platform/testing.h"

namespace platform {
namespace {

constexpr double kTick = 65536.0 / 1193182.0;  // one BIOS timer tick in seconds
constexpr long kWatchdogReads = 10000000;

struct ClockState {
  bool initialised = false;
  bool virtualMode = false;
  double virtualNow = 0;  // seconds since 1970 (UTC epoch, shown in local time)
  // Counted in virtual mode only, where a polling loop that never waits would see the same time
  // forever.
  long readsWithoutWait = 0;
};

ClockState& St() {
  static ClockState s;
  return s;
}

// Needs at least the three date fields; missing time fields stay 0, so "1995-03-01" means
// midnight. The text is read as local time, and mktime carries out-of-range fields over: month 13
// becomes January of the next year.
bool ParseClockText(const std::string& text, double& out) {
  std::tm tm{};
  int y, mo, d, h = 0, mi = 0, s = 0;
  int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  if (n < 3) return false;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  out = static_cast<double>(t);
  return true;
}

void Init() {
  ClockState& s = St();
  if (s.initialised) return;
  s.initialised = true;
  const Config& c = Cfg();
  if (c.clockStart) {
    double t;
    // Text that cannot be parsed leaves virtualMode false, so the host clock is used.
    if (ParseClockText(*c.clockStart, t)) {
      s.virtualMode = true;
      s.virtualNow = t;
    }
  }
}

double NowSeconds() {
  Init();
  ClockState& s = St();
  if (s.virtualMode) {
    if (++s.readsWithoutWait > kWatchdogReads) {
      std::fprintf(stderr, "virtual clock: %ld clock reads without a wait; ending\n",
                   kWatchdogReads);
      std::fflush(stderr);
      // _Exit runs no exit handlers or static destructors, hence the explicit flush before it.
      std::_Exit(125);
    }
    return s.virtualNow;
  }
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

DateTime FromSeconds(double secs) {
  std::time_t t = static_cast<std::time_t>(std::floor(secs));
  std::tm tm{};
  localtime_r(&t, &tm);
  DateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.weekday = tm.tm_wday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.hundredths = static_cast<int>((secs - std::floor(secs)) * 100);
  return d;
}

// Clearing initialised as well makes the next use of the clock consult the configuration again.
internal::ResetRegistrar reset([] { St() = ClockState{}; });

// days from civil (proleptic Gregorian), 1970-01-01 = 0
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day at its end. For 1970-01-01, y becomes
  // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool ValidDate(int day, int month, int year) {
  if (month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int dim = kDays[month - 1];
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && leap) dim = 29;
  return day <= dim;
}

}  // namespace

DateTime Now() { return FromSeconds(NowSeconds()); }

std::string DateText() {
  DateTime d = Now();
  // Room for any int in each field, so the compiler can prove nothing is cut.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month, d.day, d.year);
  return buf;
}

std::string TimeText() {
  DateTime d = Now();
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.hour, d.minute, d.second);
  return buf;
}

double Timer() {
  double secs = NowSeconds();
  DateTime d = FromSeconds(secs);
  double sinceMidnight = d.hour * 3600.0 + d.minute * 60.0 + d.second + (secs - std::floor(secs));
  // Rounds down to a whole tick: one second past midnight is 18.2 ticks, so the result is 18
  // ticks, about 0.9887.
  return std::floor(sinceMidnight / kTick) * kTick;
}

int64_t UnixNow() { return static_cast<int64_t>(std::floor(NowSeconds())); }

void Sleep(int milliseconds) {
  Flush();  // what the program showed before waiting is on the terminal meanwhile
  Init();
  ClockState& s = St();
  // Cleared before the early return, so even Sleep(0) counts as a wait for the watchdog.
  s.readsWithoutWait = 0;
  if (milliseconds <= 0) return;
  if (s.virtualMode) {
    s.virtualNow += milliseconds / 1000.0;
  } else {
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
  }
}

void Idle() {
  Flush();
  Init();
  ClockState& s = St();
  s.readsWithoutWait = 0;
  if (s.virtualMode) {
    s.virtualNow += kTick;
  } else {
    usleep(static_cast<useconds_t>(kTick * 1e6));
  }
}

IntervalTimer::IntervalTimer(int seconds) : seconds_(seconds), next_(0) {
  if (seconds <= 0) ThrowDos(kIllegalFunctionCall, "");
  next_ = NowSeconds() + seconds;
}

// Several missed intervals give a single true, and the schedule keeps its phase: with 10 seconds,
// next_ at 100 and now at 125, next_ moves to 130.
bool IntervalTimer::Due() {
  double now = NowSeconds();
  if (now < next_) return false;
  while (next_ <= now) next_ += seconds_;
  return true;
}

int DosDayOfWeek(int day, int month, int year) {
  if (year < 1980 || year > 2099 || !ValidDate(day, month, year)) return -1;
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // 1970-01-01 was a Thursday (4)
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

int32_t JulianDay(int day, int month, int year) {
  return static_cast<int32_t>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + 2440588);
}

int32_t JulianDaysApart(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

namespace testing {

void SetVirtualClock(const DateTime& start) {
  std::tm tm{};
  tm.tm_year = start.year - 1900;
  tm.tm_mon = start.month - 1;
  tm.tm_mday = start.day;
  tm.tm_hour = start.hour;
  tm.tm_min = start.minute;
  tm.tm_sec = start.second;
  tm.tm_isdst = -1;
  ClockState& s = St();
  // Keeps Init from replacing this start with the configured one.
  s.initialised = true;
  s.virtualMode = true;
  s.virtualNow = static_cast<double>(std::mktime(&tm)) + start.hundredths / 100.0;
  s.readsWithoutWait = 0;
}

void AdvanceClock(int milliseconds) {
  Init();
  St().virtualNow += milliseconds / 1000.0;
}

}  // namespace testing
}  // namespace platform
