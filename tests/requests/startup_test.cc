// Start-up: the task text, the command tail and its usage test, and the
// mailer's configuration as the request processor reads it, through its own
// steps.
#include <gtest/gtest.h>

#include <cstdlib>

#include "formats/mailer_setup.h"
#include "platform/dos_error.h"
#include "platform/testing.h"
#include "requests/log.h"
#include "requests/session.h"
#include "requests/startup.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace requests {
namespace {

class MailerConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    platform::testing::ResetAll();
    // The task text becomes part of the McMail file name: "1" leads to MCMAIL1.CFG, the name the
    // tests write.
    run_.taskText = "1";
    // With no mailer variable set, this directory comes back as the mailer directory.
    paths_.currentDir = "C:\\WORK\\";
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a variable left set here would still be
    // there for the next test.
    for (const char* var : {"ZOVDRIVES", "FD", "IM", "MCM"}) unsetenv(var);
  }
  // Sets the one mailer variable given ("FD=C:\\FD", or none), detects the
  // mailer and reads; the DOS error raised, 0 when none.
  int Read(const std::string& var) {
    // All three are cleared because the first one set wins: an FD left from an earlier call would
    // hide the MCM under test.
    for (const char* v : {"FD", "IM", "MCM"}) unsetenv(v);
    // The split is at the first "=", so "FD=C:\FD" sets FD to C:\FD.
    if (!var.empty())
      setenv(var.substr(0, var.find('=')).c_str(), var.substr(var.find('=') + 1).c_str(), 1);
    // A fresh context keeps values of the previous call from passing for values read now; several
    // cases expect empty fields.
    mailer_ = MailerContext{};
    DetectMailer(run_, paths_, mailer_);
    // Detection stays outside the try: a DOS error raised there reaches the test as an exception
    // and is not returned as a read error.
    try {
      ReadMailerConfig(log_, mailer_);
    } catch (const platform::DosError& e) {
      return e.number;
    }
    return 0;
  }

  testsupport::TempDir dir_;
  Invocation run_;
  RunPaths paths_;
  RunLog log_;
  MailerContext mailer_;
};

// A directory with no drive or leading "\" goes below the mailer directory, so "inb" gives
// C:\MCM\INB\, upper-cased and closed with "\". A line starting with ";" is skipped, and
// SECUREINBOUND keeps its place against the INBOUND after it. Of two SYSOP lines the later counts;
// blanks around a name go, those inside it stay. "AKAS 7:7/7" and a bare "AKA" add no address.
TEST_F(MailerConfigTest, McMailLines) {
  struct Case {
    std::vector<std::string> lines;
    const char *semaphore, *inbound, *sysop;
    std::vector<std::string> own;
  } cases[] = {
      // Keywords by prefix; "\" takes the McMail directory's drive.
      {{"SEMAPHORES \\sema", "; INBOUND c:\\commented", "INBOUND inb"},
       "C:\\SEMA\\",
       "C:\\MCM\\INB\\",
       "",
       {}},
      {{"SEMAPHOR d:\\Sema", "SECUREINBOUND e:\\secure", "INBOUND inb"},
       "D:\\SEMA\\",
       "E:\\SECURE\\",
       "",
       {}},
      // A line of the keyword alone gives the keyword.
      {{"SYSOP   Mc  Sysop ", "SYSOP"}, "", "", "SYSOP", {}},
      {{"SYSOP   Mc  Sysop "}, "", "", "Mc  Sysop", {}},
      // AKA with its blank, a domain dropped.
      {{"AKA 2:5020/1@fidonet", "AKAS 7:7/7", "AKA", "AKA 1:1/1"},
       "",
       "",
       "",
       {"2:5020/1", "1:1/1"}},
  };
  for (const Case& c : cases) {
    testsupport::McMailCfgBuilder cfg;
    for (const std::string& line : c.lines) cfg.Line(line);
    cfg.Write(dir_ / "MCM/MCMAIL1.CFG");
    // The read must succeed before the fields mean anything, hence an assertion that leaves the
    // test.
    ASSERT_EQ(Read("MCM=C:\\MCM"), 0);
    EXPECT_EQ(mailer_.configFile, "C:\\MCM\\MCMAIL1.CFG");
    EXPECT_EQ(mailer_.responsePrefix, "+");
    EXPECT_EQ(mailer_.systemDir, "C:\\MCM\\");
    EXPECT_EQ(mailer_.semaphoreDir, c.semaphore) << c.lines[0];
    EXPECT_EQ(mailer_.inboundDir, c.inbound) << c.lines[0];
    EXPECT_EQ(mailer_.sysopName, c.sysop) << c.lines[0];
    EXPECT_EQ(mailer_.ownAddresses, c.own) << c.lines[0];
    // The main address is the first AKA taken, here 2:5020/1, and is empty when there is none.
    EXPECT_EQ(mailer_.mainAddress, c.own.empty() ? "" : c.own.front()) << c.lines[0];
  }
  // Ten AKA lines count.
  testsupport::McMailCfgBuilder cfg;
  // Twelve addresses are written, 3:3/0 to 3:3/11, two more than are kept; the surplus raises no
  // error.
  for (int i = 0; i < 12; ++i) cfg.Aka("3:3/" + std::to_string(i));
  cfg.Write(dir_ / "MCM/MCMAIL1.CFG");
  ASSERT_EQ(Read("MCM=C:\\MCM"), 0);
  EXPECT_EQ(mailer_.ownAddresses.size(), 10u);
  // A missing McMail file is the open's error, naming the file.
  ::remove((dir_ / "MCM/MCMAIL1.CFG").c_str());
  EXPECT_EQ(Read("MCM=C:\\MCM"), platform::kFileNotFound);
  // The log holds the file's name although the open failed, so an error report can still name it.
  EXPECT_EQ(log_.lastFile, "FILE: C:\\MCM\\MCMAIL1.CFG");
}

// "D:" is too short to be an inbound directory, so the second field, "in2", is used and completed
// to C:\FD\IN2\. With neither field given the result is C:\. The bytes put in at 9407 come back as
// the system directory: the text stops before the NUL, the "x" behind it is dropped, and a path
// with its own drive keeps its lower case.
TEST_F(MailerConfigTest, SetupFileFields) {
  struct Case {
    const char* what;
    testsupport::FdSetupBuilder setup;
    std::string system, semaphore, inbound, sysop;
    // The policy expected after reading, not the byte in the file: 12 gives 1, 10 gives 2, and 77
    // gives 0.
    int16_t policy;
  } cases[] = {
      {"the second inbound when the first is too short",
       testsupport::FdSetupBuilder()
           .SystemDir("sys")
           .SemaphoreDir("\\SEMA")
           .InboundDir("D:")
           .InboundDir2("in2")
           .SysopName("\tThe Sysop ")
           .RequestPolicy(12),
       "C:\\FD\\SYS\\", "C:\\SEMA\\", "C:\\FD\\IN2\\", "The Sysop", 1},
      {"an empty semaphore field is the mailer directory, other policy bytes accept all",
       testsupport::FdSetupBuilder().SystemDir("C:\\FD").InboundDir("C:\\IN").RequestPolicy(77),
       "C:\\FD\\", "C:\\FD\\", "C:\\IN\\", "", 0},
      {"a field of blanks is empty, a text ends at its NUL or after 80 bytes",
       testsupport::FdSetupBuilder()
           .SemaphoreDir("   ")
           .SysopName(std::string(90, 'S'))
           .Raw(9407, std::string("d:\\sys") + '\0' + "x")
           .RequestPolicy(10),
       "d:\\sys\\", "C:\\FD\\", "C:\\", std::string(80, 'S'), 2},
  };
  for (const Case& c : cases) {
    c.setup.Write(dir_ / "FD/setup.fd");
    ASSERT_EQ(Read("FD=C:\\FD"), 0) << c.what;
    EXPECT_EQ(mailer_.configFile, "C:\\FD\\setup.fd");
    EXPECT_EQ(mailer_.systemDir, c.system) << c.what;
    EXPECT_EQ(mailer_.semaphoreDir, c.semaphore) << c.what;
    EXPECT_EQ(mailer_.inboundDir, c.inbound) << c.what;
    EXPECT_EQ(mailer_.sysopName, c.sysop) << c.what;
    EXPECT_EQ(mailer_.requestPolicy, c.policy) << c.what;
    EXPECT_EQ(mailer_.mainAddress, "") << "the own addresses come with the caller";
  }
  // The loop has left setup.fd in this directory, but under IM the file looked for is fd.sys, so
  // the read fails all the same.
  ASSERT_EQ(Read("IM=C:\\FD"), platform::kFileNotFound);
  EXPECT_EQ(log_.lastFile, "FILE: C:\\FD\\fd.sys");
  EXPECT_EQ(mailer_.responsePrefix, "");
}

TEST_F(MailerConfigTest, TheFirstVariableSetWinsAndWithoutOneNothingIsRead) {
  // No mailer at all is not an error: the read returns 0, and the configuration file name stays
  // empty.
  ASSERT_EQ(Read(""), 0);
  EXPECT_EQ(mailer_.kind, formats::MailerKind::None);
  EXPECT_EQ(mailer_.mailerDir, "C:\\WORK\\");
  EXPECT_EQ(mailer_.configFile, "");
  EXPECT_EQ(mailer_.responsePrefix, "");
  testsupport::FdSetupBuilder().Write(dir_ / "FD/setup.fd");
  // MCM is set before FD to show that the order of setting does not matter. Read() cannot be used
  // here, as it leaves at most one variable set.
  setenv("MCM", "C:\\MCM", 1);
  setenv("FD", "C:\\FD", 1);
  mailer_ = MailerContext{};
  DetectMailer(run_, paths_, mailer_);
  EXPECT_EQ(mailer_.kind, formats::MailerKind::FrontDoor);
  EXPECT_EQ(mailer_.responsePrefix, "+");
}

// A missing, empty, zero or non-numeric value falls back to task 1. Otherwise the number is
// written out again without its sign position, so "07" becomes "7", and "-3" becomes "3" with the
// number 3 as well.
TEST(TaskText, ValueWithoutItsSignPosition) {
  struct Case {
    std::optional<std::string> value;
    std::string text;
    int number;
  } cases[] = {{std::nullopt, "1", 1}, {"", "1", 1},     {"0", "1", 1},  {"abc", "1", 1},
               {"07", "7", 7},         {"12", "12", 12}, {" 3", "3", 3}, {"-3", "3", 3}};
  for (const auto& c : cases) {
    // No case expects 0, so a number the call failed to set would show.
    int16_t n = 0;
    EXPECT_EQ(TaskTextFromValue(c.value, n), c.text);
    EXPECT_EQ(n, c.number);
  }
}

// An empty tail asks for the usage too. A leading blank is dropped before the comparison, but a
// trailing one stays and makes "/? " something else. Lower case matches only because UpperTail
// runs first.
TEST(UsageTail, WholeTailIsCompared) {
  EXPECT_TRUE(IsUsageTail(UpperTail("")));
  EXPECT_TRUE(IsUsageTail(UpperTail(" /?")));
  EXPECT_TRUE(IsUsageTail(UpperTail("/h")));
  EXPECT_TRUE(IsUsageTail(UpperTail("-H")));
  EXPECT_FALSE(IsUsageTail(UpperTail("/? ")));
  EXPECT_FALSE(IsUsageTail(UpperTail("/?x")));
  EXPECT_FALSE(IsUsageTail(UpperTail("SRIF")));
}

TEST(CommandTail, LeadingBlanksGoTrailingOnesStayAndTheSpellingIsKept) {
  Invocation run;
  TakeCommandTail("  srif c:\\Mailer\\x.srf ", run);
  EXPECT_EQ(run.commandTailAsGiven, "srif c:\\Mailer\\x.srf ");
  EXPECT_EQ(run.commandTail, "SRIF C:\\MAILER\\X.SRF ");
  EXPECT_TRUE(run.srif);
  // The same Invocation is used again on purpose: the srif flag left true by the first call has to
  // be cleared by a tail that does not begin with that word.
  TakeCommandTail(" 2:240/5 S0 ", run);
  EXPECT_FALSE(run.srif);
}

}  // namespace
}  // namespace requests
