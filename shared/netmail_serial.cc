/*
 * Joins date and time digits as text, then reads them as one number.
 */
#include "shared/netmail_serial.h"

#include <cstdio>
#include <cstdlib>

#include "shared/month_abbrev.h"

namespace shared {
namespace {

constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

}  // namespace

uint32_t MsgIdSerial(const platform::DateTime& t) {
  int dayOfYear = DaysBeforeMonth(t.month) + t.day;
  char digits[32];
  // 1 March 2024, 01:00:00 gives 4, 060 and 3600, so 40603600; the seconds are not padded.
  std::snprintf(digits, sizeof digits, "%d%03d%d", t.year % 10, dayOfYear,
                t.hour * kSecondsPerHour + t.minute * kSecondsPerMinute + t.second);
  return static_cast<uint32_t>(std::strtoull(digits, nullptr, 10));
}

}  // namespace shared
