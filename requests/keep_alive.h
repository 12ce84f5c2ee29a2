// The keep-alive to the mailer's line.
#pragma once
#include <cstdint>

namespace requests {

struct TaskSetup;

// The EMSI heartbeat: "**EMSI_HBT", two NUL bytes and CR.
inline constexpr unsigned char kKeepAliveBytes[13] = {0x2A, 0x2A, 0x45, 0x4D, 0x53, 0x49, 0x5F,
                                                      0x48, 0x42, 0x54, 0x00, 0x00, 0x0D};

// Sends the 13 bytes to the port (0 = COM1) without waiting, then gives up
// the time slice.
void SendKeepAlive(int16_t port);

// The keep-alive of a step boundary or a CRC block: sent only when the task's
// interval is at least one second (an interval of 0 or below switches the
// keep-alive off).
void KeepAliveNow(const TaskSetup& setup);

}  // namespace requests
