// The index builder's file routines: deleting what matches a name, copying
// a file with its date, and going back to the directory the run started in.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "indexer/run.h"

namespace indexer {

// lastFile = name; deletes every file matching name when name is not empty
// and a match exists.
void DeleteIfExists(std::string_view name, std::string& lastFile);

// Copies src to dst with the date and time of src; size = bytes of src.
// 0 when done, 3 when the date and time could not be read or set (dst is
// then deleted).
int16_t CopyFile(std::string_view src, std::string_view dst, int32_t& size);

// Makes the drive and the directory the run started in current again (the
// directory only when it still exists).
void ReturnToStartDirectory(const RunPaths& paths);

}  // namespace indexer
