// The mailer's configuration as the request processor reads it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing.h"
#include "requests/session.h"
#include "requests/startup.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace requests {
namespace {

TEST(McMailLines, KeywordsByPrefixAndTheirPaths) {
  MailerContext s;
  s.dir = "D:\\MCM\\";
  std::string secure;
  // The lines run in order on the same context, so the bare SYSOP overwrites the name set by the
  // line before it. The address loses its domain: 2:5020/1@fidonet is stored as 2:5020/1.
  for (std::string line : {"SEMAPHORES \\sema", "; INBOUND c:\\commented", "INBOUND inb",
                           "SYSOP   Mc  Sysop ", "SYSOP", "AKA 2:5020/1@fidonet", "AKA 1:1/1"})
    ApplyMcMailLine(s, line, secure);
  // A path with a leading backslash takes only the drive of the mailer directory, a relative one
  // is appended to the whole directory. Both come out in upper case with a closing backslash.
  EXPECT_EQ(s.semaphoreDir, "D:\\SEMA\\");
  EXPECT_EQ(s.inboundDir, "D:\\MCM\\INB\\");
  EXPECT_EQ(s.sysopName, "SYSOP");  // a line of the keyword alone gives the keyword
  ASSERT_EQ(s.ownAddresses.size(), 2u);
  EXPECT_EQ(s.ownAddresses[0], "2:5020/1");
  EXPECT_EQ(s.ownAddresses[1], "1:1/1");
  // The secure inbound goes into the caller's string, not into the context.
  ApplyMcMailLine(s, "SECUREINBOUND e:\\secure", secure);
  EXPECT_EQ(secure, "E:\\SECURE\\");
  // Two addresses are held already, so twelve more would make 14; the list stops growing at ten.
  for (int i = 0; i < 12; ++i) ApplyMcMailLine(s, "AKA 3:3/" + std::to_string(i), secure);
  EXPECT_EQ(s.ownAddresses.size(), 10u);
}

// A path that names its drive comes back untouched, even in lower case, while the completed ones
// are raised to upper case.
TEST(MakeMailerAbsolute, DriveRootAndRelative) {
  MailerContext s;
  s.dir = "c:\\fd\\";
  EXPECT_EQ(MakeMailerAbsolute(s, "d:\\sema\\"), "d:\\sema\\");
  EXPECT_EQ(MakeMailerAbsolute(s, "\\SEMA\\"), "C:\\SEMA\\");
  EXPECT_EQ(MakeMailerAbsolute(s, "netmail\\"), "C:\\FD\\NETMAIL\\");
  EXPECT_EQ(MakeMailerAbsolute(s, ""), "C:\\FD\\");
}

class FdSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drive C: is mapped to the temporary directory, so setupPath and the builder's FD/setup.fd
    // mean the same file.
    setenv("ZOVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    platform::testing::ResetAll();
    s.kind = MailerKind::FrontDoor;
    s.dir = "C:\\FD\\";
    s.setupPath = "C:\\FD\\setup.fd";
  }
  // The environment belongs to the whole process; a mapping left behind would reach later tests.
  void TearDown() override { unsetenv("ZOVDRIVES"); }
  testsupport::TempDir dir_;
  RunLog log;
  MailerContext s;
};

TEST_F(FdSetupTest, FieldsPoliciesAndTheSecondInbound) {
  testsupport::FdSetupBuilder()
      .SystemDir("sys")
      .SemaphoreDir("\\SEMA")
      .InboundDir("D:")
      .InboundDir2("in2")
      .SysopName("\tThe Sysop ")
      .RequestPolicy(12)
      .Write(dir_ / "FD/setup.fd");
  ReadFdSetup(log, s);
  EXPECT_EQ(s.systemDir, "C:\\FD\\SYS\\");
  EXPECT_EQ(s.semaphoreDir, "C:\\SEMA\\");
  // The second inbound field, when filled, wins over the first, here D:.
  EXPECT_EQ(s.inboundDir, "C:\\FD\\IN2\\");
  EXPECT_EQ(s.sysopName, "The Sysop");
  EXPECT_EQ(s.requestPolicy, 1);
}

TEST_F(FdSetupTest, EmptySemaphoreFieldIsTheMailerDirectoryAndOtherPolicyBytesAcceptAll) {
  testsupport::FdSetupBuilder().SystemDir("C:\\FD").InboundDir("C:\\IN").RequestPolicy(77).Write(
      dir_ / "FD/setup.fd");
  ReadFdSetup(log, s);
  EXPECT_EQ(s.semaphoreDir, "C:\\FD\\");
  EXPECT_EQ(s.inboundDir, "C:\\IN\\");
  EXPECT_EQ(s.requestPolicy, 0);
}

}  // namespace
}  // namespace requests
