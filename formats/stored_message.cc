/*
 * Converts a message between bytes and struct through one field table, HeaderFields: Parse runs it
 * with a Reader and Bytes with a Writer, so both directions share the same offsets. The text lies
 * outside the table and is copied unchanged.
 */
#include "formats/stored_message.h"

#include "formats/layout.h"

namespace formats {
namespace {

template <class R, class V>
void HeaderFields(R& r, V& f) {
  f(0, r.fromName, 36);
  f(36, r.toName, 36);
  f(72, r.subject, 72);
  f(144, r.dateTime, 20);
  f(164, r.timesRead);
  f(166, r.destNode);
  f(168, r.origNode);
  f(170, r.cost);
  f(172, r.origNet);
  f(174, r.destNet);
  f(176, r.destZone);
  f(178, r.origZone);
  f(180, r.destPoint);
  f(182, r.origPoint);
  f(184, r.replyTo);
  f(186, r.attributeLow);
  f(187, r.attributeHigh);
  f(188, r.nextReply);
}

}  // namespace

StoredMessage StoredMessage::Parse(ByteSpan bytes) {
  StoredMessage m;
  layout::Reader reader{bytes};
  HeaderFields(m, reader);
  // A file of 190 bytes or fewer leaves text empty; the check keeps begin() + kHeaderSize from
  // passing the end.
  if (bytes.size() > static_cast<size_t>(kHeaderSize))
    m.text.assign(bytes.begin() + kHeaderSize, bytes.end());
  return m;
}

std::vector<uint8_t> StoredMessage::Bytes() const {
  // The full header exists before the text is appended, so text starts at offset 190 whatever the
  // field lengths.
  std::vector<uint8_t> out(kHeaderSize, 0);
  layout::Writer writer{out, '\0'};
  HeaderFields(*this, writer);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

std::string StoredMessage::FromName() const { return std::string(BeforeNul(fromName)); }
std::string StoredMessage::ToName() const { return std::string(BeforeNul(toName)); }
std::string StoredMessage::Subject() const { return std::string(BeforeNul(subject)); }

}  // namespace formats
