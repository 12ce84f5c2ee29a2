// binkd as a peer in the end-to-end tests: free ports on 127.0.0.1, a node
// configuration, and an answering daemon started and stopped by its process
// id.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

inline constexpr const char* kBinkd = "/usr/sbin/binkd";

// A free TCP port on 127.0.0.1.
int FreePort();
// Whether something accepts connections on the port of 127.0.0.1.
bool Accepts(int port);
// Waits (up to five seconds) until the port accepts connections.
bool WaitUntilAccepting(int port);

struct BinkdPeer {
  std::string address;  // "2:5020/2"
  int port = 0;         // where it answers; 0 for a node that only calls
  std::string inbox;    // its own inbound directory here (binkd's ibox); empty: the common one
};

// Writes `dir`/binkd.cfg for the node `address` (outbound dir/outb, inbound
// dir/inb, session password "secret" with every peer); a port above 0 makes it
// listen on 127.0.0.1; a non-empty exec runs "EXEC *S" for every .req.
std::string BinkdNodeConfig(const std::string& dir, const std::string& address,
                            const std::string& sysop, int port, const std::vector<BinkdPeer>& peers,
                            const std::string& exec);

// The answering binkd: started with the arguments and the environment, its
// output (stdout and stderr) into a file; stopped by its process id.
class BinkdDaemon {
 public:
  BinkdDaemon(const std::vector<std::string>& args, const std::vector<std::string>& env,
              const std::string& output);
  ~BinkdDaemon();
  BinkdDaemon(const BinkdDaemon&) = delete;
  BinkdDaemon& operator=(const BinkdDaemon&) = delete;
  bool Running() const { return pid_ > 0; }
  void Stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace testsupport
