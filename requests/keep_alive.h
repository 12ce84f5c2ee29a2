// The keep-alive to the mailer's line.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace requests {

// The EMSI heartbeat: "**EMSI_HBT", two NUL bytes and CR.
inline constexpr unsigned char kKeepAliveBytes[13] = {0x2A, 0x2A, 0x45, 0x4D, 0x53, 0x49, 0x5F,
                                                      0x48, 0x42, 0x54, 0x00, 0x00, 0x0D};

// The task's keep-alive: its interval in seconds (below 1 the keep-alive is
// off), its COM port, and the timer that fires between two steps once the
// run has started it.
struct KeepAlive {
  int16_t seconds = 0;
  int16_t comPort = 0;
  std::optional<platform::IntervalTimer> timer;
};

// Sends the 13 bytes to the port (0 = COM1) without waiting, then gives up
// the time slice.
void SendKeepAlive(int16_t port);

// The keep-alive of a CRC block or of the task's settings: sent only when
// the interval is at least one second.
void KeepAliveNow(const KeepAlive& keepAlive);

// The keep-alive between two steps: sent when the timer is due.
void KeepAliveIfDue(KeepAlive& keepAlive);

}  // namespace requests
