// What making or showing one of the files gives back: the bytes made or the
// text shown, or why neither could be done.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zovcfg {

struct Result {
  bool ok = false;
  std::vector<uint8_t> bytes;  // Make: the file contents
  std::string text;            // Show: the source text
  std::string error;           // "line 12: unknown field 'logfile'"
};

}  // namespace zovcfg
