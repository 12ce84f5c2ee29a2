// Names of the report packets.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace requests {

// The packet name for a counter value: task text, counter digits and
// "F6B34AC" cut to eight characters, ".PKT".
std::string PacketName(std::string_view taskText, int16_t counter);

// Raises the counter and names the packet in the directory; a name whose file
// already exists there is skipped for the next counter value.
std::string NextPacketName(int16_t& counter, std::string_view taskText, std::string_view dir);

}  // namespace requests
