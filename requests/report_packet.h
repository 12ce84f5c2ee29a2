// The type-2 packet of a netmail report.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "formats/packet.h"
#include "platform/clock.h"

namespace requests {

// An address text as a packet takes it: empty or without ":" or "/" becomes
// "0:0/0".
std::string PacketAddress(std::string_view address);

// Builds the packet header, the packed message header and the control lines
// (INTL, TOPT, FMPT, MSGID, PID), each control line ended by `lineEnd`.
// Both addresses are normalised (written back).  The subject is
// "Your request-result " + origin + " :".  An address part that does not
// fit a signed 16-bit number raises error 6.  The names are cut to the 35
// characters and the subject to the 71 characters that a type-2 packet
// allows.  With `serialRecordDir` (the home directory) the MSGID serial is
// taken from the installation's record there, so that it repeats none that
// a program of the installation wrote; without it it is the moment's.
std::string BuildNetmailPacket(std::string_view fromName, std::string_view toName,
                               std::string& destination, std::string& origin,
                               std::string_view pidText, std::string_view lineEnd,
                               std::string_view monthAbbrev,
                               std::optional<std::string_view> serialRecordDir = std::nullopt);

}  // namespace requests
