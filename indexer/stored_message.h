// The writer of the index builder's netmails: one StoredMessage, a numbered
// .msg file in the mailer's netmail directory, followed by the rescan files
// that ask the mailer to look at its netmail again.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/address.h"
#include "indexer/run.h"
#include "platform/clock.h"

namespace indexer {

// One netmail as the offline service hands it over.
struct Netmail {
  std::string toName;
  std::string fromName;
  std::string toAddress;  // an empty text or one without ":" or "/" is 0:0/0
  std::string fromAddress;
  std::string subject;
  uint8_t attributeLow = 0;
  uint8_t attributeHigh = 0;
  std::string text;
  // The last message number is kept for the sysop's summary, so that it
  // goes out even when the notices used up every other number.
  bool mayTakeLastNumber = false;
};

// The numbers a message file may take.  1.msg is never written: a Linux
// tosser keeps its high-water mark there and never exports it.
inline constexpr int kFirstMessageNumber = 2;
inline constexpr int kLastMessageNumber = 10100;
inline constexpr int kMessageNumberBlock = 100;

// The number of the next message among the existing ones: the first free
// hundred (100, 200, ... 10000; 10100 when all of them are taken), then
// downwards from there to the number right above the highest taken one of
// that hundred (never below kFirstMessageNumber).  0 when the first number
// looked at is taken.
int ChooseMessageNumber(const std::set<int>& existing);

// The numbers of the messages in a directory listing ("57.MSG" is 57; names
// that are no plain decimal number are left out).
std::set<int> MessageNumbers(const std::vector<std::string>& names);

// Whether an address text fits the unsigned 16-bit words of the header.
bool FitsMessageHeader(const formats::NodeAddress& address);

// The bytes of the message file: the 190-byte header, the control lines
// (each ended by CR), the text, a NUL, CR LF.  Both addresses as given
// (already normalised).
std::string StoredMessageBytes(const Netmail& mail, const platform::DateTime& now,
                               std::string_view monthAbbrev, uint32_t serial, std::string_view pid);

// Writes the netmail into the netmail directory under a number of its own
// (an existing message is never written over; when another writer takes
// the number first, the next free one is taken), then creates FrontDoor's
// two rescan files in the semaphore directory.  The addresses are
// normalised in place and the text is emptied.  A message that cannot be
// written (no free number, an address too large for the header) gets a
// "? " log line; the answer is whether the message was written.  The MSGID
// serial is taken from the installation's record in the home directory
// (shared/netmail_serial.h).  File errors go to the caller as DosError.
bool WriteNetmail(const RunPaths& paths, const shared::MailerSettings& mailer,
                  const RunDates& dates, OfflineState& offline, RunLog& log, Netmail& mail);

}  // namespace indexer
