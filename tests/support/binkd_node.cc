/*
 * Runs a binkd node as a child process on the loopback address, for tests that need a live peer. A
 * caller takes a port from FreePort, has BinkdNodeConfig write the directories and configuration,
 * starts the program with BinkdDaemon and waits with WaitUntilAccepting before it connects. The
 * process id is the state that the constructor and Stop share; a value of 0 or less means there is
 * nothing to stop.
 */
#include "support/binkd_node.h"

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

#include "support/files.h"

extern char** environ;

namespace testsupport {

// Binding to port 0 lets the system choose, and getsockname reads the choice back. The socket is
// closed before returning so that the daemon can bind the port, which is not reserved from then
// on.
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

// The probe is a real connection that closes without sending, so the daemon sees a short session
// for it.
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

// Tries 100 times with pauses of 50 ms, so it gives up after about five seconds.
bool WaitUntilAccepting(int port) {
  for (int i = 0; i < 100; ++i) {
    if (Accepts(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Returns the path of the written file. Port 0 leaves out the listening lines, an empty exec
// leaves out the request handler, and a peer with port 0 gets "-" in place of a host.
std::string BinkdNodeConfig(const std::string& dir, const std::string& address,
                            const std::string& sysop, int port, const std::vector<BinkdPeer>& peers,
                            const std::string& exec) {
  std::string c = "log " + dir +
                  "/binkd.log\nloglevel 6\n"
                  "domain fidonet " +
                  dir +
                  "/outb 2\n"
                  "address " +
                  address +
                  "@fidonet\n"
                  "sysname \"Node " +
                  address + "\"\nsysop \"" + sysop +
                  "\"\nlocation \"Test\"\n"
                  "nodeinfo 115200,TCP,BINKP\n"
                  "inbound " +
                  dir + "/inb\ninbound-nonsecure " + dir +
                  "/inb\n"
                  "pid-file " +
                  dir + "/binkd.pid\n";
  for (const auto& p : peers) {
    c += "node " + p.address + "@fidonet " +
         (p.port > 0 ? "127.0.0.1:" + std::to_string(p.port) : "-") + " secret";
    if (!p.inbox.empty()) {
      // The two dashes hold the places of fields left unset, so that the inbox lands in the right
      // column.
      c += " - - " + p.inbox;
      WriteFileText(p.inbox + "/.keep", "");
    }
    c += "\n";
  }
  if (port > 0) c += "iport " + std::to_string(port) + "\nlisten 127.0.0.1\n";
  if (!exec.empty()) c += "exec \"" + exec + " *S\" *.req\n";
  for (const char* d : {"outb", "inb"}) WriteFileText(dir + "/" + d + "/.keep", "");
  std::string path = dir + "/binkd.cfg";
  WriteFileText(path, c);
  return path;
}

// The pointer arrays borrow the strings of args and env and must end in a null pointer. The child
// gets exactly env, nothing from the parent, and args[0] must be a path since PATH is not
// searched.
BinkdDaemon::BinkdDaemon(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::string& output) {
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The order matters: descriptor 1 is opened first and then copied to 2, so both streams reach
  // the output file. The other way round, errors would go to the parent's output.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

BinkdDaemon::~BinkdDaemon() { Stop(); }

// Asks with SIGTERM, polls for about five seconds, then kills and waits without a limit, so no
// zombie is left. Setting pid_ to -1 makes a second call, such as the one from the destructor, do
// nothing.
void BinkdDaemon::Stop() {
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

}  // namespace testsupport
