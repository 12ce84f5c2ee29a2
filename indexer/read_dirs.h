// The directory lister of the CD-ROM walk.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dir.h"
#include "platform/file.h"

namespace indexer {

// A private find area (the DOS transfer area of one search): the search
// itself and the entry it found last.
struct FindRecord {
  platform::FindState state;
  uint8_t attribute = 0;
  std::string name;
};

// DOS find first into the area: -1 found, 0 not found.  The spec is taken as
// DOS takes it, at most 64 characters.
int16_t DosFindFirst(FindRecord& area, std::string_view spec, uint16_t attr);
// DOS find next: -1 found, 0 not found.
int16_t DosFindNext(FindRecord& area);

// Creates outFile on channel (closing what the channel held) and writes one
// line for every entry of spec and attr that is a directory ("." and ".."
// included).  The channel is left open; the caller closes it before reading.
void ReadDirs(std::string_view spec, uint16_t attr, std::string_view outFile,
              platform::File& channel);

}  // namespace indexer
