#include "zovcfg/packet.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "formats/address.h"
#include "formats/field.h"
#include "formats/packet.h"

namespace zovcfg {
namespace {

// The packet's first line: its type, where it comes from and goes to, and
// when it was made.
std::string PacketHeading(const formats::PacketHeader& h) {
  char date[40];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u %02u:%02u:%02u", h.year, h.month + 1u, h.day,
                h.hour, h.minute, h.second);
  const formats::NodeAddress from{h.origZone, h.origNet, h.origNode, h.origPoint};
  const formats::NodeAddress to{h.destZone, h.destNet, h.destNode, h.destPoint};
  return "packet type " + std::to_string(h.packetType) + " from " + from.Text() + " to " +
         to.Text() + ", " + date + "\n";
}

// A message's text from pos up to end: the control lines marked "^A", CR line
// ends (with an LF after them) turned into new lines.
void ShowMessageText(std::ostringstream& out, const std::vector<uint8_t>& bytes, size_t pos,
                     size_t end) {
  for (size_t i = pos; i < end; ++i) {
    char c = static_cast<char>(bytes[i]);
    if (c == '\r') {
      out << '\n';
      if (i + 1 < end && bytes[i + 1] == '\n') ++i;
    } else if (c == 1) {
      out << "^A";
    } else {
      out << c;
    }
  }
}

// Shows the message whose header starts at pos; where the next one starts.
size_t ShowMessage(std::ostringstream& out, const std::vector<uint8_t>& bytes, size_t pos) {
  const formats::ByteSpan all(bytes);
  size_t consumed = 0;
  auto m = formats::PackedMessageHeader::Parse(all.subspan(pos), &consumed);
  pos += consumed;
  size_t end = pos;
  while (end < bytes.size() && bytes[end] != 0) ++end;
  out << "\nFrom:    " << m.fromName << "\nTo:      " << m.toName << "\nSubject: " << m.subject
      << "\nDate:    " << formats::BeforeNul(m.dateTime) << "\n\n";
  ShowMessageText(out, bytes, pos, end);
  return end + 1;
}

}  // namespace

Result ShowPacket(const std::vector<uint8_t>& bytes) {
  Result r;
  if (bytes.size() < static_cast<size_t>(formats::PacketHeader::kSize)) {
    r.error = "shorter than a packet header";
    return r;
  }
  const formats::ByteSpan all(bytes);
  auto h = formats::PacketHeader::Parse(all.first(formats::PacketHeader::kSize));
  if (h.packetType != 2) {
    r.error = "not a type-2 packet (packet type " + std::to_string(h.packetType) + ")";
    return r;
  }
  std::ostringstream out;
  out << PacketHeading(h);
  size_t pos = formats::PacketHeader::kSize;
  while (pos + 2 <= bytes.size() && formats::GetU16(all, pos) == 2)
    pos = ShowMessage(out, bytes, pos);
  r.text = out.str();
  r.ok = true;
  return r;
}

}  // namespace zovcfg
