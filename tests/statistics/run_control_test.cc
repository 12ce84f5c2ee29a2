// Start-up values: the task text, the switch words, the dates, the work
// directory and what the mailer's configuration gives.
#include <gtest/gtest.h>

#include "platform/dir.h"
#include "shared/open_specs.h"
#include "statistics/mailer_config.h"
#include "statistics/run_log.h"
#include "statistics/zovstat.h"
#include "statistics_fixture.h"
#include "support/files.h"
#include "support/fixtures.h"

namespace statistics {
namespace {

// The function returns the text and sets the number through its second argument, and both must
// agree. Missing, empty, zero or non-numeric input gives task 1.
TEST(TaskText, NumbersAndEverythingElse) {
  int16_t n = 0;
  EXPECT_EQ(TaskText(std::nullopt, n), "1");
  EXPECT_EQ(n, 1);
  for (const char* v : {"", "0", "abc", " "}) {
    EXPECT_EQ(TaskText(std::string(v), n), "1") << v;
    EXPECT_EQ(n, 1);
  }
  // The text is made from the number and not copied, so the leading zero goes.
  EXPECT_EQ(TaskText(std::string("07"), n), "7");
  EXPECT_EQ(n, 7);
  // Leading blanks are skipped and reading stops at the first character that is no digit.
  EXPECT_EQ(TaskText(std::string(" 12x"), n), "12");
}

// Switches are searched for as pieces of text, in either case, and need no blanks between them:
// YDYF sets both yesterday and files.
TEST(ParseSwitches, WordsAnywhereAndTheKillNumber) {
  Switches sw = ParseSwitches("tu monthly");
  EXPECT_TRUE(sw.overall);
  EXPECT_TRUE(sw.monthly);
  EXPECT_FALSE(sw.yesterday);
  sw = ParseSwitches("YDYF");
  EXPECT_TRUE(sw.yesterday && sw.files);
  EXPECT_FALSE(sw.help);
  EXPECT_TRUE(ParseSwitches("x -h").help);
  EXPECT_TRUE(ParseSwitches("?").help);
  EXPECT_EQ(ParseSwitches("TU KILL30").killDays, 30);
  // Blanks inside the number are passed over, so "3 0" is 30, and the S of the next word ends it.
  EXPECT_EQ(ParseSwitches("TU KILL 3 0 SM").killDays, 30);
  EXPECT_EQ(ParseSwitches("KILL").killDays, 0);
  // The switch counts even without a number, so kill and killDays have to be looked at separately.
  EXPECT_TRUE(ParseSwitches("KILL").kill);
  EXPECT_EQ(ParseSwitches("KILL-5").killDays, -5);
  // Too large a number is capped at the 16-bit maximum instead of raising an overflow.
  EXPECT_EQ(ParseSwitches("KILL99999999").killDays, 32767);
}

// Sets just the date; the other fields keep their defaults.
platform::DateTime Day(int y, int m, int d) {
  platform::DateTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  return t;
}

// The last month's name is filled in on the first of a month and empty otherwise. Yesterday comes
// in two forms, day first for showing and month first for comparing with call dates.
TEST(DatesFor, YesterdayAndTheMonthNames) {
  RunDates d = DatesFor(Day(1995, 6, 1));
  EXPECT_TRUE(d.firstOfMonth);
  // May is spelled "Mai" in these abbreviations, while the long date uses English names.
  EXPECT_EQ(d.lastMonthAbbrev, "Mai");
  EXPECT_EQ(d.monthAbbrev, "Jun");
  EXPECT_EQ(d.yesterdayShown, "31.05.1995");
  EXPECT_EQ(d.yesterdayCallDate, "05-31-1995");
  EXPECT_EQ(d.todayCallDate, "06-01-1995");
  EXPECT_EQ(d.longDate, "Thursday, 1st June 1995");
  d = DatesFor(Day(1996, 1, 1));
  // January looks back over the year's end, for the month name as for yesterday.
  EXPECT_EQ(d.lastMonthAbbrev, "Dec");
  EXPECT_EQ(d.yesterdayShown, "31.12.1995");
  d = DatesFor(Day(1996, 3, 1));
  // 1996 is a leap year, so the day before 1 March is the 29th.
  EXPECT_EQ(d.yesterdayShown, "29.02.1996");
  d = DatesFor(Day(1995, 5, 20));
  EXPECT_FALSE(d.firstOfMonth);
  EXPECT_EQ(d.lastMonthAbbrev, "");
  EXPECT_EQ(d.monthAbbrev, "Mai");
}

using StartUpTest = DriveTest;

// The first value that is set and not empty wins; with neither, the root of the current drive is
// used.
TEST_F(StartUpTest, WorkDirectoryEndsInOneBackslash) {
  EXPECT_EQ(WorkDirectory(std::string("C:\\TMP\\"), std::nullopt), "C:\\TMP\\");
  EXPECT_EQ(WorkDirectory(std::string("C:\\TMP"), std::string("C:\\OTHER")), "C:\\TMP\\");
  // An empty first value counts as not set.
  EXPECT_EQ(WorkDirectory(std::string(""), std::string("C:\\OTHER")), "C:\\OTHER\\");
  EXPECT_EQ(WorkDirectory(std::nullopt, std::nullopt),
            std::string(1, platform::CurrentDrive()) + ":\\");
  // A host path below the mapped directory comes back as a DOS path on C:, with its case kept.
  EXPECT_EQ(WorkDirectory(dir_.path() + "/work", std::nullopt), "C:\\work\\");
}

// zovstat's log writer: every text is a line, and one while no log is open
// goes to standard error without its leading line ends.
TEST_F(DriveTest, EveryTextIsALineAndWithoutALogItGoesToStandardError) {
  RunLog log;
  log.name = "C:\\zovix.err";
  ::testing::internal::CaptureStderr();
  // No file is open yet. The leading CR LF is dropped, the one inside stays, and a single LF ends
  // the text.
  LogLine(log, "\r\n----------  header\r\n+ 10:00:17  doing stats");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "----------  header\r\n+ 10:00:17  doing stats\n");
  // From here on the lines go to the file; the name alone, set above, was not enough.
  log.file = platform::File::Open(log.name, shared::kAppendShared);
  // An empty text still writes its line end, which is the CR LF at the start of the expected file.
  LogLine(log, "");
  LogLine(log, "? 10:00:17  C:\\zovix.err named");
  // Closed before the file is read back, so that nothing written is still held in a buffer.
  log.file.Close();
  EXPECT_EQ(testsupport::ReadFileText(dir_ / "zovix.err"),
            "\r\n? 10:00:17  C:\\zovix.err named\r\n");
}

// Each read starts from a known environment and an empty state, and the variables are removed
// again at the end, since they would outlive the test within the process.
class MailerConfigTest : public DriveTest {
 protected:
  void TearDown() override {
    for (const char* var : {"FD", "IM", "MCM"}) unsetenv(var);
    DriveTest::TearDown();
  }
  // Sets the mailer variables given ("FD=C:\\FD"), unsets the others and
  // reads; the DOS error raised, 0 when none.
  int Read(std::initializer_list<const char*> vars) {
    for (const char* v : {"FD", "IM", "MCM"}) unsetenv(v);
    for (std::string var : vars) {
      size_t eq = var.find('=');
      setenv(var.substr(0, eq).c_str(), var.substr(eq + 1).c_str(), 1);
    }
    // Resets the values of the last read; the empty results expected after Read({}) would
    // otherwise prove nothing.
    s = ZovStat{};
    s.task.taskText = "3";
    try {
      ReadMailerConfig(s.task, s.mailer, s.log);
    } catch (const platform::DosError& e) {
      // Returned as a number so that a test can compare it in one line; s keeps what had been set
      // before the error.
      return e.number;
    }
    return 0;
  }
  ZovStat s;
};

TEST_F(MailerConfigTest, TheFirstVariableSetWins) {
  testsupport::FdSetupBuilder().Write(dir_ / "FD/setup.fd");
  // FD is looked at before IM, so the directory of IM plays no part.
  ASSERT_EQ(Read({"FD=C:\\FD", "IM=C:\\IM"}), 0);
  EXPECT_EQ(s.mailer.kind, formats::MailerKind::FrontDoor);
  EXPECT_EQ(s.mailer.configFile, "C:\\FD\\setup.fd");
  EXPECT_EQ(s.log.currentFile, "C:\\FD\\setup.fd");
  EXPECT_EQ(Read({"IM=C:\\FD"}), platform::kFileNotFound);
  // IM points at the directory that holds setup.fd, but its own file there is fd.sys, which does
  // not exist. The name is set although the read fails.
  EXPECT_EQ(s.mailer.configFile, "C:\\FD\\fd.sys");
  // Unlike the missing fd.sys above, this raises no error, and the mailer's file name is still
  // set.
  ASSERT_EQ(Read({"MCM=C:\\MCM\\"}), 0);  // a missing McMail file is skipped
  EXPECT_EQ(s.mailer.configFile, "C:\\MCM\\MCMAIL3.cfg");
  ASSERT_EQ(Read({}), 0);
  EXPECT_EQ(s.mailer.kind, formats::MailerKind::None);
  EXPECT_EQ(s.mailer.configFile, "");
}

// Each case writes a fresh file and reads it whole; a field that no line sets must come out empty.
// Without a system directory, "\sema" gets the drive C: while "in" stays relative as IN\.
TEST_F(MailerConfigTest, McMailLines) {
  struct Case {
    std::vector<std::string> lines;
    const char *semaphore, *inbound, *sysop, *own;
  } cases[] = {
      {{"; SYSOP Commented", "SYSOPNAME  Jane  Doe ", "NOBLANK"}, "", "", "Jane  Doe", ""},
      // The first AKA line only.
      {{"AKA 1:2/3@fidonet", "AKA 2:2/2"}, "", "", "", "1:2/3"},
      // No system directory: a relative directory stays relative; SEMAPHOR
      // keeps its case where it has a drive.
      {{"SEMAPHORE \\sema", "INBOUND in"}, "C:\\SEMA\\", "IN\\", "", ""},
      {{"SEMAPHOR d:\\Sema", "INBOUND in", "SECUREINBOUND D:\\secin"},
       "d:\\Sema\\",
       "D:\\SECIN\\",
       "",
       ""},
  };
  for (const Case& c : cases) {
    testsupport::McMailCfgBuilder cfg;
    for (const std::string& line : c.lines) cfg.Line(line);
    cfg.Write(dir_ / "MCM/MCMAIL3.CFG");
    ASSERT_EQ(Read({"MCM=C:\\MCM"}), 0);
    EXPECT_EQ(s.mailer.systemDir, "");
    EXPECT_EQ(s.mailer.semaphoreDir, c.semaphore) << c.lines[0];
    EXPECT_EQ(s.mailer.inboundDir, c.inbound) << c.lines[0];
    EXPECT_EQ(s.mailer.sysopName, c.sysop) << c.lines[0];
    EXPECT_EQ(s.mailer.mainAddress, c.own) << c.lines[0];
  }
}

TEST_F(MailerConfigTest, SetupFileFields) {
  struct Case {
    const char* what;
    testsupport::FdSetupBuilder setup;
    std::string system, semaphore, inbound, sysop, own;
  } cases[] = {
      {"against the system directory, the sysop as read",
       testsupport::FdSetupBuilder()
           .SystemDir("sys")
           .SemaphoreDir("")
           .InboundDir("\\")
           .InboundDir2("IN")
           .SysopName(" Sysop Name\t")
           .Address(2, 240, 1, 5),
       "C:\\FD\\sys\\", "C:\\FD\\SYS\\", "C:\\FD\\SYS\\IN\\", " Sysop Name\t", "2:240/1.5"},
      {"a field of blanks is not empty: the root of the system directory's drive",
       testsupport::FdSetupBuilder()
           .SystemDir("d:\\sys")
           .SemaphoreDir("  ")
           .InboundDir("in")
           .Address(2, 240, 1),
       "d:\\sys\\", "D:\\", "D:\\SYS\\IN\\", "", "2:240/1"},
  };
  for (const Case& c : cases) {
    c.setup.Write(dir_ / "FD/SETUP.FD");
    ASSERT_EQ(Read({"FD=C:\\FD"}), 0) << c.what;
    // Compared with its case, as this is the one directory not turned into capitals.
    EXPECT_EQ(s.mailer.systemDir, c.system) << c.what;
    EXPECT_EQ(s.mailer.semaphoreDir, c.semaphore) << c.what;
    EXPECT_EQ(s.mailer.inboundDir, c.inbound) << c.what;
    EXPECT_EQ(s.mailer.sysopName, c.sysop) << c.what;
    EXPECT_EQ(s.mailer.mainAddress, c.own) << c.what;
  }
  // An address word above 32767 is an overflow.
  testsupport::FdSetupBuilder()
      .SystemDir("C:\\FD\\")
      .Address(2, 40000, 1)
      .Write(dir_ / "FD/SETUP.FD");
  // The address parts are held as signed 16-bit numbers, whose top value is 32767, so a net of
  // 40000 does not fit.
  EXPECT_EQ(Read({"FD=C:\\FD"}), platform::kOverflow);
}

}  // namespace
}  // namespace statistics
