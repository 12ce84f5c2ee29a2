// Busy runs and refusals of the whole request.
#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

// The date and time are those of the fixed test clock, and the bare CR ahead of "at" is part of
// the expected bytes.
const std::string kRefusalHead =
    "\r\nRequest refused on Saturday, 20th May 1995\rat 10:00:00 by\r\n";

class ZovixRefusals : public ZovixTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
    Request("FILE1.ZIP\r\n");
  }
  // The report up to the limits template: head, the "=" rule and what
  // follows it.
  std::string Refused(const std::string& afterRule) const {
    // Nothing stands between the head and the rule, so a match also proves that no name was
    // searched before the refusal.
    return Head() + Rule('=') + afterRule + "\r\n" + "\r\nLimits    :";
  }
  // The response list must hold the report packet and nothing else. The sent-files list keeps the
  // entries of earlier calls, so a test in which a call was served before passes that text as
  // rqBefore.
  void ExpectNoFileServed(const std::string& rqBefore = "") {
    EXPECT_TRUE(testsupport::SameBytes(HostLine("-", "WORK/11F6B34A.PKT"), Response()));
    EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"), rqBefore);
  }
};

TEST_F(ZovixRefusals, BusyRunSendsTheNoticeAndLeavesTheCallerRecords) {
  // This record belongs to another caller. The file is compared byte for byte after the run, so
  // neither a new record for John Smith nor a changed count would go unnoticed.
  formats::NodeStatsRecord other;
  other.name = "Other Caller";
  other.address = "2:5020/9";
  other.callsToday = 4;
  testsupport::WriteAllNodes(Host("C:\\ZOV\\allnodes.zov"), {other});
  std::string before = z.Read("C:\\ZOV\\allnodes.zov");
  // Two other tasks have left semaphores, and the report names task 3, the one of ZOVINDEX.
  z.Write("C:\\FD\\SEMA\\ZOVINDEX.3", "");
  z.Write("C:\\FD\\SEMA\\ZOVIX.2", "");
  auto r = Run();
  ASSERT_EQ(r.exitCode, 0);
  std::string busy = "\r\nAnother program is active,\ryour request is not processed.\r\n\r\n";
  // The busy notice comes ahead of the usual head. The three NUL bytes at the end close the
  // message text and then the packet, and they need the counted constructor to get into the
  // string.
  std::string expected = busy + Head() + "Busy on task 3, please call again\rlater.\r\n" +
                         "\r\nSysop Sysop Name of Test System (2:5020/1)\r\n\r\n"
                         "Session:             unsecured unlisted\r\n"
                         "                     FILES.BBS No  TIC-File No  CRC32 No \r\n"
                         "                     TIC-Areaname <REQUEST>  PW <>\r\n" +
                         Rule('_') + "\r\n\r\n\r\n--- Zovix v1.18 (2:5020/1)\r\n\r\n\r\n\r\n" +
                         std::string(3, '\0');
  EXPECT_TRUE(testsupport::SameBytes(expected, Report()));
  ExpectNoFileServed();
  EXPECT_EQ(z.Read("C:\\ZOV\\allnodes.zov"), before);
  // Other tasks' semaphores stay; the own one is gone.
  EXPECT_EQ(testsupport::ListDir(Host("C:\\FD\\SEMA")),
            (std::vector<std::string>{"ZOVINDEX.3", "ZOVIX.2"}));
}

TEST_F(ZovixRefusals, OwnTasksStaleSemaphoresAreRemovedAndDoNotMakeBusy) {
  // The program runs as task 1, so ZOVINDEX.1 can only be left over from an earlier run of its own
  // and is deleted. ZOVSTAT.300 neither makes the run busy nor is removed.
  z.Write("C:\\FD\\SEMA\\ZOVINDEX.1", "");
  z.Write("C:\\FD\\SEMA\\ZOVSTAT.300", "");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find("FILE1.ZIP          100 First file"), std::string::npos);
  EXPECT_EQ(testsupport::ListDir(Host("C:\\FD\\SEMA")), (std::vector<std::string>{"ZOVSTAT.300"}));
}

TEST_F(ZovixRefusals, MailerRefusesAllRequests) {
  // Policy 10 turns every request down, while policy 12 in the next test lets listed nodes
  // through.
  z.Fd().RequestPolicy(10);
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find(Refused(kRefusalHead + "Test Systemrefuses all requests.\r\n")),
            std::string::npos)
      << Report();
  ExpectNoFileServed();
  // The refused call is counted.
  ASSERT_EQ(Nodes().size(), 1u);
  // Unlike a busy run, a refusal writes the caller's record and uses up the request file.
  EXPECT_EQ(Nodes()[0].callsToday, 1);
  EXPECT_FALSE(z.Exists("C:\\MAIL\\REQ.REQ"));
}

TEST_F(ZovixRefusals, ListedNodesOnly) {
  z.Fd().RequestPolicy(12);
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find(Refused(kRefusalHead + " Test System serves listed nodes only.\r\n")),
            std::string::npos)
      << Report();
  ExpectNoFileServed();
  MailerSent();
  Request("FILE1.ZIP\r\n");
  // The same policy with a listed caller: the file is now served, so it was the missing listing
  // that caused the refusal.
  ASSERT_EQ(Run(FdArgs({"WLISTED"})).exitCode, 0);
  EXPECT_NE(Report().find("FILE1.ZIP          100 First file"), std::string::npos);
}

TEST_F(ZovixRefusals, CallCostAboveTheMaximum) {
  // A maximum of 0 still lets free calls through: a cost of 5 is above it and is refused, a cost
  // of 0 is not.
  z.Setup().MaxCost(0);
  ASSERT_EQ(Run(FdArgs({"C5"})).exitCode, 0);
  EXPECT_NE(Report().find(
                Refused(kRefusalHead + "Test System Call cost above  0,\r\nrequest refused.\r\n")),
            std::string::npos)
      << Report();
  ExpectNoFileServed();
  MailerSent();
  Request("FILE1.ZIP\r\n");
  ASSERT_EQ(Run(FdArgs({"C0"})).exitCode, 0);
  EXPECT_NE(Report().find("FILE1.ZIP          100 First file"), std::string::npos);
}

TEST_F(ZovixRefusals, SpeedBelowTheMinimum) {
  // The call comes in at 2400, below the 9600 asked for here.
  z.Setup().MinimumSpeed(9600);
  ASSERT_EQ(Run(FdArgs({"B2400"})).exitCode, 0);
  EXPECT_NE(Report().find(Refused(kRefusalHead + " Your connect speed is too low.\r\n")),
            std::string::npos)
      << Report();
  ExpectNoFileServed();
}

TEST_F(ZovixRefusals, SpeedWindowAtZeroPercent) {
  // The window covers the whole day with 0 percent, which refuses the request outright instead of
  // leaving limits of zero to run into.
  z.Write("C:\\ZOV\\9600.df1", "00:00 23:59   0\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find(Refused("\r\n\r\nNo file requests at this time.\r\n\r\n")),
            std::string::npos)
      << Report();
  ExpectNoFileServed();
}

TEST_F(ZovixRefusals, SpeedWindowScalesTheLimits) {
  // The run takes place at 10:00, inside this window, so its 50 percent applies.
  z.Write("C:\\ZOV\\9600.df1", "08:00 18:00  50\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  // 10 calls, 60 min, 20 files, 5000 kB per call at 50 %.
  EXPECT_NE(Report().find("Limits    :" + N(5) + " calls" + N(30) + " min" + N(10) + " files" +
                          N(2500) + " kB per call"),
            std::string::npos)
      << Report();
}

TEST_F(ZovixRefusals, CallsPerDayUsedUp) {
  // One call per day is allowed. The first run uses it, and the second is refused before any name
  // is searched.
  z.Setup().Limits(1, 60, 120, 5000, 10000, 20, 40);
  ASSERT_EQ(Run().exitCode, 0);
  MailerSent();
  Request("FILE1.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find(Head() + "\r\nDaily limit reached: 1 calls\r\n" + Rule('=') +
                          "\r\nLimits    :"),
            std::string::npos)
      << Report();
  // The entry comes from the first call, and the refused one must add nothing to it.
  ExpectNoFileServed("2:5020/2 C:\\FILES\\PUB\\FILE1.ZIP\r\n");
  // The refused call is counted too, so the count goes past the limit of 1.
  EXPECT_EQ(Nodes()[0].callsToday, 2);
}

TEST_F(ZovixRefusals, MissingRequestList) {
  // A request list that does not exist is no error for the mailer: the exit code stays 0 and the
  // report tells the caller.
  ASSERT_EQ(Run(FdArgs({"RC:\\MAIL\\NONE.REQ"})).exitCode, 0);
  EXPECT_NE(Report().find(Head() + "\r\n\r\nNo request list found.\r\n\r\n" + Rule('=')),
            std::string::npos)
      << Report();
}

TEST_F(ZovixRefusals, MissingIndexIsLoggedAndTheReportStillGoesOut) {
  z.WriteConfig();
  z.WriteIndex();
  // The index has to be removed after WriteIndex has made it, and the program is started through
  // z.Run so that nothing writes it again.
  std::remove(Host("C:\\ZOV\\FILES.ZOV").c_str());
  auto r = z.Run(ZOVIX_EXE, FdArgs(), z.Env());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(Log().find("? 10:00:00  FILE: C:\\ZOV\\files.zov does not exist\r\n"),
            std::string::npos)
      << Log();
  // The run goes straight to the finish: the report so far is sent.
  EXPECT_TRUE(testsupport::SameBytes(HostLine("-", "WORK/11F6B34A.PKT"), Response()));
  // Neither the "=" rule nor the limits appear, since the run breaks off right after the head.
  EXPECT_TRUE(testsupport::SameBytes(Head() + "\r\n\r\n" + std::string(3, '\0'), Report()));
  // The run's own semaphore has to be cleared on this short way out too, or it would be left lying
  // there.
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
}

TEST_F(ZovixRefusals, EmptyIndexReportsEveryNameAsNotFound) {
  z.WriteConfig();
  z.WriteIndex();
  // This replaces the index just written by zero bytes. Unlike an absent index, it lets the search
  // run to its end and report the name in the usual way.
  testsupport::WriteFileText(Host("C:\\ZOV\\FILES.ZOV"), std::string(16, '\0'));
  ASSERT_EQ(z.Run(ZOVIX_EXE, FdArgs(), z.Env()).exitCode, 0);
  EXPECT_NE(Report().find("FILE1.ZIP              not found\r\n"), std::string::npos) << Report();
}

}  // namespace
}  // namespace zovixe2e
