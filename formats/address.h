// Node address texts: "zone:net/node", with ".point" only when the point is
// above 0.  An empty text or one without ":" or "/" counts as "0:0/0".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

struct NodeAddress {
  // Values as read from the text; the callers check the 16-bit ranges their
  // layouts need (signed for zone/net/node, the destination point of a
  // stored message may reach 65535).
  int32_t zone = 0;
  int32_t net = 0;
  int32_t node = 0;
  int32_t point = 0;

  // Splits an address text.  Each part is the decimal value of its text as
  // BASIC's VAL reads it (leading blanks skipped, an optional sign, digits up
  // to the first other character; no digits counts as 0); a missing point
  // is 0.  A text that is not a valid address text (AddressTextValid) gives
  // 0:0/0.
  static NodeAddress Parse(std::string_view text);

  // "zone:net/node", plus "." and the point when the point is above 0.
  std::string Text() const;
  // "zone:net/node" without the point.
  std::string TextWithoutPoint() const;

  // True when every part fits a signed 16-bit value (0 to 32767 for a part
  // that the layouts keep in a signed word, negative values included).
  bool FitsSigned16() const;

  friend bool operator==(const NodeAddress&, const NodeAddress&) = default;
};

// Not empty and holding both ":" and "/".
bool AddressTextValid(std::string_view text);
// The text itself when valid, else "0:0/0".
std::string NormalizedAddressText(std::string_view text);
// BASIC's VAL over a text: leading blanks and TABs skipped, optional sign,
// decimal digits; saturates at the 32-bit range.
int32_t DecimalValue(std::string_view text);

}  // namespace formats
