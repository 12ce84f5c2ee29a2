/*
 * Turns packet headers and packed message headers into bytes and back, and assembles the opening
 * of a netmail packet. Each header has one field table that both its reader and its writer walk.
 * NetmailPacketHead starts from the fixed values, fills in addresses and time, and appends the
 * fixed message part and then the three texts. The message text belongs directly behind its
 * result.
 */
#include "formats/packet.h"

#include <algorithm>

#include "formats/layout.h"
#include "formats/text_rules.h"

namespace formats {
namespace {

// One table for both directions, with R const when writing. Array members need no width, since
// their type carries it; the last one starts at 0x36 (54) and its 4 bytes end the header at 58.
template <class R, class V>
void HeaderFields(R& r, V& f) {
  f(0x00, r.origNode);
  f(0x02, r.destNode);
  f(0x04, r.year);
  f(0x06, r.month);
  f(0x08, r.day);
  f(0x0A, r.hour);
  f(0x0C, r.minute);
  f(0x0E, r.second);
  f(0x10, r.baud);
  f(0x12, r.packetType);
  f(0x14, r.origNet);
  f(0x16, r.destNet);
  f(0x18, r.productCodeLow);
  f(0x19, r.revisionMajor);
  f(0x1A, r.password);
  f(0x22, r.origZone);
  f(0x24, r.destZone);
  f(0x26, r.auxNet);
  f(0x28, r.capabilityCopy);
  f(0x2A, r.productCodeHigh);
  f(0x2B, r.revisionMinor);
  f(0x2C, r.capabilityWord);
  f(0x2E, r.origZone2);
  f(0x30, r.destZone2);
  f(0x32, r.origPoint);
  f(0x34, r.destPoint);
  f(0x36, r.productData);
}

template <class R, class V>
void MessageFields(R& r, V& f) {
  f(0, r.messageType);
  f(2, r.origNode);
  f(4, r.destNode);
  f(6, r.origNet);
  f(8, r.destNet);
  f(10, r.attribute);
  f(12, r.cost);
  f(14, r.dateTime, PackedMessageHeader::kDateWidth);
}

}  // namespace

PacketHeader PacketHeader::WithFixedFields() {
  PacketHeader h;
  h.baud = 0;
  h.packetType = 2;
  h.productCodeLow = 0xFF;
  h.revisionMajor = 0;
  h.auxNet = 0;
  // Kept as byte arrays so that no byte-order conversion touches them: the copy holds the two
  // bytes of the capability word in swapped order.
  h.capabilityCopy = {0x01, 0x00};
  h.productCodeHigh = 0;
  h.revisionMinor = 0x71;
  h.capabilityWord = {0x00, 0x01};
  h.productData = {0xFF, 0x00, 0x71, 0x00};
  return h;
}

PacketHeader PacketHeader::Parse(ByteSpan bytes) {
  PacketHeader h;
  layout::Reader reader{bytes};
  HeaderFields(h, reader);
  return h;
}

std::array<uint8_t, PacketHeader::kSize> PacketHeader::Bytes() const {
  std::array<uint8_t, kSize> out{};
  layout::Writer writer{out};
  HeaderFields(*this, writer);
  return out;
}

PackedMessageHeader PackedMessageHeader::Parse(ByteSpan bytes, size_t* consumed) {
  PackedMessageHeader h;
  layout::Reader reader{bytes};
  MessageFields(h, reader);
  // The texts start behind the fixed part even when the buffer is shorter than 34 bytes; pos then
  // lies past the end, all three texts stay empty and nothing is read.
  size_t pos = kFixedSize;
  auto take = [&](std::string& out) {
    out.clear();
    while (pos < bytes.size() && bytes[pos] != 0) out.push_back(static_cast<char>(bytes[pos++]));
    if (pos < bytes.size()) ++pos;  // the NUL
  };
  // The order is that of the bytes, since each call goes on where the last one stopped.
  take(h.toName);
  take(h.fromName);
  take(h.subject);
  // A buffer shorter than the fixed part leaves pos at 34, so the result is held to the buffer's
  // size and a caller can skip that many bytes.
  if (consumed) *consumed = pos < bytes.size() ? pos : bytes.size();
  return h;
}

std::vector<uint8_t> PackedMessageHeader::Bytes() const {
  std::vector<uint8_t> out(kFixedSize, 0);
  // The pad byte is NUL here, so a short date field is filled with NULs and not blanks.
  layout::Writer writer{out, '\0'};
  MessageFields(*this, writer);
  for (const std::string* text : {&toName, &fromName, &subject}) {
    out.insert(out.end(), text->begin(), text->end());
    out.push_back(0);
  }
  return out;
}

namespace {

// The limit does not count the NUL: a name of 40 characters becomes 35 and takes 36 bytes.
void PutLimited(std::string& out, std::string_view text, size_t max) {
  out.append(text.substr(0, std::min(max, text.size())));
  out.push_back('\0');
}

}  // namespace

std::string PacketDateField(const platform::DateTime& t, std::string_view monthAbbrev) {
  std::string f = TwoDigits(t.day) + " " + std::string(monthAbbrev) + " " + TwoDigits(t.year) +
                  "  " + TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
  // Holds the text to 19 characters whatever the length of the month name, so the NUL always lands
  // in the 20th byte. The 5th of March 2024 at 7:08:09 gives "05 Mar 24  07:08:09".
  f.resize(PackedMessageHeader::kDateWidth - 1, ' ');
  f.push_back('\0');
  return f;
}

std::string NetmailPacketHead(const NodeAddress& orig, const NodeAddress& dest,
                              const platform::DateTime& when, std::string_view dateField,
                              std::string_view toName, std::string_view fromName,
                              std::string_view subject) {
  // Keeps the low 16 bits: 40000 stays 40000 and -1 becomes 65535.
  auto w = [](int32_t v) { return static_cast<uint16_t>(static_cast<int16_t>(v)); };
  PacketHeader h = PacketHeader::WithFixedFields();
  h.origNode = w(orig.node);
  h.destNode = w(dest.node);
  h.year = static_cast<uint16_t>(when.year);
  // The packet counts months from 0, so January as 1 is stored as 0.
  h.month = static_cast<uint16_t>(when.month - 1);
  h.day = static_cast<uint16_t>(when.day);
  h.hour = static_cast<uint16_t>(when.hour);
  h.minute = static_cast<uint16_t>(when.minute);
  h.second = static_cast<uint16_t>(when.second);
  h.origNet = w(orig.net);
  h.destNet = w(dest.net);
  h.origZone = w(orig.zone);
  h.destZone = w(dest.zone);
  h.origZone2 = w(orig.zone);
  h.destZone2 = w(dest.zone);
  h.origPoint = w(orig.point);
  h.destPoint = w(dest.point);
  auto headerBytes = h.Bytes();
  std::string out(reinterpret_cast<const char*>(headerBytes.data()), headerBytes.size());

  PackedMessageHeader m;
  m.messageType = 2;
  m.origNode = w(orig.node);
  m.destNode = w(dest.node);
  m.origNet = w(orig.net);
  m.destNet = w(dest.net);
  m.attribute = 0x0181;
  m.cost = 0;
  m.dateTime = std::string(dateField);
  std::vector<uint8_t> fixed = m.Bytes();
  // The texts of m are still empty, so Bytes() gives 34 bytes and three lone NULs. Only the 34 are
  // taken; the NULs would otherwise read as three empty texts ahead of the real ones.
  out.append(reinterpret_cast<const char*>(fixed.data()),
             std::min<size_t>(fixed.size(), PackedMessageHeader::kFixedSize));
  PutLimited(out, toName, kPacketNameLimit);
  PutLimited(out, fromName, kPacketNameLimit);
  PutLimited(out, subject, kPacketSubjectLimit);
  return out;
}

}  // namespace formats
