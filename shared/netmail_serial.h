// The serial of a netmail's MSGID line, and the record of the last serial
// that any program of the installation wrote, so that serials never repeat
// across runs, programs and tasks.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace shared {

// The MSGID serial of a moment: the number written by the last digit of the
// year, the day of the year in three digits (a year of 365 days: 1 March is
// day 060 in every year) and the seconds since midnight, taken exactly.
uint32_t MsgIdSerial(const platform::DateTime& t);

// The record in the home directory: the last serial written, as the
// lower-case hexadecimal text of the MSGID line, then CR LF.
inline constexpr std::string_view kSerialRecordName = "MSGID.ZOV";

// How far below the last serial a moment's serial may lie and still be
// taken for the same stretch of time (a clock set back, or serials written
// faster than one a second): one day's seconds.  A moment's serial further
// below means the scale itself began again (the first hours of a day have
// shorter serials, a new decade a smaller first digit).
inline constexpr uint32_t kSerialRunAhead = 86400;

// The serial of a message written at a moment whose own serial is `moment`,
// after `last` was written: the moment's serial when it lies above `last`
// or when the scale began again; otherwise `last` + 1.
uint32_t SerialAfter(uint32_t moment, uint32_t last);

// The last serial of a record's text (hexadecimal digits up to the first
// other character); 0 for a record without digits.
uint32_t ParseSerialRecord(std::string_view text);

// What taking a serial did: the serial, and the error (a DOS error number,
// 0 when none) that kept the record from being read or written, with the
// file it names.  A serial is given in either case.
struct SerialTaken {
  uint32_t serial = 0;
  int16_t error = 0;
  std::string file;
};

// Takes the serial of a message written at `now` from the record in the
// home directory (which ends in "\"; empty: the current directory): the
// record is locked against the other programs from the read to the
// write-back.  `runLast` is the serial this run took last (0 before the
// first); it stands in for the record when that cannot be used, and is set
// to the serial taken.
SerialTaken TakeMsgIdSerial(std::string_view homeDir, const platform::DateTime& now,
                            uint32_t& runLast);

}  // namespace shared
