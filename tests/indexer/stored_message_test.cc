// The netmail writer: the number of a new message, its bytes, and the writer
// on a netmail directory: numbers of its own beside other writers, no
// message when no number is free or an address does not fit, the rescan
// files, the serials.
#include "indexer/stored_message.h"

#include <set>

#include "formats/field.h"
#include "indexer_fixture.h"
#include "support/date_time.h"

namespace indexer {
namespace {

using formats::NodeAddress;

// Both ends are included: Range(1, 57) holds 57 numbers. A start above the end gives an empty set.
std::set<int> Range(int from, int to) {
  std::set<int> s;
  for (int n = from; n <= to; ++n) s.insert(n);
  return s;
}

// The choice goes up in hundreds to the first free one, then down while the number below is free
// too. With only 100 taken, 200 is the first free hundred and the way down ends at 101, just above
// the taken 100. With 150 and 230 taken, 100 is free and nothing below it is taken, so the result
// is 2; a higher message does not matter.
TEST(MessageNumber, FirstFreeHundredThenDownToTheHighestTaken) {
  std::set<int> everyHundred;
  // The hundreds up to 10000 leave 10100 as the last one to try, and from there the way down ends
  // at 10001. Once 10100 is taken as well, 0 says that there is no number.
  for (int n = 100; n <= 10000; n += 100) everyHundred.insert(n);
  std::set<int> everyHundredAndLast = everyHundred;
  everyHundredAndLast.insert(10100);
  struct Case {
    const char* what;
    std::set<int> existing;
    int number;
  } cases[] = {
      {"empty directory: 2, never 1.msg", {}, 2},
      {"only the tosser's 1.msg", {1}, 2},
      {"1 to 57", Range(1, 57), 58},
      {"only 100", {100}, 101},
      {"1 to 150", Range(1, 150), 151},
      {"150 and 230 only", {150, 230}, 2},
      {"2 to 99 with 1 missing", Range(2, 99), 100},
      {"every hundred taken", everyHundred, 10001},
      {"every hundred and 10100 taken", everyHundredAndLast, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseMessageNumber(c.existing), c.number) << c.what;
}

// A name counts only when all before the extension is digits, so 12X and the empty name drop out.
// Leading zeros do not make another number: 57 and 0057 are one entry.
TEST(MessageNumber, NumbersOfTheListing) {
  EXPECT_EQ(
      MessageNumbers({"1.MSG", "57.MSG", "0057.MSG", "ABC.MSG", "12X.MSG", ".MSG", "300.MSG"}),
      (std::set<int>{1, 57, 300}));
}

TEST(StoredMessageBytes, HeaderControlLinesTextNulAndLineEnd) {
  Netmail mail;
  mail.fromName = std::string(40, 'F');  // cut to 36, no NUL inside the field
  mail.toName = "Joe Point";
  mail.toAddress = "2:240/5.7";
  mail.fromAddress = "2:240/1";
  mail.subject = "Offline answer to your request";
  mail.attributeLow = 0x91;
  mail.attributeHigh = 0x03;
  mail.text = "hello\r";
  platform::DateTime at = testsupport::DateTimeAt(1995, 2, 14, 10, 20, 30);
  std::string bytes = StoredMessageBytes(mail, at, "Feb", 0x1e12a08e, "PIDTEXT");
  ASSERT_GT(bytes.size(), 190u);
  EXPECT_EQ(bytes.substr(0, 36), std::string(36, 'F'));
  EXPECT_EQ(bytes.substr(36, 36), "Joe Point" + std::string(27, '\0'));
  EXPECT_EQ(bytes.substr(72, 72), mail.subject + std::string(72 - mail.subject.size(), '\0'));
  // The date takes 19 characters and a closing NUL, 20 bytes in all. The length is passed along
  // because a string built from the literal alone would end before that NUL. The month name is the
  // one handed in, not one made from the date.
  EXPECT_EQ(bytes.substr(144, 20), std::string("14 Feb 95  10:20:30\0", 20));
  // Reads a 16-bit word, low byte first. The casts matter where char is signed: the low byte of
  // 240 is 0xF0 and would otherwise turn negative and spoil the result.
  auto word = [&](size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
  };
  EXPECT_EQ(word(164), 0);    // times read
  EXPECT_EQ(word(166), 5);    // destination node
  EXPECT_EQ(word(168), 1);    // origin node
  EXPECT_EQ(word(170), 0);    // cost
  // The nets stand origin first, but the nodes, zones and points stand destination first. A swap
  // of the nets would not show here, since both are 240.
  EXPECT_EQ(word(172), 240);  // origin net
  EXPECT_EQ(word(174), 240);  // destination net
  EXPECT_EQ(word(176), 2);    // destination zone
  EXPECT_EQ(word(178), 2);    // origin zone
  EXPECT_EQ(word(180), 7);    // destination point
  EXPECT_EQ(word(182), 0);    // origin point
  EXPECT_EQ(word(184), 0);
  EXPECT_EQ(static_cast<uint8_t>(bytes[186]), 0x91);
  EXPECT_EQ(static_cast<uint8_t>(bytes[187]), 0x03);
  EXPECT_EQ(word(188), 0);
  // The control lines stand between the header and the text, each begun by byte 1 and ended by a
  // bare carriage return. The INTL line carries the addresses without points, so point 7 gets its
  // TOPT line; the origin's point is 0 and gets none. The closing NUL is added as a string of its
  // own because it would cut the literal short.
  EXPECT_EQ(bytes.substr(190),
            std::string("\x01INTL 2:240/5 2:240/1 \r\x01TOPT 7\r\x01MSGID: 2:240/1 1e12a08e\r"
                        "\x01PID: PIDTEXT\rhello\r") +
                std::string(1, '\0') + "\r\n");
}

// Each part of an address goes into an unsigned 16-bit word, so 65535 is the largest that fits.
// 65536, 70000 and a negative zone are refused rather than cut to some other address.
TEST(StoredMessageBytes, AddressesUpToTheUnsignedWord) {
  EXPECT_TRUE(FitsMessageHeader(NodeAddress::Parse("65535:65535/65535.65535")));
  EXPECT_FALSE(FitsMessageHeader(NodeAddress::Parse("2:65536/1")));
  EXPECT_FALSE(FitsMessageHeader(NodeAddress::Parse("2:240/1.70000")));
  EXPECT_FALSE(FitsMessageHeader(NodeAddress::Parse("-2:240/1")));
}

class NetmailWriterTest : public IndexerTest {
 protected:
  void SetUp() override {
    IndexerTest::SetUp();
    tmp_.MakeDir("c/NET");
    tmp_.MakeDir("c/SEMA");
    run_.mailer.netmailDir = "C:\\NET\\";
    run_.mailer.semaphoreDir = "C:\\SEMA\\";
    run_.mailer.mainAddress = "2:246/1";
    run_.dates.monthAbbrev = "Mar";
  }
  // A mail that fits and has a text, so a test that changes one field knows what made the writer
  // refuse it.
  Netmail Mail(std::string to = "2:246/7") const {
    Netmail m;
    m.toName = "Joe";
    m.fromName = "ZOV_Index v1.18";
    m.toAddress = std::move(to);
    m.fromAddress = "2:246/1";
    m.subject = "Offline answer to your request";
    m.attributeLow = 0x81;
    m.attributeHigh = 0x01;
    m.text = "text\r";
    return m;
  }
  std::vector<std::string> Messages() const { return testsupport::ListDir(H("c/NET")); }
  // The mail is passed on by reference because WriteNetmail changes it: the text is emptied after
  // a write, and an empty address is filled in.
  bool WriteMail(Netmail& mail) {
    return WriteNetmail(run_.paths, run_.mailer, run_.dates, run_.offline, run_.step.log, mail);
  }
};

TEST_F(NetmailWriterTest, ANumberAnotherWriterTookMeanwhileIsPassedOver) {
  Write("c/NET/1.msg", "the tosser's high-water mark");
  Netmail first = Mail();
  ASSERT_TRUE(WriteMail(first));
  EXPECT_EQ(first.text, "");  // the text is emptied
  // The tosser writes 3.msg while the run goes on.
  Write("c/NET/3.msg", "tossed");
  // The numbers taken are now 1, 2 and 3, so the choice comes down from 100 to 4. Simply counting
  // on from the first message would give 3 and destroy the tossed mail.
  Netmail second = Mail();
  ASSERT_TRUE(WriteMail(second));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"1.msg", "2.msg", "3.msg", "4.msg"}));
  EXPECT_EQ(Read("c/NET/3.msg"), "tossed");
  EXPECT_EQ(Read("c/NET/4.msg").substr(0, 15), "ZOV_Index v1.18");
  EXPECT_EQ(testsupport::ListDir(H("c/SEMA")),
            (std::vector<std::string>{"FDRESCAN.NOW", "FMRESCAN.NOW"}));
}

TEST_F(NetmailWriterTest, NoMessageWithoutAFreeNumberOrForAnAddressTooLarge) {
  // Takes all hundreds up to and including 10100, which makes 101 files; that count must be the
  // same at the end.
  for (int n = 100; n <= 10100; n += 100) Write("c/NET/" + std::to_string(n) + ".msg", "x");
  Netmail full = Mail();
  EXPECT_FALSE(WriteMail(full));
  // No number is free here either, yet the log names the address: it is checked before a number is
  // looked for.
  Netmail large = Mail("2:70000/1");
  EXPECT_FALSE(WriteMail(large));
  // An empty address becomes 0:0/0, which fits the header, so this mail gets as far as the search
  // for a number. The mail keeps the filled-in address even though it is not written.
  Netmail empty = Mail("");
  EXPECT_FALSE(WriteMail(empty));  // 0:0/0, but no number either
  EXPECT_EQ(empty.toAddress, "0:0/0");
  EXPECT_EQ(Messages().size(), 101u);
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{
                "? 10:00:00  no free message number in C:\\NET\\, netmail to Joe not written",
                "? 10:00:00  overflow: address 2:70000/1 does not fit a netmail, netmail to Joe "
                "not written",
                "? 10:00:00  no free message number in C:\\NET\\, netmail to Joe not written"}));
  // The rescan files tell other programs of new mail, so a run that wrote none must not leave any.
  EXPECT_EQ(testsupport::ListDir(H("c/SEMA")), std::vector<std::string>{});
}

TEST_F(NetmailWriterTest, TheLastNumberIsKeptForTheSysopsSummary) {
  for (int n = 100; n <= 10000; n += 100) Write("c/NET/" + std::to_string(n) + ".msg", "x");
  // With 10001 to 10098 taken as well, only 10099 and 10100 are left. The choice starts at the
  // free hundred 10100 and comes down to 10099, which the first notice gets.
  for (int n = 10001; n <= 10098; ++n) Write("c/NET/" + std::to_string(n) + ".msg", "x");
  Netmail notice = Mail(), another = Mail(), summary = Mail();
  // Only a mail with this flag may have 10100. The second notice is refused while that number is
  // still free, and the summary then takes it.
  summary.mayTakeLastNumber = true;
  EXPECT_TRUE(WriteMail(notice));
  EXPECT_FALSE(WriteMail(another));
  EXPECT_TRUE(WriteMail(summary));
  EXPECT_EQ(Read("c/NET/10099.msg").substr(0, 15), "ZOV_Index v1.18");
  EXPECT_EQ(Read("c/NET/10100.msg").substr(0, 15), "ZOV_Index v1.18");
}

TEST_F(NetmailWriterTest, SerialsFollowTheInstallationsRecord) {
  // The record is ahead of the clock, so the serials go on from it: 241f6100 gives 241f6101 and
  // 241f6102. Taking the clock's value instead could repeat serials already given out.
  Write("c/ZOV/MSGID.ZOV", "241f6100\r\n");  // 1996-03-01 10:00:00 is 241f6020
  Netmail first = Mail(), second = Mail();
  ASSERT_TRUE(WriteMail(first));
  ASSERT_TRUE(WriteMail(second));
  EXPECT_NE(Read("c/NET/2.msg").find("\x01MSGID: 2:246/1 241f6101\r"), std::string::npos);
  EXPECT_NE(Read("c/NET/3.msg").find("\x01MSGID: 2:246/1 241f6102\r"), std::string::npos);
  // The file holds the last serial given out, not the next one.
  EXPECT_EQ(Read("c/ZOV/MSGID.ZOV"), "241f6102\r\n");
  // A record that cannot be opened is logged once; the serials go on.
  std::remove(H("c/ZOV/MSGID.ZOV").c_str());
  // A directory of the same name makes opening the record fail. The run still knows its last
  // serial, so the third mail gets 241f6103 and the fourth 241f6104, and only the first failure is
  // logged.
  tmp_.MakeDir("c/ZOV/MSGID.ZOV");
  Netmail third = Mail(), fourth = Mail();
  ASSERT_TRUE(WriteMail(third));
  ASSERT_TRUE(WriteMail(fourth));
  EXPECT_NE(Read("c/NET/5.msg").find("\x01MSGID: 2:246/1 241f6104\r"), std::string::npos);
  EXPECT_EQ(LogLines(),
            std::vector<std::string>{"? 10:00:00  file-access-error (C:\\ZOV\\MSGID.ZOV)"});
}

}  // namespace
}  // namespace indexer
