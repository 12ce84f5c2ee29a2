// Type-2 packets: the 58-byte PacketHeader and the packed message header that
// follows it.  Only the layout lives here; the programs fill the values.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/address.h"
#include "formats/field.h"
#include "platform/clock.h"

namespace formats {

struct PacketHeader {
  static constexpr int32_t kSize = 58;

  uint16_t origNode = 0;                    // 0x00
  uint16_t destNode = 0;                    // 0x02
  uint16_t year = 0;                        // 0x04  four digits
  uint16_t month = 0;                       // 0x06  0 to 11
  uint16_t day = 0;                         // 0x08
  uint16_t hour = 0;                        // 0x0A
  uint16_t minute = 0;                      // 0x0C
  uint16_t second = 0;                      // 0x0E
  uint16_t baud = 0;                        // 0x10
  uint16_t packetType = 0;                  // 0x12  2
  uint16_t origNet = 0;                     // 0x14
  uint16_t destNet = 0;                     // 0x16
  uint8_t productCodeLow = 0;               // 0x18
  uint8_t revisionMajor = 0;                // 0x19
  std::array<uint8_t, 8> password{};        // 0x1A
  uint16_t origZone = 0;                    // 0x22
  uint16_t destZone = 0;                    // 0x24
  uint16_t auxNet = 0;                      // 0x26
  std::array<uint8_t, 2> capabilityCopy{};  // 0x28  bytes as stored
  uint8_t productCodeHigh = 0;              // 0x2A
  uint8_t revisionMinor = 0;                // 0x2B
  std::array<uint8_t, 2> capabilityWord{};  // 0x2C  bytes as stored
  uint16_t origZone2 = 0;                   // 0x2E
  uint16_t destZone2 = 0;                   // 0x30
  uint16_t origPoint = 0;                   // 0x32
  uint16_t destPoint = 0;                   // 0x34
  std::array<uint8_t, 4> productData{};     // 0x36

  // A header with the fixed values of this system's packets filled in: baud
  // 0, type 2, product code FFh/00h, revision 0/71h, empty password, auxiliary
  // net 0, capability copy bytes 01h 00h, capability word bytes 00h 01h,
  // product data FFh 00h 71h 00h.  Addresses, date and time stay 0.
  static PacketHeader WithFixedFields();

  static PacketHeader Parse(ByteSpan bytes);
  std::array<uint8_t, kSize> Bytes() const;
};

struct PackedMessageHeader {
  static constexpr int32_t kFixedSize = 34;
  static constexpr size_t kDateWidth = 20;

  uint16_t messageType = 0;             //  0  2
  uint16_t origNode = 0;                //  2
  uint16_t destNode = 0;                //  4
  uint16_t origNet = 0;                 //  6
  uint16_t destNet = 0;                 //  8
  uint16_t attribute = 0;               // 10  0x0181
  uint16_t cost = 0;                    // 12
  std::string dateTime = NulField(20);  // 14  20 raw bytes (19 characters and a NUL)
  std::string toName;                   // 34  NUL-terminated, no length limit
  std::string fromName;                 //     NUL-terminated
  std::string subject;                  //     NUL-terminated

  // Reads the header from the start of `bytes`; a name without its NUL runs
  // to the end.  `consumed` (when given) receives the header's length, that
  // is where the message text begins.
  static PackedMessageHeader Parse(ByteSpan bytes, size_t* consumed = nullptr);
  // The fixed part, the date field (cut or NUL-padded to 20) and the three
  // texts each followed by a NUL.
  std::vector<uint8_t> Bytes() const;
};

// The type-2 limits of the three texts of a packed message header.
inline constexpr size_t kPacketNameLimit = 35;
inline constexpr size_t kPacketSubjectLimit = 71;

// The 20 bytes of the message date field: "DD Mon YY  hh:mm:ss" and a NUL.
std::string PacketDateField(const platform::DateTime& t, std::string_view monthAbbrev);

// The packet header and the packed message header of one netmail from
// `orig` to `dest` written at `when`: the header's fixed fields
// (WithFixedFields), both addresses with their points, the date and time,
// message type 2, attribute 0181h (private, kill-sent, local), cost 0, the
// date field and the three texts cut to the type-2 limits, each followed by a
// NUL.  The callers check that the address parts fit 16 bits.
std::string NetmailPacketHead(const NodeAddress& orig, const NodeAddress& dest,
                              const platform::DateTime& when, std::string_view dateField,
                              std::string_view toName, std::string_view fromName,
                              std::string_view subject);

}  // namespace formats
