// The report packet: header, message bytes and control lines.
#include <gtest/gtest.h>

#include <cstdlib>

#include "formats/packet.h"
#include "platform/testing.h"
#include "requests/report_packet.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace requests {
namespace {

// Gives each test its own directory as drive C: and a clock that stands still, so that the date,
// the time and the MSGID in a packet can be compared with fixed texts. TearDown removes both
// variables, or later tests in the same process would inherit them.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    setenv("ZOVCLOCK", "1995-05-20 10:00:17", 1);
    platform::testing::ResetAll();
  }
  void TearDown() override {
    unsetenv("ZOVDRIVES");
    unsetenv("ZOVCLOCK");
  }
  testsupport::TempDir dir_;
};

using BuildNetmailPacketTest = PlatformTest;

TEST_F(BuildNetmailPacketTest, HeaderMessageAndControlLines) {
  std::string dest = "9:999/1.7", orig = "9:999/5";
  std::string p =
      BuildNetmailPacket("Own Sysop", "Caller Name", dest, orig, "Zovix v1.18", "\r\n", "May");
  formats::ByteSpan bytes(reinterpret_cast<const uint8_t*>(p.data()), p.size());
  formats::PacketHeader h = formats::PacketHeader::Parse(bytes);
  EXPECT_EQ(h.origNode, 5);
  EXPECT_EQ(h.destNode, 1);
  EXPECT_EQ(h.year, 1995);
  // The packet counts months from 0, so May is 4.
  EXPECT_EQ(h.month, 4);
  EXPECT_EQ(h.day, 20);
  EXPECT_EQ(h.hour, 10);
  EXPECT_EQ(h.minute, 0);
  EXPECT_EQ(h.second, 17);
  EXPECT_EQ(h.packetType, 2);
  EXPECT_EQ(h.origNet, 999);
  EXPECT_EQ(h.destNet, 999);
  EXPECT_EQ(h.origZone, 9);
  EXPECT_EQ(h.destZone2, 9);
  EXPECT_EQ(h.destPoint, 7);
  EXPECT_EQ(h.origPoint, 0);
  const uint8_t fixed[] = {0xFF, 0x00};
  // The cast is needed where char is signed: there the byte 0xFF reads as -1 and would not equal
  // the number 255.
  EXPECT_EQ(p[0x18], static_cast<char>(fixed[0]));
  // The length is given because the bytes contain zeros; without it the string would end at the
  // first one.
  EXPECT_EQ(p.substr(0x28, 6), std::string("\x01\x00\x00\x71\x00\x01", 6));
  EXPECT_EQ(p.substr(0x36, 4), std::string("\xFF\x00\x71\x00", 4));
  // The message header has texts of varying length, so Parse has to tell where it ends; the
  // control lines start right there.
  size_t consumed = 0;
  formats::PackedMessageHeader m =
      formats::PackedMessageHeader::Parse(bytes.subspan(formats::PacketHeader::kSize), &consumed);
  EXPECT_EQ(m.messageType, 2);
  EXPECT_EQ(m.attribute, 0x0181);
  EXPECT_EQ(m.toName, "Caller Name");
  EXPECT_EQ(m.fromName, "Own Sysop");
  EXPECT_EQ(m.subject, "Your request-result 9:999/5 :");
  // 19 characters and the closing zero, which stays part of the parsed field.
  EXPECT_EQ(m.dateTime, std::string("20 May 95  10:00:17\0", 20));
  std::string text = p.substr(formats::PacketHeader::kSize + consumed);
  // INTL carries the addresses without their points; the 7 of 9:999/1.7 goes into TOPT, and an
  // origin without a point gets no FMPT. Nothing follows PID: the report's body and the closing
  // zeros are not yet there.
  EXPECT_EQ(text,
            "\x01INTL 9:999/1 9:999/5 \r\n\x01TOPT 7\r\n\x01MSGID: 9:999/5 1ea39131\r\n"
            "\x01PID: Zovix v1.18\r\n");
}

// The addresses are passed as variables because an empty one is changed in place, here to 0:0/0.
TEST_F(BuildNetmailPacketTest, EmptyAddressBecomesZeroAndOverflowRaisesSix) {
  std::string dest, orig = "2:5020/1.3";
  std::string p = BuildNetmailPacket("A", "B", dest, orig, "X", "\r\n", "May");
  EXPECT_EQ(dest, "0:0/0");
  // The literal is split because F is a hex digit: written in one piece, \x01F would be read as a
  // single character.
  EXPECT_NE(p.find("\x01"
                   "FMPT 3\r\n"),
            std::string::npos);
  EXPECT_EQ(p.find("TOPT"), std::string::npos);
  // 40000 is above 32767, the most a signed 16-bit number holds, so the node number ends in DOS
  // error 6.
  std::string big = "2:5020/40000";
  try {
    BuildNetmailPacket("A", "B", big, orig, "X", "\r\n", "May");
    FAIL() << "no error";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, 6);
  }
}

// Names of 60 characters are cut to 35, which leaves room for the closing zero in a field of 36
// bytes.
TEST_F(BuildNetmailPacketTest, NamesKeepTheLimitsOfAType2Packet) {
  std::string dest = "2:5020/2", orig = "2:5020/1";
  std::string longName(60, 'n');
  std::string p = BuildNetmailPacket(longName, longName, dest, orig, "X", "\r\n", "May");
  formats::ByteSpan bytes(reinterpret_cast<const uint8_t*>(p.data()), p.size());
  formats::PackedMessageHeader m =
      formats::PackedMessageHeader::Parse(bytes.subspan(formats::PacketHeader::kSize));
  EXPECT_EQ(m.toName.size(), 35u);
  EXPECT_EQ(m.fromName.size(), 35u);
}

}  // namespace
}  // namespace requests
