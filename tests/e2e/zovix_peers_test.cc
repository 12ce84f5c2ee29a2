// Real peers judge what zovix writes: Debian's crashmail tosses the report
// packet into a netmail directory; two binkd nodes on 127.0.0.1 hand a file
// request to zovix over SRIF and the calling node receives the files and the
// report.
#include <unistd.h>

#include "formats/stored_message.h"
#include "support/binkd_node.h"
#include "support/crashmail.h"
#include "support/peer_required.h"
#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

constexpr const char* kCrashmail = testsupport::kCrashmailPath;
using testsupport::kBinkd;

std::vector<std::string> Named(const std::string& dir, const std::string& suffix) {
  return testsupport::NamesEndingIn(dir, suffix);
}

// Tosses the packet with crashmail and returns the imported netmail
// messages; no packet or message may end up bad.
std::vector<formats::StoredMessage> Toss(const std::string& cmdir, const std::string& packetPath) {
  testsupport::TossResult t = testsupport::TossPacket(cmdir, packetPath);
  EXPECT_EQ(t.exitCode, 0);
  EXPECT_TRUE(t.badPackets.empty()) << t.log;
  EXPECT_TRUE(t.badMessages.empty());
  return t.messages;
}

std::string Field(const std::string& raw) { return raw.substr(0, raw.find('\0')); }

class ZovixPeers : public ZovixTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
    z.AddFile(area, "README.TXT", std::string(3000, 'r'), "README.TXT Read me first");
  }
};

TEST_F(ZovixPeers, CrashmailTossesTheReportPacket) {
  ZOV_REQUIRE_PROGRAM(kCrashmail);
  Request("FILE1.ZIP\r\nREADME.TXT\r\nNOSUCH.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  auto messages = Toss(Host("C:\\CM"), Host("C:\\WORK\\11F6B34A.PKT"));
  ASSERT_EQ(messages.size(), 1u);
  const auto& m = messages[0];
  EXPECT_EQ(Field(m.fromName), "Sysop Name");
  EXPECT_EQ(Field(m.toName), "John Smith");
  EXPECT_EQ(Field(m.subject), "Your request-result 2:5020/1 :");
  EXPECT_NE(m.text.find("FILE1.ZIP          100 First file\r"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("NOSUCH.ZIP             not found"), std::string::npos);
  EXPECT_NE(m.text.find("--- Zovix v1.18 (2:5020/1)"), std::string::npos);
}

using testsupport::BinkdDaemon;
using testsupport::FreePort;

TEST_F(ZovixPeers, BinkdHandsARequestOverSrifAndTheCallerGetsFilesAndReport) {
  ZOV_REQUIRE_PROGRAM(kBinkd);
  z.WriteConfig();
  z.WriteIndex();
  testsupport::McMailCfgBuilder()
      .Semaphore("C:\\FD\\SEMA")
      .Sysop("Sysop Name")
      .Aka("2:5020/1@fidonet")
      .Inbound("C:\\FD\\IN")
      .Write(Host("C:\\MCM\\MCMAIL1.CFG"));
  int port1 = FreePort(), port2 = FreePort();
  std::string n1 = Host("C:\\NODE1"), n2 = Host("C:\\NODE2");
  std::string wrapper = std::string(ZOV_SOURCE_DIR) + "/requests/binkd-srif-wrapper.sh";
  std::string cfg1 = testsupport::BinkdNodeConfig(n1, "2:5020/1", "Sysop Name", port1,
                                                  {{"2:5020/2", port2}}, "/bin/sh " + wrapper);
  std::string cfg2 =
      testsupport::BinkdNodeConfig(n2, "2:5020/2", "Node Two Sysop", 0, {{"2:5020/1", port1}}, "");
  // The request of node 2, in its outbound for node 1 (net 5020 = 139ch).
  testsupport::WriteFileText(n2 + "/outb/139c0001.req", "FILE1.ZIP\r\nREADME.TXT\r\n");

  BinkdDaemon node1({kBinkd, "-s", cfg1},
                    {"PATH=/usr/sbin:/usr/bin:/bin", "TZ=UTC", "ZOVDRIVES=C:=" + z.Root(), "TASK=1",
                     "ZOVIX=C:\\ZOV", "MCM=" + Host("C:\\MCM"), "ZOVWORK=" + Host("C:\\WORK"),
                     std::string("ZOVIXEXE=") + ZOVIX_EXE, "ZOVCLOCK=1995-05-20 10:00:00"},
                    n1 + "/binkd.out");
  ASSERT_TRUE(node1.Running());
  ASSERT_TRUE(testsupport::WaitUntilAccepting(port1))
      << testsupport::ReadFileText(n1 + "/binkd.log");
  testsupport::RunOptions poll;
  poll.args = {"-p", "-P", "2:5020/1", cfg2};
  poll.env = {{"PATH", "/usr/sbin:/usr/bin:/bin"}};
  poll.workDir = n2;
  poll.timeoutSeconds = 60;
  auto r = testsupport::RunProgram(kBinkd, poll);
  node1.Stop();
  ASSERT_FALSE(r.timedOut);
  std::string log1 = testsupport::ReadFileText(n1 + "/binkd.log");

  // Node 2 received the files and the report; node 1 sent them all.
  EXPECT_EQ(testsupport::ReadFileText(n2 + "/inb/FILE1.ZIP"), std::string(100, 'a')) << log1;
  EXPECT_EQ(testsupport::ReadFileText(n2 + "/inb/README.TXT"), std::string(3000, 'r'));
  ASSERT_TRUE(testsupport::FileExists(n2 + "/inb/11F6B34A.PKT")) << log1;
  EXPECT_EQ(log1.find("unknown predictor"), std::string::npos) << log1;
  // The report was sent with "-": binkd removed it; the wrapper its SRIF copy.
  EXPECT_FALSE(z.Exists("C:\\WORK\\11F6B34A.PKT"));
  EXPECT_TRUE(Named(Host("C:\\MCM"), "$1").empty());
  // The caller's record: the secured, listed session of node 2.
  auto nodes = Nodes();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(Field(nodes[0].name.substr(0, 14)), "Node Two Sysop");
  EXPECT_EQ(nodes[0].filesToday, 2);

  // And node 2's tosser takes the report.
  auto messages = Toss(Host("C:\\CM"), n2 + "/inb/11F6B34A.PKT");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(Field(messages[0].toName), "Node Two Sysop");
  EXPECT_NE(messages[0].text.find("Session:             secured listed"), std::string::npos)
      << messages[0].text;
}

}  // namespace
}  // namespace zovixe2e
