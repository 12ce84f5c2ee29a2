// zovstat SM: each bulletin as a statistics netmail in a packet of its own
// in the mailer's inbound, every one tossed by crashmail without a bad
// packet, each with its own MSGID.
#include "formats/packet.h"
#include "support/crashmail.h"
#include "zovstat_e2e.h"

namespace zovstate2e {
namespace {

// A NUL-padded field and a plain string both come out as their text: without a NUL, find gives
// npos and substr takes the whole string.
std::string Field(const std::string& raw) { return raw.substr(0, raw.find('\0')); }

// The first byte of a bulletin's top line, where the body begins.
const std::string kTopLineStart = "\xD5";

class ZovstatMail : public ZovstatTest {
 protected:
  void SetUp() override { z.AddFile(area, "BIG.ZIP", std::string(20480, 'b'), "BIG.ZIP Big file"); }
  std::string Inbound() const { return Host("C:\\FD\\IN"); }
  std::vector<std::string> Packets() const { return testsupport::NamesEndingIn(Inbound(), ".pkt"); }
};

TEST_F(ZovstatMail, EveryBulletinOfTheRunInItsOwnPacketAndTossed) {
  ZOV_REQUIRE_PROGRAM(testsupport::kCrashmailPath);
  // Late on 31 May, this one call counts both as yesterday and as last month for the run five
  // minutes into 1 June, so every section has something to list.
  Call(kJohn, "BIG.ZIP\r\n", "1995-05-31 22:00:00");
  testsupport::WriteFileText(Inbound() + "/01000597.pkt", "a packet received before");
  auto r = Stat({"YD", "MONTHLY", "TU", "YF", "SM"}, "1995-06-01 00:05:00");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // YD finds its name taken by a received packet; MONTHLY and TU share "99"
  // within the minute.
  EXPECT_EQ(Packets(), (std::vector<std::string>{"01000595.pkt", "01000596.pkt", "01000597.pkt",
                                                 "01000598.pkt", "01000599.pkt"}));
  EXPECT_EQ(testsupport::ReadFileText(Inbound() + "/01000597.pkt"), "a packet received before");

  struct Expected {
    const char* name;
    const char* subject;
    // Written in hex: 152 is 98, 9500 is 251C, 05:00 taken as 500 is 1F4, and the last digit is
    // task 1. The next mail, one second later, has 501, thus 1F5.
    const char* serial;  // day 152, 9500, minute and second, TASK
    const char* firstBodyLine;
  };
  // In the order the run writes the mails, not in the order of the file names, because the loop
  // expects each entry to be one second later than the one before.
  const Expected expected[] = {
      {"01000596.pkt", "Yesterday's TOP requesters at 2:5020/1", "98251C1F41",
       " ZOVIX's TOP-requesters yesterday, 31.05.1995"},
      {"01000599.pkt", "Last month's TOP requesters at 2:5020/1", "98251C1F51",
       " ZOVIX's TOP-requesters last month"},
      {"01000595.pkt", "Overall TOP requesters at 2:5020/1", "98251C1F61",
       " ZOVIX's TOP-requesters overall since"},
      {"01000598.pkt", "Yesterday's TOP requested files at 2:5020/1", "98251C1F71",
       " ZOVIX's TOP-requested files yesterday, 31.05.1995"},
  };
  int n = 0;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    std::string packet = testsupport::ReadFileText(Inbound() + "/" + e.name);
    auto bytes = testsupport::ReadFileBytes(Inbound() + "/" + e.name);
    formats::PacketHeader h = formats::PacketHeader::Parse(bytes);
    EXPECT_EQ(h.origZone, 2);
    EXPECT_EQ(h.origNet, 5020);
    EXPECT_EQ(h.destNode, 1);
    // Months count from 0 in a packet header, so June is 5.
    EXPECT_EQ(h.month, 5);
    EXPECT_EQ(h.packetType, 2);
    size_t consumed = 0;
    // The message header has strings of varying length, so the text can only be located through
    // consumed, counted from the end of the packet header.
    formats::PackedMessageHeader m = formats::PackedMessageHeader::Parse(
        {bytes.data() + formats::PacketHeader::kSize, bytes.size() - formats::PacketHeader::kSize},
        &consumed);
    EXPECT_EQ(m.attribute, 0x0181);
    // All four mails fall into the same run, yet their times go from 00:05:00 to 00:05:03, which
    // also keeps their serials apart.
    EXPECT_EQ(Field(m.dateTime), std::string("01 Jun 95  00:05:0") + std::to_string(n++));
    EXPECT_EQ(m.toName, "Sysop Name");
    EXPECT_EQ(m.fromName, "ZOVStat v1.18");
    EXPECT_EQ(m.subject, e.subject);
    std::string text = packet.substr(formats::PacketHeader::kSize + consumed);
    // Everything before the frame's first byte must be exactly these three control lines; an
    // additional one would fail the comparison.
    EXPECT_EQ(text.substr(0, text.find(kTopLineStart)),
              std::string("\x01INTL 2:5020/1 2:5020/1\r\x01MSGID: 2:5020/1 ") + e.serial +
                  "\r\x01PID: ZOVStat v1.18\r");
    EXPECT_NE(text.find(std::string("\r\n\xB3") + e.firstBodyLine), std::string::npos);
    // The length of 7 is needed because the literal contains NULs. The first NUL ends the message
    // text, the other two close the packet.
    EXPECT_EQ(text.substr(text.size() - 7), std::string("\r\n\r\n\0\0\0", 7));

    // The path under C:\CM carries the packet's name, so no toss shares it with another packet of
    // the loop.
    testsupport::TossResult t = testsupport::TossPacket(Host("C:\\CM") + "/" + e.name,
                                                        Inbound() + "/" + e.name, "2:5020/1");
    EXPECT_EQ(t.exitCode, 0);
    EXPECT_TRUE(t.badPackets.empty()) << t.log;
    EXPECT_TRUE(t.badMessages.empty()) << t.log;
    // Must stop the test on failure, since the lines below index the first message.
    ASSERT_EQ(t.messages.size(), 1u) << t.log;
    EXPECT_EQ(Field(t.messages[0].subject), e.subject);
    EXPECT_EQ(Field(t.messages[0].fromName), "ZOVStat v1.18");
    EXPECT_NE(t.messages[0].text.find(std::string("MSGID: 2:5020/1 ") + e.serial),
              std::string::npos);
  }
}

TEST_F(ZovstatMail, TheMonthsMailOnAnOrdinaryDaySaysThisMonth) {
  WriteNodes({Node("Some Sysop", "2:1/1", 0, 50, 50)});
  ASSERT_EQ(Stat({"MONTHLY", "SM"}, "1995-06-02 14:03:00").exitCode, 0);
  ASSERT_EQ(Packets(), std::vector<std::string>{"02140399.pkt"});
  auto bytes = testsupport::ReadFileBytes(Inbound() + "/02140399.pkt");
  // No consumed argument here, as only the subject is checked and the body is not looked at.
  formats::PackedMessageHeader m = formats::PackedMessageHeader::Parse(
      {bytes.data() + formats::PacketHeader::kSize, bytes.size() - formats::PacketHeader::kSize});
  EXPECT_EQ(m.subject, "This month's TOP requesters at 2:5020/1");
}

TEST_F(ZovstatMail, WithoutAnOwnAddressNoMailIsWritten) {
  testsupport::WriteFileText(Host("C:\\MCM\\MCMAIL1.CFG"), "SEMAPHORE " + Host("C:\\FD\\SEMA") +
                                                               "\r\nINBOUND " + Inbound() +
                                                               "\r\nSYSOP Sysop Name\r\n");
  WriteNodes({Node("Some Sysop", "2:1/1", 0, 50, 50)});
  // FD is emptied and MCM points to the directory of the configuration just written, which names
  // an inbound and a sysop but no address.
  auto r = Stat({"TU", "SM"}, "1995-06-02 14:03:00", {{"FD", ""}, {"MCM", "C:\\MCM"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Exists("C:\\ZOV\\zovtop_a.asc"));
  // The bulletin exists and the exit code is 0, so the missing address costs the mail alone and
  // not the run.
  EXPECT_TRUE(Packets().empty());
  EXPECT_NE(
      Read("C:\\ZOV\\ZOVIX.LOG")
          .find("? 14:03:00  no own address in the mailer's configuration, no statistics mail\r\n"),
      std::string::npos);
}

}  // namespace
}  // namespace zovstate2e
