/*
 * Checks the packet header, the packed message header and the packet date text byte for byte. A
 * 58-byte image placed by offset is the reference: the writer has to reproduce it, and the parser
 * then reads it back and writes it again. The message header tests put NUL-ended names behind a
 * fixed part and check the consumed count, which tells a caller where the message text begins.
 * Truncated input has to stay within the buffer.
 */
#include "formats/packet.h"

#include <gtest/gtest.h>

#include "support/date_time.h"
#include "support/hexdiff.h"
#include "test_bytes.h"

namespace formats {
namespace {

using formats_test::Image;

// The header of a report from 2:240/5 to 2:240/1.7 on 20 May 1995 10:00:17.
Image HandMadeHeader() {
  // 58 is 0x3A, so the four bytes placed at 0x36 end exactly at the last byte. Bytes not placed
  // stay zero, and a placement past the end throws because Image uses vector::at.
  Image img(58);
  img.At(0x00, {0x05, 0x00});  // origin node 5
  img.At(0x02, {0x01, 0x00});  // destination node 1
  // Numbers are stored low byte first: 0xCB + 0x07 * 256 = 203 + 1792 = 1995.
  img.At(0x04, {0xCB, 0x07});  // 1995
  img.At(0x06, {0x04, 0x00});  // May - 1
  img.At(0x08, {0x14, 0x00});  // 20
  img.At(0x0A, {0x0A, 0x00});  // 10
  img.At(0x0C, {0x00, 0x00});
  img.At(0x0E, {0x11, 0x00});  // 17
  img.At(0x10, {0x00, 0x00});  // baud
  img.At(0x12, {0x02, 0x00});  // type 2
  img.At(0x14, {0xF0, 0x00});  // origin net 240
  img.At(0x16, {0xF0, 0x00});  // destination net 240
  img.At(0x18, {0xFF});        // product code low
  img.At(0x19, {0x00});        // revision major
  // 0x1A..0x21 password: eight NULs
  img.At(0x22, {0x02, 0x00});
  img.At(0x24, {0x02, 0x00});
  img.At(0x26, {0x00, 0x00});  // aux net
  img.At(0x28, {0x01, 0x00});  // capability copy
  img.At(0x2A, {0x00});
  img.At(0x2B, {0x71});
  img.At(0x2C, {0x00, 0x01});  // capability word
  img.At(0x2E, {0x02, 0x00});
  img.At(0x30, {0x02, 0x00});
  img.At(0x32, {0x00, 0x00});  // origin point
  img.At(0x34, {0x07, 0x00});  // destination point 7
  img.At(0x36, {0xFF, 0x00, 0x71, 0x00});
  return img;
}

TEST(PacketHeader, WritesTheHandMadeHeader) {
  // The product code, the capability bytes and the tail at 0x36 are not assigned below, so
  // WithFixedFields has to supply them for all 58 bytes to match.
  PacketHeader h = PacketHeader::WithFixedFields();
  h.origNode = 5;
  h.destNode = 1;
  h.year = 1995;
  // Months count from zero in this header, so May is 4.
  h.month = 4;
  h.day = 20;
  h.hour = 10;
  h.minute = 0;
  h.second = 17;
  h.origNet = 240;
  h.destNet = 240;
  // The image holds 2 at 0x22 and 0x24 and again at 0x2E and 0x30, so both pairs of zone fields
  // must be set.
  h.origZone = h.origZone2 = 2;
  h.destZone = h.destZone2 = 2;
  h.destPoint = 7;
  EXPECT_TRUE(testsupport::SameBytes(HandMadeHeader().b, h.Bytes()));
}

TEST(PacketHeader, CapabilityBytesStayInTheirStoredOrder) {
  auto bytes = PacketHeader::WithFixedFields().Bytes();
  EXPECT_EQ(bytes[0x28], 0x01);
  EXPECT_EQ(bytes[0x29], 0x00);
  EXPECT_EQ(bytes[0x2C], 0x00);
  EXPECT_EQ(bytes[0x2D], 0x01);
  // Read by the standard (the copy byte-swapped, the word little-endian) both
  // give 0x0100.
  EXPECT_EQ((bytes[0x28] << 8) | bytes[0x29], 0x0100);
  EXPECT_EQ(bytes[0x2C] | (bytes[0x2D] << 8), 0x0100);
}

TEST(PacketHeader, RoundTrip) {
  Image img = HandMadeHeader();
  // Eight characters fill the password field 0x1A..0x21 completely, leaving no NUL to end it.
  img.Text(0x1A, "PASSWORD");
  auto h = PacketHeader::Parse(img.b);
  EXPECT_EQ(h.year, 1995);
  EXPECT_EQ(h.destPoint, 7);
  EXPECT_EQ(h.password[0], 'P');
  EXPECT_TRUE(testsupport::SameBytes(img.b, h.Bytes()));
}

TEST(PackedMessageHeader, ReadsAndWritesTheHandMadeHeader) {
  // The NUL is added separately because a std::string built from a literal stops at the first NUL.
  std::string date = std::string("20 May 95  10:00:17") + '\0';
  ASSERT_EQ(date.size(), 20u);
  // Seven 16-bit words take 14 bytes and the date takes 20, which gives the fixed 34.
  Image img(34);
  img.At(0, {0x02, 0x00});
  img.At(2, {0x05, 0x00});
  img.At(4, {0x01, 0x00});
  img.At(6, {0xF0, 0x00});
  img.At(8, {0xF0, 0x00});
  img.At(10, {0x81, 0x01});
  img.At(12, {0x00, 0x00});
  img.Text(14, date);
  std::string names = std::string("Jane Caller") + '\0' + "Joe Sysop" + '\0' +
                      "Your request-result 2:240/5 :" + '\0';
  std::vector<uint8_t> expected = img.b;
  expected.insert(expected.end(), names.begin(), names.end());
  std::vector<uint8_t> withText = expected;
  withText.push_back(0x01);  // the message text starts here

  PackedMessageHeader h;
  h.messageType = 2;
  h.origNode = 5;
  h.destNode = 1;
  h.origNet = 240;
  h.destNet = 240;
  h.attribute = 0x0181;
  h.dateTime = date;
  h.toName = "Jane Caller";
  h.fromName = "Joe Sysop";
  h.subject = "Your request-result 2:240/5 :";
  EXPECT_TRUE(testsupport::SameBytes(expected, h.Bytes()));

  size_t consumed = 0;
  auto back = PackedMessageHeader::Parse(withText, &consumed);
  // The count covers the three NULs that end the names but not the 0x01 behind them.
  EXPECT_EQ(consumed, expected.size());
  EXPECT_EQ(back.toName, "Jane Caller");
  EXPECT_EQ(back.fromName, "Joe Sysop");
  EXPECT_EQ(back.subject, "Your request-result 2:240/5 :");
  EXPECT_EQ(back.attribute, 0x0181);
  EXPECT_TRUE(testsupport::SameBytes(expected, back.Bytes()));
}

TEST(PackedMessageHeader, TruncatedInputDoesNotRunOff) {
  std::vector<uint8_t> shortBytes = {0x02, 0x00, 0x05};
  size_t consumed = 99;
  // Three bytes hold the type and half of the next word. The count is limited to those 3, not the
  // fixed 34, and overwrites the 99 set before.
  auto h = PackedMessageHeader::Parse(shortBytes, &consumed);
  EXPECT_EQ(h.messageType, 2);
  EXPECT_EQ(consumed, shortBytes.size());
  Image noNul(40, 'x');
  auto open = PackedMessageHeader::Parse(noNul.b, &consumed);
  // After the 34 fixed bytes 6 of the 40 remain; with no NUL to end the name, it runs to the end
  // of the input.
  EXPECT_EQ(open.toName, "xxxxxx");
  EXPECT_EQ(consumed, 40u);
}

using testsupport::DateTimeAt;

TEST(PacketDateField, NineteenCharactersAndNul) {
  // The explicit length 20 keeps the final NUL in the comparison. Day, hour, minute and second get
  // a leading zero, and the month name is passed in by the caller.
  EXPECT_EQ(PacketDateField(DateTimeAt(1995, 3, 5, 9, 5, 3), "Mar"),
            std::string("05 Mar 95  09:05:03\0", 20));
  EXPECT_EQ(PacketDateField(DateTimeAt(2000, 12, 31, 23, 59, 59), "Dec"),
            std::string("31 Dec 00  23:59:59\0", 20));
}

}  // namespace
}  // namespace formats
