/*
 * Checks a stored message: a header of 190 bytes with the text right behind it, reaching to the
 * end of the data. A message built from its fields is compared with a hand-made image, parsed back
 * and written again, and a file shorter than the header is read as well.
 */
#include "formats/stored_message.h"

#include <gtest/gtest.h>

#include "support/hexdiff.h"
#include "test_bytes.h"

namespace formats {
namespace {

using formats_test::Image;

TEST(StoredMessage, HeaderOfOneHundredNinetyBytesWithNulPaddedFields) {
  std::string from40(40, 'F');
  StoredMessage m;
  m.fromName = from40;  // cut to 36, no NUL inside the field
  m.toName = "Jane Caller";
  m.subject = "C:\\HOLD\\README.TXT";
  m.dateTime = std::string("14 Feb 95  10:20:30") + '\0';
  m.destNode = 5;
  m.origNode = 1;
  m.origNet = 240;
  m.destNet = 240;
  m.destZone = 2;
  m.origZone = 2;
  m.destPoint = 65535;
  m.origPoint = 0;
  m.attributeLow = 0x91;
  m.attributeHigh = 0x03;
  // The NUL inside the text does not end it; the CR and LF behind it must survive writing and
  // parsing.
  m.text = std::string("\x01INTL 2:240/5 2:240/1 \r") + "Hello" + '\0' + "\r\n";

  Image img(190);
  img.Fill(0, 36, 'F');
  img.Text(36, "Jane Caller");  // rest of 36 is NUL
  img.Text(72, "C:\\HOLD\\README.TXT");
  img.Text(144, "14 Feb 95  10:20:30");
  img.At(164, {0x00, 0x00});
  img.At(166, {0x05, 0x00});
  img.At(168, {0x01, 0x00});
  img.At(170, {0x00, 0x00});
  img.At(172, {0xF0, 0x00});
  img.At(174, {0xF0, 0x00});
  img.At(176, {0x02, 0x00});
  img.At(178, {0x02, 0x00});
  img.At(180, {0xFF, 0xFF});
  img.At(182, {0x00, 0x00});
  img.At(184, {0x00, 0x00});
  // The low byte comes first, so 0x91 and 0x03 together read as 0x0391.
  img.At(186, {0x91, 0x03});
  img.At(188, {0x00, 0x00});
  std::vector<uint8_t> expected = img.b;
  expected.insert(expected.end(), m.text.begin(), m.text.end());
  EXPECT_TRUE(testsupport::SameBytes(expected, m.Bytes()));

  auto back = StoredMessage::Parse(expected);
  EXPECT_EQ(back.FromName(), std::string(36, 'F'));
  EXPECT_EQ(back.ToName(), "Jane Caller");
  EXPECT_EQ(back.Subject(), "C:\\HOLD\\README.TXT");
  // The field itself keeps its 36 bytes with the NULs, while ToName() gives the 11 characters of
  // the name.
  EXPECT_EQ(back.toName.size(), 36u);
  EXPECT_EQ(back.destPoint, 65535);
  EXPECT_EQ(back.Attribute(), 0x0391);
  EXPECT_TRUE(back.Attribute() & StoredMessage::kFileAttached);
  EXPECT_TRUE(back.Attribute() & StoredMessage::kHold);
  EXPECT_EQ(back.text, m.text);
  EXPECT_TRUE(testsupport::SameBytes(expected, back.Bytes()));
}

TEST(StoredMessage, ShortFileReadsAsZerosWithEmptyText) {
  // 100 bytes end inside the subject, which starts at 72, so the numbers from 164 on are missing
  // and read as zero.
  Image img(100);
  img.Text(0, "Someone");
  auto m = StoredMessage::Parse(img.b);
  EXPECT_EQ(m.FromName(), "Someone");
  EXPECT_EQ(m.origNet, 0);
  EXPECT_EQ(m.text, "");
  // Writing the message again brings the header to its full length.
  EXPECT_EQ(m.Bytes().size(), 190u);
}

}  // namespace
}  // namespace formats
