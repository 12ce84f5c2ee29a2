// A type-2 packet (a report, a statistics packet) shown as text: its heading,
// then each message's header fields and text.
#pragma once
#include <cstdint>
#include <vector>

#include "zovcfg/result.h"

namespace zovcfg {

Result ShowPacket(const std::vector<uint8_t>& bytes);

}  // namespace zovcfg
