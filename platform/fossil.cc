// FOSSIL transmit-without-wait onto the file or device of ZOVCOMn.
#include "platform/fossil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/config.h"
#include "platform/trace.h"

namespace platform {

void TransmitNoWait(int port, std::span<const uint8_t> bytes) {
  std::string hex;
  char two[3];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02X", b);
    hex += two;
  }
  Trace("fossil " + std::to_string(port) + " " + hex);
  auto it = Cfg().comPorts.find(port + 1);
  if (it == Cfg().comPorts.end() || bytes.empty()) return;
  int fd = ::open(it->second.c_str(),
                  O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Whatever would block is dropped: the line never holds the program up.
  ssize_t ignored = ::write(fd, bytes.data(), bytes.size());
  (void)ignored;
  ::close(fd);
}

bool TransmitNoWait(int port, uint8_t byte) {
  auto it = Cfg().comPorts.find(port + 1);
  TransmitNoWait(port, std::span<const uint8_t>(&byte, 1));
  return it != Cfg().comPorts.end();
}

}  // namespace platform
