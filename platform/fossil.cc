#include "platform/fossil.h"

namespace platform {

bool TransmitNoWait(int port, uint8_t byte) { return false; }
void TransmitNoWait(int port, std::span<const uint8_t> bytes) {}

}  // namespace platform
