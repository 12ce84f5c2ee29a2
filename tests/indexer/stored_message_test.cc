// The netmail writer on a netmail directory: numbers of its own beside other
// writers, no message when no number is free or an address does not fit,
// the rescan files; and the service's refusal of a hold directory that
// leaves no room in a file-attach subject.
#include "indexer/stored_message.h"

#include "formats/field.h"
#include "indexer/offline_service.h"
#include "indexer_fixture.h"

namespace indexer {
namespace {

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
  Netmail second = Mail();
  ASSERT_TRUE(WriteMail(second));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"1.msg", "2.msg", "3.msg", "4.msg"}));
  EXPECT_EQ(Read("c/NET/3.msg"), "tossed");
  EXPECT_EQ(Read("c/NET/4.msg").substr(0, 15), "ZOV_Index v1.18");
  EXPECT_EQ(testsupport::ListDir(H("c/SEMA")),
            (std::vector<std::string>{"FDRESCAN.NOW", "FMRESCAN.NOW"}));
}

TEST_F(NetmailWriterTest, NoMessageWithoutAFreeNumberOrForAnAddressTooLarge) {
  for (int n = 100; n <= 10100; n += 100) Write("c/NET/" + std::to_string(n) + ".msg", "x");
  Netmail full = Mail();
  EXPECT_FALSE(WriteMail(full));
  Netmail large = Mail("2:70000/1");
  EXPECT_FALSE(WriteMail(large));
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
  EXPECT_EQ(testsupport::ListDir(H("c/SEMA")), std::vector<std::string>{});
}

TEST_F(NetmailWriterTest, TheLastNumberIsKeptForTheSysopsSummary) {
  for (int n = 100; n <= 10000; n += 100) Write("c/NET/" + std::to_string(n) + ".msg", "x");
  for (int n = 10001; n <= 10098; ++n) Write("c/NET/" + std::to_string(n) + ".msg", "x");
  Netmail notice = Mail(), another = Mail(), summary = Mail();
  summary.mayTakeLastNumber = true;
  EXPECT_TRUE(WriteMail(notice));
  EXPECT_FALSE(WriteMail(another));
  EXPECT_TRUE(WriteMail(summary));
  EXPECT_EQ(Read("c/NET/10099.msg").substr(0, 15), "ZOV_Index v1.18");
  EXPECT_EQ(Read("c/NET/10100.msg").substr(0, 15), "ZOV_Index v1.18");
}

TEST_F(NetmailWriterTest, SerialsFollowTheInstallationsRecord) {
  Write("c/ZOV/MSGID.ZOV", "241f6100\r\n");  // 1996-03-01 10:00:00 is 241f6020
  Netmail first = Mail(), second = Mail();
  ASSERT_TRUE(WriteMail(first));
  ASSERT_TRUE(WriteMail(second));
  EXPECT_NE(Read("c/NET/2.msg").find("\x01MSGID: 2:246/1 241f6101\r"), std::string::npos);
  EXPECT_NE(Read("c/NET/3.msg").find("\x01MSGID: 2:246/1 241f6102\r"), std::string::npos);
  EXPECT_EQ(Read("c/ZOV/MSGID.ZOV"), "241f6102\r\n");
  // A record that cannot be opened is logged once; the serials go on.
  std::remove(H("c/ZOV/MSGID.ZOV").c_str());
  tmp_.MakeDir("c/ZOV/MSGID.ZOV");
  Netmail third = Mail(), fourth = Mail();
  ASSERT_TRUE(WriteMail(third));
  ASSERT_TRUE(WriteMail(fourth));
  EXPECT_NE(Read("c/NET/5.msg").find("\x01MSGID: 2:246/1 241f6104\r"), std::string::npos);
  EXPECT_EQ(LogLines(),
            std::vector<std::string>{"? 10:00:00  file-access-error (C:\\ZOV\\MSGID.ZOV)"});
}

TEST_F(NetmailWriterTest, HoldDirectoryEmptyOrTooLongForTheSubject) {
  OfflineParts parts = OfflinePartsOf(run_);
  run_.setup.holdDir = formats::Fit("", 64, '\0');
  ServiceOfflineRequests(parts, run_.slots, run_.volumes);
  std::string deep = "C:";
  for (int i = 0; i < 6; ++i) deep += "\\HHHHHHHH";
  run_.setup.holdDir = formats::Fit(deep, 64);  // its host form is longer still
  ServiceOfflineRequests(parts, run_.slots, run_.volumes);
  std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1],
            "? 10:00:00  no hold directory in the task record, offline requests not served");
  EXPECT_EQ(log[3].rfind("? 10:00:00  hold directory C:\\HHHH", 0), 0u) << log[3];
  EXPECT_NE(log[3].find("leaves no room for a file name in a file-attach subject"),
            std::string::npos);
  EXPECT_EQ(HoldDirectory(run_.setup).back(), '\\');
}

}  // namespace
}  // namespace indexer
