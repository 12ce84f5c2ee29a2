// The report: its packet and head at the start, its statistics at the
// completion, and the finish or the way out at once that ends the run.
#include "requests/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/index_records.h"
#include "requests/admit.h"
#include "requests/session.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/zovix_session.h"

namespace requests {
namespace {

const char* kPacket = "C:\\WORK\\11F6B34A.PKT";

// The report head of the standard templates for John Smith.
std::string Head() {
  return "Dear John Smith (2:5020/2, BERLIN),\r\n"
         "result of your request at 10:00:00 on Saturday, 20th May 1995, task 1\r\n\r\n"
         "Files of your request:\r\n" +
         std::string(75, '=') + "\r\n";
}

// Admits the file of that name in C:\FILES\PUB for the call.
AdmitResult AdmitFromPub(RequestSession& s, const std::string& name) {
  Candidate c;
  c.directory = formats::DirectoryRecord::Make("C:\\FILES\\PUB", 1,
                                               formats::DirectoryClass::Unrestricted, "");
  c.resultName = name;
  return AdmitFile(s, RequestedName{name, ""}, c);
}

// The report packet is named in the current directory and offered to the
// caller first; the report starts with its head (after the busy head of a
// busy run) and the log with the request's header.  An address that does
// not fit a packet cancels the packet, and the run goes on.
TEST(StartReport, ThePacketTheHeadAndTheLogHeader) {
  struct Case {
    const char* what;
    bool busy;
    std::vector<std::string> words;
    bool packet;
    std::string reportStart;
  } cases[] = {
      {"a call", false, {}, true, Head()},
      {"a busy run",
       true,
       {},
       true,
       "\r\nAnother program is active,\ryour request is not processed.\r\n\r\n" + Head()},
      {"an address that does not fit", false, {"A2:5020/40000"}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ZovixSession call;
    if (c.busy) call.z.Write("C:\\FD\\SEMA\\ZOVINDEX.2", "");
    call.Prepare(c.words);
    StartReport(call.s);
    EXPECT_EQ(call.s.outputs.packetOpen, c.packet);
    EXPECT_EQ(call.s.step.packet.path, kPacket);
    EXPECT_EQ(call.s.step.packet.cancel, !c.packet);
    EXPECT_FALSE(call.s.step.generalHandlerUsed);
    EXPECT_EQ(call.Response(), c.packet ? call.HostLine("-", "WORK/11F6B34A.PKT") : "");
    EXPECT_EQ(call.s.outputs.report.substr(0, c.reportStart.size()), c.reportStart);
    const std::string log = call.Log();
    EXPECT_NE(log.find("+ 10:00:00  working on filerequest"), std::string::npos) << log;
    EXPECT_EQ(log.find("AKA not valid !, C:\\WORK\\11F6B34A.PKT canceled.") != std::string::npos,
              !c.packet)
        << log;
  }
}

// A call that got one file, completed and finished: the report has the
// call's statistics, the packet its body, zovix.rq the file, the caller's
// record the call; the hand-over files and the own semaphore are gone.
TEST(CompleteReportAndFinishRun, ACallThatGotAFile) {
  testsupport::ZovixSession call;
  call.z.AddFile(call.area, "FILE1.ZIP", std::string(2048, 'a'));
  call.Request("FILE1.ZIP\r\n");
  call.Prepare();
  RequestSession& s = call.s;
  StartReport(s);
  ASSERT_EQ(AdmitFromPub(s, "FILE1.ZIP"), AdmitResult::Ended);
  CompleteReport(s.step, s.caller, s.texts, s.limits, s.totals, s.node, s.outputs);
  EXPECT_NE(s.outputs.report.find("This call :         0 min         1 files         2 kB"),
            std::string::npos)
      << s.outputs.report;
  EXPECT_NE(s.outputs.report.find("Today     :         1 calls"), std::string::npos)
      << s.outputs.report;
  AppendOptionSummary(s.step, s.run, s.mailer, s.caller, s.semaphores, s.node, s.texts, s.outputs);
  EXPECT_EQ(FinishRun(s), 0);
  const std::string packet = call.z.Read(kPacket);
  EXPECT_NE(packet.find(Head()), std::string::npos);
  EXPECT_EQ(packet.substr(packet.size() - 3), std::string(3, '\0'));
  EXPECT_EQ(call.z.Read("C:\\ZOV\\zovix.rq"), "2:5020/2 C:\\FILES\\PUB\\FILE1.ZIP\r\n");
  const auto nodes = testsupport::ReadAllNodes(call.z.Host("C:\\ZOV\\allnodes.zov"));
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].callsToday, 1);
  EXPECT_EQ(nodes[0].filesToday, 1);
  EXPECT_FALSE(call.z.Exists("C:\\MAIL\\REQ.REQ"));
  EXPECT_FALSE(call.z.Exists("C:\\FD\\SEMA\\ZOVIX.1"));
}

// The way out at once takes back the report begun: its packet and its
// line in the response list, and the sysop's copy; the own semaphore goes.
TEST(LeaveAtOnce, TakesBackTheReportBegun) {
  testsupport::ZovixSession call;
  call.z.Setup().SysopCopy(true);
  call.Prepare();
  RequestSession& s = call.s;
  StartReport(s);
  ASSERT_TRUE(call.z.Exists(kPacket));
  ASSERT_TRUE(call.z.Exists("C:\\FD\\IN\\12F6B34A.PKT"));
  LeaveAtOnce(s.step.log, s.caller, s.outputs, s.node, s.index, s.semaphores);
  EXPECT_FALSE(call.z.Exists(kPacket));
  EXPECT_FALSE(call.z.Exists("C:\\FD\\IN\\12F6B34A.PKT"));
  EXPECT_EQ(call.Response(), "");
  EXPECT_FALSE(call.z.Exists("C:\\FD\\SEMA\\ZOVIX.1"));
}

// The way out at once books nothing, so it takes back the files listed
// this call too, with their TIC files.
TEST(LeaveAtOnce, TakesBackTheFilesListed) {
  testsupport::ZovixSession call;
  call.z.AddFile(call.area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
  call.z.Setup().NewCallerTic(true);
  call.Prepare();
  RequestSession& s = call.s;
  StartReport(s);
  ASSERT_EQ(AdmitFromPub(s, "FILE1.ZIP"), AdmitResult::Ended);
  ASSERT_NE(call.Response().find("FILE1.ZIP"), std::string::npos) << call.Response();
  auto ticFiles = [&] {
    std::vector<std::string> tics;
    for (const std::string& name : testsupport::ListDir(call.z.Host("C:\\ZOV")))
      if (name.ends_with(".TIC")) tics.push_back(name);
    return tics;
  };
  ASSERT_EQ(ticFiles().size(), 1u);
  LeaveAtOnce(s.step.log, s.caller, s.outputs, s.node, s.index, s.semaphores);
  EXPECT_EQ(call.Response(), "");
  EXPECT_TRUE(ticFiles().empty());
}

}  // namespace
}  // namespace requests
