// The serial of a netmail's MSGID line.
#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace shared {

// The MSGID serial of a moment: the number written by the last digit of the
// year, the day of the year in three digits (a year of 365 days: 1 March is
// day 060 in every year) and the seconds since midnight, taken exactly.
uint32_t MsgIdSerial(const platform::DateTime& t);

}  // namespace shared
