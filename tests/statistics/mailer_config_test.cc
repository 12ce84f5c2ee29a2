// What zovstat takes from the mailer's configuration.
#include "statistics/mailer_config.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos_error.h"
#include "statistics_fixture.h"
#include "support/fixtures.h"

namespace statistics {
namespace {

// The variables are process-wide, so they are removed after each test; otherwise a later one could
// find a mailer it did not set.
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
      // Splits at the first equals sign, so a value may itself contain one.
      size_t eq = var.find('=');
      setenv(var.substr(0, eq).c_str(), var.substr(eq + 1).c_str(), 1);
    }
    // Starts from an empty state, so a value left by the previous Read cannot satisfy a check.
    s = ZovStat{};
    s.task.taskText = "3";
    try {
      ReadMailerConfig(s.task, s.mailer, s.log);
    } catch (const platform::DosError& e) {
      // The state stays as it was when the error came, which lets a test look at the file name
      // after a failed read.
      return e.number;
    }
    return 0;
  }
  ZovStat s;
};

TEST_F(MailerConfigTest, TheFirstVariableSetWins) {
  testsupport::FdSetupBuilder().Write(dir_ / "FD/setup.fd");
  // Both variables are set and FD is taken; the directory of IM does not even exist.
  ASSERT_EQ(Read({"FD=C:\\FD", "IM=C:\\IM"}), 0);
  EXPECT_EQ(s.mailer.kind, formats::MailerKind::FrontDoor);
  EXPECT_EQ(s.mailer.configFile, "C:\\FD\\setup.fd");
  EXPECT_EQ(s.log.currentFile, "C:\\FD\\setup.fd");
  EXPECT_EQ(Read({"IM=C:\\FD"}), platform::kFileNotFound);
  // The name is stored before the file is read, so it is known although the read failed.
  EXPECT_EQ(s.mailer.configFile, "C:\\FD\\fd.sys");
  ASSERT_EQ(Read({"MCM=C:\\MCM\\"}), 0);  // a missing McMail file is skipped
  // The directory was given with a backslash and gets no second one.
  EXPECT_EQ(s.mailer.configFile, "C:\\MCM\\MCMAIL3.cfg");
  ASSERT_EQ(Read({}), 0);
  EXPECT_EQ(s.mailer.kind, formats::MailerKind::None);
  EXPECT_EQ(s.mailer.configFile, "");
}

// Comment lines and lines without a blank give nothing. A value loses its outer blanks but keeps
// the inner ones, and an address loses its domain. A secure inbound directory takes precedence
// over the plain one.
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
    // Written in capitals while the reader asks for MCMAIL3.cfg, so this also relies on DOS names
    // ignoring case.
    cfg.Write(dir_ / "MCM/MCMAIL3.CFG");
    ASSERT_EQ(Read({"MCM=C:\\MCM"}), 0);
    EXPECT_EQ(s.mailer.systemDir, "");
    EXPECT_EQ(s.mailer.semaphoreDir, c.semaphore) << c.lines[0];
    EXPECT_EQ(s.mailer.inboundDir, c.inbound) << c.lines[0];
    EXPECT_EQ(s.mailer.sysopName, c.sysop) << c.lines[0];
    EXPECT_EQ(s.mailer.mainAddress, c.own) << c.lines[0];
  }
}

// The system directory keeps its case while the directories derived from it come out in capitals.
// An empty semaphore field falls back to the system directory, and the point appears in the
// address just when it is set, as in 2:240/1.5.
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
  // The record's numbers are signed 16-bit values, so 40000 raises the DOS overflow error instead
  // of turning negative.
  EXPECT_EQ(Read({"FD=C:\\FD"}), platform::kOverflow);
}

}  // namespace
}  // namespace statistics
