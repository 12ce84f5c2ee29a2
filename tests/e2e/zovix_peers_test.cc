// Real peers judge what zovix writes: Debian's crashmail tosses the report
// packet into a netmail directory; two binkd nodes on 127.0.0.1 hand a file
// request to zovix over SRIF and the calling node receives the files and the
// report.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "formats/stored_message.h"
#include "support/crashmail.h"
#include "zovix_e2e.h"

extern char** environ;

namespace zovixe2e {
namespace {

constexpr const char* kCrashmail = testsupport::kCrashmailPath;
constexpr const char* kBinkd = "/usr/sbin/binkd";

bool Installed(const char* path) { return access(path, X_OK) == 0; }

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
  if (!Installed(kCrashmail)) GTEST_SKIP() << "crashmail is not installed";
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

// A free TCP port on 127.0.0.1.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  close(s);
  return port;
}

bool Accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// The answering binkd, started and stopped by its process id.
class Daemon {
 public:
  Daemon(const std::vector<std::string>& args, const std::vector<std::string>& env,
         const std::string& output) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Daemon() { Stop(); }
  bool Running() const { return pid_ > 0; }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

std::string NodeConfig(const std::string& dir, const std::string& address, const std::string& sysop,
                       int port, const std::string& peer, int peerPort, const std::string& exec) {
  std::string c = "log " + dir + "/binkd.log\nloglevel 6\n"
                  "domain fidonet " + dir + "/outb 2\n"
                  "address " + address + "@fidonet\n"
                  "sysname \"Node " + address + "\"\nsysop \"" + sysop + "\"\nlocation \"Test\"\n"
                  "nodeinfo 115200,TCP,BINKP\n"
                  "inbound " + dir + "/inb\ninbound-nonsecure " + dir + "/inb\n"
                  "pid-file " + dir + "/binkd.pid\n"
                  "node " + peer + "@fidonet 127.0.0.1:" + std::to_string(peerPort) + " secret\n";
  if (port > 0) c += "iport " + std::to_string(port) + "\nlisten 127.0.0.1\n";
  if (!exec.empty()) c += "exec \"" + exec + " *S\" *.req\n";
  for (const char* d : {"outb", "inb"}) testsupport::WriteFileText(dir + "/" + d + "/.keep", "");
  std::string path = dir + "/binkd.cfg";
  testsupport::WriteFileText(path, c);
  return path;
}

TEST_F(ZovixPeers, BinkdHandsARequestOverSrifAndTheCallerGetsFilesAndReport) {
  if (!Installed(kBinkd)) GTEST_SKIP() << "binkd is not installed";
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
  std::string cfg1 = NodeConfig(n1, "2:5020/1", "Sysop Name", port1, "2:5020/2", port2, "/bin/sh " + wrapper);
  std::string cfg2 = NodeConfig(n2, "2:5020/2", "Node Two Sysop", 0, "2:5020/1", port1, "");
  // The request of node 2, in its outbound for node 1 (net 5020 = 139ch).
  testsupport::WriteFileText(n2 + "/outb/139c0001.req", "FILE1.ZIP\r\nREADME.TXT\r\n");

  Daemon node1({kBinkd, "-s", cfg1},
               {"PATH=/usr/sbin:/usr/bin:/bin", "TZ=UTC", "ZOVDRIVES=C:=" + z.Root(), "TASK=1",
                "ZOVIX=C:\\ZOV", "MCM=" + Host("C:\\MCM"), "ZOVWORK=" + Host("C:\\WORK"),
                std::string("ZOVIXEXE=") + ZOVIX_EXE, "ZOVCLOCK=1995-05-20 10:00:00"},
               n1 + "/binkd.out");
  ASSERT_TRUE(node1.Running());
  bool up = false;
  for (int i = 0; i < 100 && !up; ++i) {
    up = Accepts(port1);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(up) << testsupport::ReadFileText(n1 + "/binkd.log");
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
