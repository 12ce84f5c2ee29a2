/*
 * Derives packet names from a counter, stepping it past names already taken.
 */
#include "requests/packet_name.h"
#include "requests/data_file.h"

namespace requests {

std::string PacketName(std::string_view taskText, int16_t counter) {
  // Task text "12" and counter 5 make "125F6B34AC", which is cut to "125F6B34.PKT".
  std::string stem = std::string(taskText) + std::to_string(counter) + "F6B34AC";
  return stem.substr(0, 8) + ".PKT";
}

std::string NextPacketName(int16_t& counter, std::string_view taskText, std::string_view dir) {
  std::string path;
  do {
    if (counter == INT16_MAX) break;
    ++counter;
    path = std::string(dir) + PacketName(taskText, counter);
  } while (FileExists(path));
  return path;
}

}  // namespace requests
