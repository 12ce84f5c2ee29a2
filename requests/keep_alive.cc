#include "requests/keep_alive.h"

#include <span>

#include "platform/fossil.h"
#include "platform/machine.h"
#include "requests/session.h"

namespace requests {

void SendKeepAlive(int16_t port) {
  platform::TransmitNoWait(port, std::span<const uint8_t>(kKeepAliveBytes, 13));
  platform::ReleaseTimeSlice();
}

void KeepAliveNow(const TaskSetup& setup) {
  if (setup.keepAliveSeconds >= 1) SendKeepAlive(setup.comPort);
}

}  // namespace requests
