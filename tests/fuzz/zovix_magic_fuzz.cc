// The magic-name list.
#include "requests/reqlist.h"
#include "support/zovix_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int stored = 0;
  for (const std::string& line : zovixfuzz::Lines(zovixfuzz::Text(data, size))) {
    std::string entry;
    if (!requests::MagicEntryFromLine(line, entry)) continue;
    // An accepted entry must have lost the list's '>' and ';' characters.
    if (entry.find('>') != std::string::npos || entry.find(';') != std::string::npos)
      __builtin_trap();
    // Only accepted entries count towards the 100; skipped lines do not.
    if (++stored >= 100) break;
  }
  return 0;
}
