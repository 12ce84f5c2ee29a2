// The limits of a file: its units, the speed window and the scaling of the
// task's limits by it, and the tests of a candidate file against them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/testing.h"
#include "requests/limits.h"
#include "requests/log.h"
#include "requests/session.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace requests {
namespace {

// 512 bytes are exactly half a kilobyte and round up, 511 do not. 900 bytes at 30 cps take 30
// seconds, half a minute, and count as 1; 899 bytes stay just under and count as 0.
TEST(FileUnits, KilobytesRoundHalfUpMinutesRoundHalfUp) {
  EXPECT_EQ(KilobytesOf(511), 0);
  EXPECT_EQ(KilobytesOf(512), 1);
  EXPECT_EQ(KilobytesOf(1536), 2);
  EXPECT_EQ(MinutesOf(900, 30), 1);
  EXPECT_EQ(MinutesOf(899, 30), 0);
  EXPECT_EQ(MinutesOf(900, 0), 1);  // unknown speed counts as 30 cps
}

TEST(FileUnits, AllowanceUnitsUseKilobytes) {
  // Divisor 4, a file of 4096 bytes: 4 kB / 4 = 1 unit, both in the test and
  // in the booking.
  EXPECT_EQ(AllowanceUnits(4096, 4), 1);
  EXPECT_EQ(AllowanceUnits(4096, 0), 0);      // 0 counts as 30000
  EXPECT_EQ(AllowanceUnits(6 * 1024, 4), 2);  // 1.5 rounds up
}

// Rounding goes towards the lower number, also below zero: -5 at 50 % is -2.5 and gives -3. The
// values tried at 100 % include 29 and 57, which floating point turns into just under 29 and 57
// when divided by 100 and multiplied again, and 2147483647, whose product with 100 needs more than
// 32 bits.
TEST(ScaleLimit, PercentageRoundedDown) {
  EXPECT_EQ(ScaleLimit(25, 50), 12);
  EXPECT_EQ(ScaleLimit(25, 100), 25);
  EXPECT_EQ(ScaleLimit(3, 0), 0);
  // At 100 % every limit stays as it is.
  for (int64_t v : {29LL, 57LL, 113LL, 201LL, 30000LL, 65535LL, 2147483647LL})
    EXPECT_EQ(ScaleLimit(v, 100), v);
  EXPECT_EQ(ScaleLimit(29, 50), 14);
  EXPECT_EQ(ScaleLimit(-5, 50), -3);
}

TEST(SpeedWindow, StartMinuteToBeforeEnd) {
  std::vector<std::string> w = {"08:00 18:00 40"};
  EXPECT_EQ(EvaluateSpeedWindow(w, "08:00:00").percentage, 40);
  EXPECT_EQ(EvaluateSpeedWindow(w, "17:59:59").percentage, 40);
  EXPECT_EQ(EvaluateSpeedWindow(w, "18:00:00").percentage, 100);
  EXPECT_EQ(EvaluateSpeedWindow(w, "07:59:59").percentage, 100);
}

TEST(SpeedWindow, LastApplyingLineCountsAndZeroRefuses) {
  EXPECT_EQ(EvaluateSpeedWindow({"00:00 23:59 50", "09:00 11:00 80"}, "10:00:00").percentage, 80);
  auto r = EvaluateSpeedWindow({"00:00 23:59 0", "09:00 11:00 80"}, "10:00:00");
  EXPECT_TRUE(r.refused);
  // A window whose end is before its start never applies; a short line
  // without an end never applies; one without a percentage refuses.
  EXPECT_FALSE(EvaluateSpeedWindow({"22:00 06:00 10"}, "23:00:00").refused);
  EXPECT_EQ(EvaluateSpeedWindow({"22:00 06:00 10"}, "23:00:00").percentage, 100);
  EXPECT_EQ(EvaluateSpeedWindow({"09:00"}, "10:00:00").percentage, 100);
  EXPECT_TRUE(EvaluateSpeedWindow({"09:00 11:00"}, "10:00:00").refused);
}

class CheckLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    setenv("ZOVCLOCK", "1995-05-20 10:00:00", 1);
    platform::testing::ResetAll();
    s.paths.rqPath = "C:\\zovix.rq";
    // At 30 cps a minute is 1800 bytes, which keeps the minutes in the tests easy to work out.
    s.caller.cps = 30;
    s.limits.filesPerDay = 10;
    s.limits.kbPerDay = 1000;
    s.limits.minutesPerDay = 100;
    s.limits.filesPerCall = 5;
    s.limits.kbPerCall = 500;
    s.limits.minutesPerCall = 60;
    // `minutesPerCall` shrinks as files are booked; this value stays and is the one the refusal
    // text names.
    s.limits.minutesPerCallAtStart = 60;
    s.caller.mainAddress = "2:246/1";
    s.setup.record.allowanceCheck = "N";
    s.setup.record.allowanceDivisor = 30000;
    // Each limit gets a short text of its own, so the report tells which one refused.
    s.texts.byPosition[1311] = "\r\nday:";
    s.texts.byPosition[1381] = "\r\ncall:";
    s.texts.byPosition[1181] = "\r\nallowance";
    s.texts.byPosition[1231] = "\r\ntime:";
    s.texts.byPosition[2092] = "again";
  }
  void TearDown() override {
    // The variables belong to the whole process and would otherwise reach the tests that run
    // afterwards.
    unsetenv("ZOVDRIVES");
    unsetenv("ZOVCLOCK");
  }
  testsupport::TempDir dir_;
  RequestSession s;
};

TEST_F(CheckLimitsTest, BooksAFileThatFits) {
  // 54000 / 1024 = 52.7 rounds to 53 kB. The 30 minutes are added to both totals and also taken
  // off the limit for the call, 60 - 30 = 30.
  CheckLimits(s, "C:\\A\\X.ZIP", 1800 * 30);  // 53 kB, 30 minutes at 30 cps
  EXPECT_FALSE(s.search.refused);
  EXPECT_EQ(s.totals.filesThisCall, 1);
  EXPECT_EQ(s.totals.kbThisCall, 53);
  EXPECT_EQ(s.totals.minutesThisCall, 30);
  EXPECT_EQ(s.limits.minutesPerCall, 30);
  EXPECT_EQ(s.node.record.filesToday, 1);
  EXPECT_EQ(s.node.record.kbToday, 53);
  EXPECT_EQ(s.node.record.minutesToday, 30);
}

// Each case changes one value so that its limit alone refuses. The file is 30000 bytes, 29 kB and
// 17 minutes: 990 + 29 kB exceeds 1000, and 100 + 17 minutes exceeds 100.
TEST_F(CheckLimitsTest, RefusalsInTheirOrder) {
  struct Case {
    std::function<void(RequestSession&)> set;
    std::string text;
  } cases[] = {
      {[](RequestSession& x) { x.limits.filesPerDay = 0; }, "\r\nday: 0files\r\n"},
      {[](RequestSession& x) { x.node.record.kbToday = 990; }, "\r\nday: 1000kB\r\n"},
      {[](RequestSession& x) { x.node.record.minutesToday = 100; }, "\r\nday: 100 min\r\n"},
      {[](RequestSession& x) { x.totals.filesThisCall = 5; }, "\r\ncall: 5files\r\n"},
      {[](RequestSession& x) { x.limits.kbPerCall = 10; }, "\r\ncall: 10kB\r\n"},
      {[](RequestSession& x) { x.limits.minutesPerCall = 0; }, "\r\ntime: 60min/call\r\n"},
  };
  for (auto& c : cases) {
    // A new session each time, so that the value one case changed does not refuse the next.
    RequestSession t;
    t.texts.byPosition = s.texts.byPosition;
    t.paths.rqPath = s.paths.rqPath;
    t.caller.cps = 30;
    t.limits = s.limits;
    t.setup.record.allowanceCheck = "N";
    c.set(t);
    // The record is compared byte for byte, which catches a booking made before a later limit
    // refused.
    auto before = t.node.record.Bytes();
    CheckLimits(t, "C:\\A\\X.ZIP", 30000);
    EXPECT_TRUE(t.search.refused) << c.text;
    EXPECT_EQ(t.outputs.report, c.text);
    // One case sets the counter to 5 itself; it must still be 5 afterwards, and 0 in the others.
    EXPECT_EQ(t.totals.filesThisCall + 0, c.text.find("5files") != std::string::npos ? 5 : 0);
    EXPECT_EQ(t.node.record.Bytes(), before) << c.text;
  }
}

// A limit refuses by its test alone: without messages.zov its text is empty,
// and the file is still refused and not booked.
TEST_F(CheckLimitsTest, RefusesWithoutARefusalText) {
  s.texts.byPosition.clear();
  s.setup.record.allowanceCheck = "Y";
  s.setup.record.allowanceThreshold = 0;
  s.setup.record.allowanceDivisor = 1;
  CheckLimits(s, "C:\\A\\X.ZIP", 30000);
  EXPECT_TRUE(s.search.refused);
  // An empty text still leaves the line end, so callers have to go by `refused` and not by the
  // report.
  EXPECT_EQ(s.outputs.report, "\r\n");
  EXPECT_EQ(s.totals.filesThisCall, 0);
  EXPECT_EQ(s.node.record.kbToday, 0);
}

// 4096 bytes are 4 kB, above the threshold of 2, and 4 / 4 = 1 unit. The first file uses up the
// allowance of 1, and the second finds 0 and is refused. The last has 2 kB, which is not above the
// threshold, and its half unit rounds up to 1, so the allowance ends at -1.
TEST_F(CheckLimitsTest, AllowanceTestAndBookingInKilobyteUnits) {
  s.setup.record.allowanceCheck = "y";
  s.setup.record.allowanceThreshold = 2;
  s.setup.record.allowanceDivisor = 4;
  s.node.record.allowance = 1;
  CheckLimits(s, "C:\\A\\X.ZIP", 4096);
  EXPECT_FALSE(s.search.refused);
  EXPECT_EQ(s.node.record.allowance, 0);
  CheckLimits(s, "C:\\A\\Y.ZIP", 4096);
  EXPECT_TRUE(s.search.refused);
  EXPECT_EQ(s.outputs.report, "\r\nallowance\r\n");
  // A file under the threshold is not tested but still booked.
  s.outputs.report.clear();
  s.node.record.allowance = 0;
  CheckLimits(s, "C:\\A\\Z.ZIP", 2048);
  EXPECT_FALSE(s.search.refused);
  EXPECT_EQ(s.node.record.allowance, -1);
}

TEST_F(CheckLimitsTest, ReceivedBeforeMatchesOnlyTheExactAddressAndPath) {
  // The first line has a longer address and the second a longer path, each beginning with the
  // wanted one; neither may count. The third fits the second check, where the path is given in
  // lower case.
  testsupport::WriteFileText(
      dir_ / "zovix.rq",
      "2:246/10 C:\\A\\X.ZIP\r\n2:246/1 C:\\A\\X.ZIPX\r\n2:246/1 C:\\A\\Y.ZIP\r\n");
  CheckLimits(s, "C:\\A\\X.ZIP", 1000);
  EXPECT_EQ(s.outputs.report, "");
  EXPECT_EQ(s.totals.filesThisCall, 1);
  s.limits.filesPerDay = 0;  // a received file is not tested at all
  CheckLimits(s, "c:\\a\\y.zip", 1000);
  EXPECT_FALSE(s.search.refused);
  EXPECT_EQ(s.outputs.report, "again\r\n");
  EXPECT_EQ(s.totals.filesThisCall, 1);
}

// A log of sent files that cannot be read (locked) holds nothing: the file
// is tested and booked as any other, and the error is told.
TEST_F(CheckLimitsTest, AnUnreadableReceivedLogLeavesTheTestsAndTheBooking) {
  testsupport::WriteFileText(dir_ / "zovix.rq", "2:246/1 C:\\A\\X.ZIP\r\n");
  platform::testing::FailNext(platform::Op::Open, platform::kPermissionDenied);
  ::testing::internal::CaptureStderr();
  CheckLimits(s, "C:\\A\\X.ZIP", 1000);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("record locked (FILE: C:\\zovix.rq)"), std::string::npos) << said;
  EXPECT_FALSE(s.search.refused);
  EXPECT_EQ(s.outputs.report, "");
  EXPECT_EQ(s.totals.filesThisCall, 1);
  EXPECT_EQ(s.node.record.filesToday, 1);
}

// The log is read once per call: what it held at the first candidate
// answers for every later one, however long it is.
TEST_F(CheckLimitsTest, ReceivedBeforeIsReadOncePerCall) {
  std::string log;
  for (int i = 0; i < 5000; ++i)
    log += "2:246/" + std::to_string(i % 7) + " C:\\A\\F" + std::to_string(i) + ".ZIP\r\n";
  testsupport::WriteFileText(dir_ / "zovix.rq", log);
  EXPECT_TRUE(AlreadyReceived(s.step.log, s.paths, s.caller, s.receivedBefore, "C:\\A\\F1.ZIP"));
  EXPECT_FALSE(AlreadyReceived(s.step.log, s.paths, s.caller, s.receivedBefore,
                               "C:\\A\\F2.ZIP"));  // another caller's
  std::filesystem::remove(dir_ / "zovix.rq");
  EXPECT_TRUE(AlreadyReceived(s.step.log, s.paths, s.caller, s.receivedBefore, "c:\\a\\f4999.zip"));
  EXPECT_FALSE(
      AlreadyReceived(s.step.log, s.paths, s.caller, s.receivedBefore, "C:\\A\\F5000.ZIP"));
  // Another caller's lines are read for that caller.
  testsupport::WriteFileText(dir_ / "zovix.rq", log);
  s.caller.mainAddress = "2:246/2";
  EXPECT_TRUE(AlreadyReceived(s.step.log, s.paths, s.caller, s.receivedBefore, "C:\\A\\F2.ZIP"));

  // A call that finds no log has nothing received before.
  RunLog freshLog;
  RunPaths paths;
  Caller caller;
  ReceivedBefore known;
  paths.rqPath = "C:\\none.rq";
  caller.mainAddress = "2:246/1";
  EXPECT_FALSE(AlreadyReceived(freshLog, paths, caller, known, "C:\\A\\F1.ZIP"));
}

}  // namespace
}  // namespace requests
