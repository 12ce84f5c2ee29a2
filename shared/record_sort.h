// Sorts a file of fixed-length records in place, ascending by the
// key of keyLen bytes at byte keyStart (1-based) of each record.
#pragma once
#include <cstdint>
#include <string_view>

namespace shared {

// Chooses the in-memory path (at most 32,767 records, room for a copy on the
// current drive) or, after asking the operator, the disk path.  done is -1
// when the file was sorted, 0 otherwise.
void SortRecordFile(std::string_view file, int16_t keyStart, int16_t keyLen, int16_t recLen,
                    int16_t& done);
// In-memory path: sorts an index of keys and rewrites the file from a copy.
void SortFileViaIndex(std::string_view file, int16_t keyStart, int16_t keyLen, int16_t recLen,
                      int16_t& done);
// Disk path: sorts the records in the file itself (on the RAM disk when one
// has room).
void SortFileOnDisk(std::string_view file, int16_t keyStart, int16_t keyLen, int16_t recLen,
                    int16_t& done);

}  // namespace shared
