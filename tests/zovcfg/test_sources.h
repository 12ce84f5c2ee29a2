// Helpers shared by the zovcfg unit tests: bytes as text, and the limits of
// a [node] section.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zovcfg_test {

inline std::string Str(const std::vector<uint8_t>& b, size_t off, size_t n) {
  return std::string(b.begin() + static_cast<long>(off), b.begin() + static_cast<long>(off + n));
}

// The seven limits every [node] section gives.
inline std::string Limits(int kbPerDay = 4000) {
  return "callsPerDay = 5\nkbPerCall = 1000\nminutesPerCall = 30\nfilesPerCall = 50\n"
         "kbPerDay = " +
         std::to_string(kbPerDay) + "\nminutesPerDay = 60\nfilesPerDay = 100\n";
}

}  // namespace zovcfg_test
