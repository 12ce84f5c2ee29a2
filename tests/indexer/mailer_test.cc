// The mailer's configuration as zovindex reads it, through its own step.
#include "indexer/mailer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "indexer_fixture.h"
#include "support/expect_stop.h"
#include "support/fixtures.h"

namespace indexer {
namespace {

class MailerConfigTest : public IndexerTest {
 protected:
  void TearDown() override {
    for (const char* var : {"FD", "IM", "MCM"}) ::unsetenv(var);
  }
  // Sets the mailer variables given ("FD=C:\\FD"), unsets the others and
  // reads; the DOS error raised, 0 when none, -1 for the end of the run.
  int Read(std::initializer_list<const char*> vars) {
    for (const char* var : {"FD", "IM", "MCM"}) ::unsetenv(var);
    for (std::string var : vars) {
      size_t eq = var.find('=');
      ::setenv(var.substr(0, eq).c_str(), var.substr(eq + 1).c_str(), 1);
    }
    try {
      std::optional<shared::Stop> stop =
          testsupport::StopOf([&] { ReadMailerConfig(run_.task, run_.mailer, run_.step.log); });
      if (stop) {
        EXPECT_EQ(stop->kind, shared::StopKind::Exit);
      }
      return stop ? -1 : 0;
    } catch (const platform::DosError& e) {
      return e.number;
    }
  }
};

TEST_F(MailerConfigTest, McMailLines) {
  struct Case {
    std::vector<std::string> lines;
    const char *netmail, *semaphore, *main;
    std::vector<std::string> own;
  } cases[] = {
      {{"NETMAIL   e:\\mail", "SEMAPHORE \\sema"}, "E:\\MAIL\\", "C:\\SEMA\\", "", {}},
      // The last line wins; a relative value is below the McMail directory.
      {{"SEMAPHOR d:\\Sema", "semaphor flags"}, "", "C:\\MCM\\FLAGS\\", "", {}},
      {{"SEMAPHOR d:\\Sema"}, "", "D:\\SEMA\\", "", {}},
      // Every AKA line counts, the first is the main address.
      {{"\tAKA\t2:246/1.5@fidonet", "AKA 9:99/9", "AKAS 7:7/7"},
       "",
       "",
       "2:246/1.5",
       {"2:246/1.5", "9:99/9", "7:7/7"}},
      // Comments, lone keywords and keywords the index builder does not take.
      {{"; NETMAIL C:\\COMMENT", "NETMAIL", "INBOUND C:\\IN", "SYSOP The Sysop"}, "", "", "", {}},
  };
  for (const Case& c : cases) {
    testsupport::McMailCfgBuilder cfg;
    for (const std::string& line : c.lines) cfg.Line(line);
    cfg.Write(H("c/MCM/MCMAIL1.CFG"));
    ASSERT_EQ(Read({"MCM=C:\\MCM"}), 0);
    EXPECT_EQ(run_.mailer.kind, formats::MailerKind::McMail);
    EXPECT_EQ(run_.mailer.configFile, "C:\\MCM\\MCMAIL1.cfg");
    EXPECT_EQ(run_.mailer.systemDir, "C:\\MCM\\");
    EXPECT_EQ(run_.mailer.netmailDir, c.netmail) << c.lines[0];
    EXPECT_EQ(run_.mailer.semaphoreDir, c.semaphore) << c.lines[0];
    EXPECT_EQ(run_.mailer.mainAddress, c.main) << c.lines[0];
    EXPECT_EQ(run_.mailer.ownAddresses, c.own) << c.lines[0];
    EXPECT_EQ(run_.mailer.inboundDir, "") << c.lines[0];
    EXPECT_EQ(run_.mailer.sysopName, "") << c.lines[0];
  }
  // A missing McMail file gives nothing, and no error.
  ::remove(H("c/MCM/MCMAIL1.CFG").c_str());
  ASSERT_EQ(Read({"MCM=C:\\MCM"}), 0);
  EXPECT_EQ(run_.mailer.semaphoreDir, "");
  EXPECT_EQ(run_.step.log.currentFile, "C:\\MCM\\MCMAIL1.cfg");
}

TEST_F(MailerConfigTest, SetupFileFields) {
  struct Case {
    const char* what;
    testsupport::FdSetupBuilder setup;
    const char *system, *netmail, *semaphore, *main;
  } cases[] = {
      {"relative, root and drive",
       testsupport::FdSetupBuilder().SystemDir("sys").NetmailDir("NETMAIL").SemaphoreDir("\\SEMA"),
       "C:\\FD\\SYS\\", "C:\\FD\\NETMAIL\\", "C:\\SEMA\\", "0:0/0"},
      {"a drive keeps its case, empty is the mailer directory",
       testsupport::FdSetupBuilder().SemaphoreDir("d:\\sema").Address(2, 246, 1, 5), "C:\\",
       "C:\\FD\\", "d:\\sema\\", "2:246/1.5"},
      {"cleaned, and a field of blanks is the root",
       testsupport::FdSetupBuilder().NetmailDir("  out\t").SemaphoreDir("   ").Address(2, 246, 1),
       "C:\\", "C:\\FD\\OUT\\", "C:\\", "2:246/1"},
  };
  for (const Case& c : cases) {
    c.setup.Write(H("c/FD/SETUP.FD"));
    ASSERT_EQ(Read({"FD=C:\\FD"}), 0) << c.what;
    EXPECT_EQ(run_.mailer.configFile, "C:\\FD\\SETUP.FD");
    EXPECT_EQ(run_.mailer.systemDir, c.system) << c.what;
    EXPECT_EQ(run_.mailer.netmailDir, c.netmail) << c.what;
    EXPECT_EQ(run_.mailer.semaphoreDir, c.semaphore) << c.what;
    EXPECT_EQ(run_.mailer.mainAddress, c.main) << c.what;
  }
  // A host path is cleaned before it takes its DOS form, so blanks around it
  // do not hide it.
  testsupport::FdSetupBuilder().NetmailDir(" " + H("c/Net") + "\t").Write(H("c/FD/SETUP.FD"));
  ASSERT_EQ(Read({"FD=C:\\FD"}), 0);
  EXPECT_EQ(run_.mailer.netmailDir, "C:\\Net\\");
  testsupport::FdSetupBuilder().Address(2, 40000, 1).Write(H("c/IM/FD.SYS"));
  EXPECT_EQ(Read({"IM=C:\\IM"}), platform::kOverflow);
  EXPECT_EQ(run_.step.log.currentFile, "C:\\IM\\FD.SYS");
  EXPECT_EQ(Read({"IM=C:\\FD"}), platform::kFileNotFound);
}

TEST_F(MailerConfigTest, ExactlyOneMailerVariable) {
  testsupport::FdSetupBuilder().Write(H("c/FD/SETUP.FD"));
  EXPECT_EQ(Read({}), -1);
  EXPECT_EQ(Read({"FD=C:\\FD", "MCM=C:\\MCM"}), -1);
  EXPECT_EQ(Read({"FD=C:\\FD", "MCM="}), 0);
  EXPECT_EQ(run_.mailer.kind, formats::MailerKind::FrontDoor);
}

TEST(Mailer, PasswordListName) {
  shared::MailerSettings m;
  m.systemDir = "C:\\FD\\SYS\\";
  m.kind = formats::MailerKind::FrontDoor;
  EXPECT_EQ(PasswordListName(m), "C:\\FD\\SYS\\request.FD");
  m.kind = formats::MailerKind::InterMail;
  EXPECT_EQ(PasswordListName(m), "C:\\FD\\SYS\\REQUEST.CFG");
  m.kind = formats::MailerKind::McMail;
  EXPECT_EQ(PasswordListName(m), "");
}

}  // namespace
}  // namespace indexer
