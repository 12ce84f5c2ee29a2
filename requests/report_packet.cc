/*
 * Builds the opening of a netmail packet as one string. Both addresses are normalised in the
 * caller's own strings, parsed and range-checked, and then the packet head and the control lines
 * are joined. The message body and its closing NUL bytes are appended by the caller later.
 */
#include "requests/report_packet.h"

#include <algorithm>
#include <vector>

#include "formats/address.h"
#include "formats/netmail_control.h"
#include "formats/packet.h"
#include "platform/dos_error.h"
#include "shared/netmail_serial.h"

namespace requests {

std::string PacketAddress(std::string_view address) {
  return formats::NormalizedAddressText(address);
}

std::string BuildNetmailPacket(std::string_view fromName, std::string_view toName,
                               std::string& destination, std::string& origin,
                               std::string_view pidText, std::string_view lineEnd,
                               std::string_view monthAbbrev,
                               std::optional<std::string_view> serialRecordDir) {
  destination = PacketAddress(destination);
  origin = PacketAddress(origin);
  formats::NodeAddress dest = formats::NodeAddress::Parse(destination);
  formats::NodeAddress orig = formats::NodeAddress::Parse(origin);
  // The range checks come before the serial is taken, so an address that is refused uses up no
  // number from the installation's record.
  if (!dest.FitsSigned16()) throw platform::DosError(platform::kOverflow, destination);
  if (!orig.FitsSigned16()) throw platform::DosError(platform::kOverflow, origin);
  platform::DateTime now = platform::Now();
  std::string subject = "Your request-result " + origin + " :";
  std::string out = formats::NetmailPacketHead(
      orig, dest, now, formats::PacketDateField(now, monthAbbrev), toName, fromName, subject);

  uint32_t serial = shared::MsgIdSerial(now);
  if (serialRecordDir) {
    // Starts at zero for each packet, so nothing is carried over from an earlier call.
    uint32_t runLast = 0;
    serial = shared::TakeMsgIdSerial(*serialRecordDir, now, runLast).serial;
  }
  out += formats::NetmailControlLines(dest, orig, origin, serial, pidText, lineEnd);
  return out;
}

}  // namespace requests
