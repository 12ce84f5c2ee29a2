// Statistics packets: each bulletin sent to the own sysop as a netmail in a
// type-2 packet that the mailer's tosser finds in the inbound directory.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "statistics/run.h"

namespace statistics {

enum class MailType : int16_t {
  Yesterday = 0,  // yesterday's requesters, "97.pkt"
  Overall = 1,    // requesters overall, "99.pkt"
  Files = 2,      // files served yesterday, "98.pkt"
  Month = 3,      // the month's requesters, "99.pkt"
};

// The MSGID serial: the upper-case hexadecimal texts of the day of the year
// (a year of 365 days), of the two-digit year followed by the two-digit hour,
// and of the two-digit minute followed by the two-digit second, then the
// value of TASK as it stands.
std::string StatsSerial(const platform::DateTime& t, std::string_view taskEnv);

// The subject of a mail type before the own address; the month's mail says
// "Last month's" on the first of a month and "This month's" on every other
// day.  An unknown type gives an empty text.
std::string StatsSubject(MailType type, bool firstOfMonth);

// The packet header, the message header and the control lines (each ended by
// CR alone) of one statistics mail from the own node to the own node.
// ownAddress must hold a valid address that fits 16 bits.
std::string BuildStatsPacket(std::string_view sysopName, std::string_view ownAddress,
                             std::string_view versionText, MailType type, bool firstOfMonth,
                             const platform::DateTime& when, std::string_view serial);

// The message body: each bulletin line with CR LF, two more CR LF after the
// last, every NUL a blank, then the three NUL bytes that end the message and
// the packet.
std::string StatsPacketBody(const std::vector<std::string>& lines);

// The packet file for a type at a time: inbound + DD + HH + MM + suffix.
// When that name is taken, its last two digits become the first of 96, 95,
// ... 00 that gives a free name; error 58 when none is free.
std::string StatsPacketName(const std::string& inboundDir, MailType type,
                            const platform::DateTime& when);

// Writes the bulletin as a statistics mail.  Without an own address nothing
// is written and a "? " line says why.  A mail whose serial equals the
// previous mail's waits for the next second first.  The moment is taken
// from the installation's record of the last serial in the home directory
// (shared/netmail_serial.h); when another program wrote a serial of that
// moment or a later one, the mail carries the record's next serial in the
// lower-case form of the other programs instead, so that no MSGID repeats.
void SendStatsMail(const RunTask& task, const RunPaths& paths, const shared::MailerSettings& mailer,
                   const RunDates& dates, RunLog& log, MailSerial& previous, MailType type,
                   const std::vector<std::string>& lines);

}  // namespace statistics
