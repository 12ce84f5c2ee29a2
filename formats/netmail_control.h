// What every netmail of the system carries at the head of its text, in
// packets and in stored messages alike: the control lines INTL, TOPT, FMPT,
// MSGID and PID.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/address.h"

namespace formats {

inline constexpr char kControlLineStart = '\x01';

// A serial as the MSGID line writes it: lower-case hexadecimal without
// leading zeros.
std::string MsgIdSerialText(uint32_t serial);

// The control lines at the head of a netmail text, each begun by byte 1 and
// ended by lineEnd: INTL (both addresses without their points, a blank
// before the line end), TOPT and FMPT for a point above 0, MSGID (the origin
// as given and the serial) and PID.
std::string NetmailControlLines(const NodeAddress& destination, const NodeAddress& origin,
                                std::string_view originText, uint32_t serial, std::string_view pid,
                                std::string_view lineEnd);

}  // namespace formats
