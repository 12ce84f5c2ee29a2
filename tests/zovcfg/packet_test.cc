/*
 * Builds a packet in memory from a header, one packed message and its text, and compares what
 * ShowPacket prints for it.
 */
#include "zovcfg/packet.h"

#include <gtest/gtest.h>

#include "formats/packet.h"
#include "zovcfg/zovcfg.h"

namespace zovcfg {
namespace {

TEST(ZovCfgPacket, ShowsHeaderAndText) {
  auto h = formats::PacketHeader::WithFixedFields();
  h.origZone = 2;
  h.origNet = 246;
  h.origNode = 1;
  h.destZone = 2;
  h.destNet = 246;
  h.destNode = 10;
  h.destPoint = 3;
  h.year = 1996;
  // Months count from 0 in the header, so 4 is shown as 05.
  h.month = 4;
  h.day = 20;
  h.hour = 10;
  h.minute = 5;
  h.second = 9;
  h.packetType = 2;
  std::vector<uint8_t> bytes;
  auto hb = h.Bytes();
  bytes.insert(bytes.end(), hb.begin(), hb.end());
  formats::PackedMessageHeader m;
  m.messageType = 2;
  m.dateTime = "20 May 96  10:05:09";
  m.toName = "Joe Sysop";
  m.fromName = "Zovix";
  m.subject = "Request";
  auto mb = m.Bytes();
  bytes.insert(bytes.end(), mb.begin(), mb.end());
  std::string text = "\x01MSGID: 2:246/1 1234\r\nHello\r\nBye\r\n";
  bytes.insert(bytes.end(), text.begin(), text.end());
  // The first zero ends the message text; the other two stand where the next message's type would
  // be and end the packet.
  bytes.insert(bytes.end(), {0, 0, 0});
  Result r = ShowPacket(bytes);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(
      r.text,
      "packet type 2 from 2:246/1 to 2:246/10.3, 1996-05-20 10:05:09\n"
      "\nFrom:    Zovix\nTo:      Joe Sysop\nSubject: Request\nDate:    20 May 96  10:05:09\n\n"
      "^AMSGID: 2:246/1 1234\nHello\nBye\n");
  EXPECT_FALSE(ShowPacket(std::vector<uint8_t>(10)).ok);
  // A packet can be shown but not made.
  EXPECT_FALSE(Make(Kind::Packet, "").ok);
}

}  // namespace
}  // namespace zovcfg
