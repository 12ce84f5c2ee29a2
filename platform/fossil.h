// FOSSIL transmit-without-wait: port 0 = COM1.  The bytes go to the file or
// device named by ZOVCOMn (n = port + 1), opened non-blocking for appending;
// a byte that would block is dropped; without the variable nothing is sent.
#pragma once
#include <cstdint>
#include <span>

namespace platform {

bool TransmitNoWait(int port, uint8_t byte);
void TransmitNoWait(int port, std::span<const uint8_t> bytes);

}  // namespace platform
