#include "formats/packet.h"

#include "formats/layout.h"

namespace formats {
namespace {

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
  size_t pos = kFixedSize;
  auto take = [&](std::string& out) {
    out.clear();
    while (pos < bytes.size() && bytes[pos] != 0) out.push_back(static_cast<char>(bytes[pos++]));
    if (pos < bytes.size()) ++pos;  // the NUL
  };
  take(h.toName);
  take(h.fromName);
  take(h.subject);
  if (consumed) *consumed = pos < bytes.size() ? pos : bytes.size();
  return h;
}

std::vector<uint8_t> PackedMessageHeader::Bytes() const {
  std::vector<uint8_t> out(kFixedSize, 0);
  layout::Writer writer{out, '\0'};
  MessageFields(*this, writer);
  for (const std::string* text : {&toName, &fromName, &subject}) {
    out.insert(out.end(), text->begin(), text->end());
    out.push_back(0);
  }
  return out;
}

}  // namespace formats
