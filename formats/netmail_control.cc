/*
 * Builds the head of a netmail text as one string in a fixed order, the address lines before MSGID
 * and PID.
 */
#include "formats/netmail_control.h"

#include <cstdio>

namespace formats {

std::string MsgIdSerialText(uint32_t serial) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", serial);
  return hex;
}

std::string NetmailControlLines(const NodeAddress& destination, const NodeAddress& origin,
                                std::string_view originText, uint32_t serial, std::string_view pid,
                                std::string_view lineEnd) {
  // A one-byte string rather than a char, so that joining it to a literal makes text and not
  // pointer arithmetic.
  const std::string start(1, kControlLineStart);
  const std::string end(lineEnd);
  std::string lines = start + "INTL " + destination.TextWithoutPoint() + " " +
                      origin.TextWithoutPoint() + " " + end;
  // INTL leaves points out, so for a destination 2:5/6.7 the 7 travels only here.
  if (destination.point > 0) lines += start + "TOPT " + std::to_string(destination.point) + end;
  if (origin.point > 0) lines += start + "FMPT " + std::to_string(origin.point) + end;
  lines += start + "MSGID: " + std::string(originText) + " " + MsgIdSerialText(serial) + end;
  lines += start + "PID: " + std::string(pid) + end;
  return lines;
}

}  // namespace formats
