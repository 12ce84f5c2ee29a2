// A stored netmail message (n.MSG in the mailer's netmail directory): a
// 190-byte header followed by the message text.
//
// Name, subject and date members hold the field's raw bytes; Bytes() pads
// shorter texts with NULs and cuts longer ones.  `text` is everything after
// the header as stored (control lines, body, the NUL and whatever follows).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/field.h"

namespace formats {

struct StoredMessage {
  static constexpr int32_t kHeaderSize = 190;
  static constexpr size_t kNameWidth = 36;
  static constexpr size_t kSubjectWidth = 72;
  // Attribute bits of the 16-bit attribute word.
  static constexpr uint16_t kPrivate = 0x0001;
  static constexpr uint16_t kCrash = 0x0002;
  static constexpr uint16_t kFileAttached = 0x0010;
  static constexpr uint16_t kKillSent = 0x0080;
  static constexpr uint16_t kLocal = 0x0100;
  static constexpr uint16_t kHold = 0x0200;

  std::string fromName = NulField(kNameWidth);    //   0  36
  std::string toName = NulField(kNameWidth);      //  36  36
  std::string subject = NulField(kSubjectWidth);  //  72  72
  std::string dateTime = NulField(20);            // 144  20
  uint16_t timesRead = 0;                         // 164
  uint16_t destNode = 0;                          // 166
  uint16_t origNode = 0;                          // 168
  uint16_t cost = 0;                              // 170
  uint16_t origNet = 0;                           // 172
  uint16_t destNet = 0;                           // 174
  uint16_t destZone = 0;                          // 176
  uint16_t origZone = 0;                          // 178
  uint16_t destPoint = 0;                         // 180
  uint16_t origPoint = 0;                         // 182
  uint16_t replyTo = 0;                           // 184
  uint8_t attributeLow = 0;                       // 186
  uint8_t attributeHigh = 0;                      // 187
  uint16_t nextReply = 0;                         // 188
  std::string text;                               // 190 ...

  // A file shorter than the header reads as zeros beyond its end, with an
  // empty text.
  static StoredMessage Parse(ByteSpan bytes);
  // The header followed by `text`.
  std::vector<uint8_t> Bytes() const;

  uint16_t Attribute() const { return static_cast<uint16_t>(attributeLow | (attributeHigh << 8)); }
  // The texts up to their first NUL.
  std::string FromName() const;
  std::string ToName() const;
  std::string Subject() const;
};

}  // namespace formats
