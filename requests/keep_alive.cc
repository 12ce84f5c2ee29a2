/*
 * Puts the fixed heartbeat on the mailer's line; both conditional senders end in SendKeepAlive.
 */
#include "requests/keep_alive.h"

#include <span>

#include "platform/fossil.h"
#include "platform/machine.h"

namespace requests {

void SendKeepAlive(int16_t port) {
  platform::TransmitNoWait(port, std::span<const uint8_t>(kKeepAliveBytes, 13));
  platform::ReleaseTimeSlice();
}

void KeepAliveNow(const KeepAlive& keepAlive) {
  if (keepAlive.seconds >= 1) SendKeepAlive(keepAlive.comPort);
}

void KeepAliveIfDue(KeepAlive& keepAlive) {
  // Until a timer is set the optional is empty, so its presence is tested before Due().
  if (keepAlive.timer && keepAlive.timer->Due()) SendKeepAlive(keepAlive.comPort);
}

}  // namespace requests
