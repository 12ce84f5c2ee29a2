// The statistics packet: MSGID serial, headers, control lines, body and the
// packet names in the inbound.
#include <gtest/gtest.h>

#include "formats/packet.h"
#include "statistics/stats_packet.h"
#include "statistics_fixture.h"
#include "support/date_time.h"
#include "support/files.h"

namespace statistics {
namespace {

using testsupport::DateTimeAt;

// The parsers take bytes, not text, so the packet is copied; the copy has to stay alive while they
// read through its pointer.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Three numbers are written in hex without leading zeros, so the length varies: the day of the
// year, year and hour as one number, minute and second as another. Here 45 is 2D, 9510 is 2526 and
// 2030 is 7EE, followed by the task.
TEST(StatsSerial, DayOfYearYearHourMinuteSecondAndTask) {
  EXPECT_EQ(StatsSerial(DateTimeAt(1995, 2, 14, 10, 20, 30), "1"), "2D25267EE1");
  // 1, 0100 = 64h, 0005 = 5h, then the task as it stands.
  EXPECT_EQ(StatsSerial(DateTimeAt(2001, 1, 1, 0, 0, 5), "12"),
            "1"
            "64"
            "5"
            "12");
  // 365 = 16Dh, 9523 = 2533h, 5959 = 1747h.
  EXPECT_EQ(StatsSerial(DateTimeAt(1995, 12, 31, 23, 59, 59), ""),
            "16D"
            "2533"
            "1747");
}

// For the month mail the flag chooses between last and this month. The cast gives a value outside
// the named types, which yields an empty subject.
TEST(StatsSubject, ByMailType) {
  EXPECT_EQ(StatsSubject(MailType::Yesterday, false), "Yesterday's TOP requesters at ");
  EXPECT_EQ(StatsSubject(MailType::Overall, true), "Overall TOP requesters at ");
  EXPECT_EQ(StatsSubject(MailType::Files, false), "Yesterday's TOP requested files at ");
  EXPECT_EQ(StatsSubject(MailType::Month, true), "Last month's TOP requesters at ");
  EXPECT_EQ(StatsSubject(MailType::Month, false), "This month's TOP requesters at ");
  EXPECT_EQ(StatsSubject(static_cast<MailType>(7), false), "");
}

// The same address serves as sender and receiver. The month in the header counts from 0, so May is
// 4.
TEST(BuildStatsPacket, OwnNodeWithoutPoint) {
  std::string p = BuildStatsPacket("Sysop Name", "2:240/1", "ZOVStat v1.18", MailType::Yesterday,
                                   false, DateTimeAt(1995, 5, 20, 10, 0, 17), "SERIAL");
  auto bytes = Bytes(p);
  formats::PacketHeader h = formats::PacketHeader::Parse(bytes);
  EXPECT_EQ(h.origNet, 240);
  EXPECT_EQ(h.destNet, 240);
  EXPECT_EQ(h.origPoint, 0);
  EXPECT_EQ(h.month, 4);
  EXPECT_EQ(h.productCodeLow, 0xFF);
  EXPECT_EQ(h.revisionMinor, 0x71);
  size_t consumed = 0;
  // The packed message starts after the 58 byte packet header. Its own header varies in length, so
  // consumed tells where the control lines begin.
  formats::PackedMessageHeader m =
      formats::PackedMessageHeader::Parse({bytes.data() + 58, bytes.size() - 58}, &consumed);
  // The length of 20 takes the closing NUL of the field into the comparison.
  EXPECT_EQ(m.dateTime, std::string("20 May 95  10:00:17\0", 20))
      << "English month names for the tossers";
  EXPECT_EQ(m.subject, "Yesterday's TOP requesters at 2:240/1");
  EXPECT_EQ(p.substr(58 + consumed),
            "\x01INTL 2:240/1 2:240/1\r\x01MSGID: 2:240/1 SERIAL\r\x01PID: ZOVStat v1.18\r");
}

// The point is left out of INTL and travels in TOPT and FMPT, while MSGID keeps the full address.
// The name is cut to 35 characters. FMPT stands in a literal of its own because its F would
// otherwise be read as part of the \x01 escape.
TEST(BuildStatsPacket, PointAddressAndLongNames) {
  std::string longName(50, 'x');
  std::string p = BuildStatsPacket(longName, "2:240/1.5", "ZOVStat v1.18", MailType::Month, true,
                                   DateTimeAt(1995, 6, 1, 0, 0, 0), "S");
  auto bytes = Bytes(p);
  formats::PacketHeader h = formats::PacketHeader::Parse(bytes);
  EXPECT_EQ(h.origPoint, 5);
  EXPECT_EQ(h.destPoint, 5);
  size_t consumed = 0;
  formats::PackedMessageHeader m =
      formats::PackedMessageHeader::Parse({bytes.data() + 58, bytes.size() - 58}, &consumed);
  EXPECT_EQ(m.toName, std::string(35, 'x'));
  EXPECT_EQ(p.substr(58 + consumed),
            "\x01INTL 2:240/1 2:240/1\r\x01MSGID: 2:240/1.5 S\r\x01TOPT 5\r\x01"
            "FMPT 5\r\x01PID: ZOVStat v1.18\r");
}

// A NUL inside a line becomes a blank, as it would end the message early. Two empty lines follow
// the text, then three NULs: one closes the message and two close the packet.
TEST(StatsPacketBody, LinesNulsAndTheEnd) {
  EXPECT_EQ(StatsPacketBody({"one", std::string("t\0o", 3)}),
            std::string("one\r\nt o\r\n\r\n\r\n\0\0\0", 17));
}

using StatsPacketNameTest = DriveTest;

// A name is made of day, hour, minute and a two digit number. Yesterday takes 97 and Files 98;
// once 99 is taken, Overall goes to 96, and further taken numbers are skipped downwards.
TEST_F(StatsPacketNameTest, TakenNamesCountDownFrom96) {
  platform::DateTime t = DateTimeAt(1995, 5, 15, 14, 3, 0);
  EXPECT_EQ(StatsPacketName("C:\\", MailType::Yesterday, t), "C:\\15140397.pkt");
  EXPECT_EQ(StatsPacketName("C:\\", MailType::Files, t), "C:\\15140398.pkt");
  testsupport::WriteFileText(dir_ / "15140399.pkt", "");
  EXPECT_EQ(StatsPacketName("C:\\", MailType::Overall, t), "C:\\15140396.pkt");
  testsupport::WriteFileText(dir_ / "15140396.pkt", "");
  // The extension in upper case must count as taken too, as DOS names ignore case.
  testsupport::WriteFileText(dir_ / "15140395.PKT", "");
  EXPECT_EQ(StatsPacketName("C:\\", MailType::Month, t), "C:\\15140394.pkt");
  // With 00 to 96 and 99 all present no number is left, which has to end in error 58 and not in an
  // overwritten packet.
  for (int d = 0; d <= 96; ++d)
    testsupport::WriteFileText(
        dir_ / ("151403" + std::string(d < 10 ? "0" : "") + std::to_string(d) + ".pkt"), "");
  try {
    StatsPacketName("C:\\", MailType::Month, t);
    FAIL() << "no free name";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, 58);
  }
}

}  // namespace
}  // namespace statistics
