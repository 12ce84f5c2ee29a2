/*
 * Answers the three sort calls by setting done to 0; the file is not opened and the key and record
 * arguments have no effect.
 */
#include "shared/sortfile.h"

namespace shared {

void SortRecordFile(std::string_view file, int16_t keyStart, int16_t keyLen, int16_t recLen,
                    int16_t& done) {
  done = 0;
}
void SortFileViaIndex(std::string_view file, int16_t keyStart, int16_t keyLen, int16_t recLen,
                      int16_t& done) {
  done = 0;
}
void SortFileOnDisk(std::string_view file, int16_t keyStart, int16_t keyLen, int16_t recLen,
                    int16_t& done) {
  done = 0;
}

}  // namespace shared
