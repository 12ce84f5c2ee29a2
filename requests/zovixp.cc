/*
 * Builds the opening of a netmail packet: the head with both addresses, followed by the control
 * lines that start with byte 1. Both addresses are normalised and range-checked before anything is
 * put together, and the message text is left to the caller.
 */
#include "requests/zovixp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/address.h"
#include "formats/packet.h"
#include "platform/dos_error.h"
#include "shared/monat123.h"

namespace requests {

std::string MsgIdSerial(const platform::DateTime& t) {
  // On 1 February 1995 at 01:00:00 the parts are 5, 032 and 3600, read as the decimal number
  // 50323600 and returned as "2ffe090". The day is padded to three digits so that it cannot run
  // into the seconds.
  int dayOfYear = shared::DaysBeforeMonth(t.month) + t.day;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%d%03d%d", t.year % 10, dayOfYear,
                t.hour * 3600 + t.minute * 60 + t.second);
  unsigned long long value = std::strtoull(digits, nullptr, 10);
  char hex[24];
  std::snprintf(hex, sizeof hex, "%llx", value & 0xFFFFFFFFull);
  return hex;
}

std::string PacketAddress(std::string_view address) {
  return formats::NormalizedAddressText(address);
}

std::string BuildNetmailPacket(std::string_view fromName, std::string_view toName,
                               std::string& destination, std::string& origin,
                               std::string_view pidText, std::string_view lineEnd,
                               std::string_view monthAbbrev) {
  // Written back to the caller's strings; the subject and the MSGID line below use the normalised
  // origin too.
  destination = PacketAddress(destination);
  origin = PacketAddress(origin);
  formats::NodeAddress dest = formats::NodeAddress::Parse(destination);
  formats::NodeAddress orig = formats::NodeAddress::Parse(origin);
  if (!dest.FitsSigned16()) throw platform::DosError(platform::kOverflow, destination);
  if (!orig.FitsSigned16()) throw platform::DosError(platform::kOverflow, origin);
  // Read once, so that the packet head, its date field and the MSGID serial agree on the time.
  platform::DateTime now = platform::Now();
  std::string subject = "Your request-result " + origin + " :";
  std::string out = formats::NetmailPacketHead(orig, dest, now, formats::PacketDateField(now, monthAbbrev),
                                               toName, fromName, subject);

  std::string le(lineEnd);
  out += "\x01INTL " + dest.TextWithoutPoint() + " " + orig.TextWithoutPoint() + " " + le;
  // INTL carries the addresses without their points, so a point other than zero needs a line of
  // its own.
  if (dest.point > 0) out += "\x01TOPT " + std::to_string(dest.point) + le;
  // The literal is split because F is a hex digit and would otherwise be read as part of the \x01
  // escape.
  if (orig.point > 0) out += "\x01" "FMPT " + std::to_string(orig.point) + le;
  out += "\x01MSGID: " + origin + " " + MsgIdSerial(now) + le;
  out += "\x01PID: " + std::string(pidText) + le;
  return out;
}

}  // namespace requests
