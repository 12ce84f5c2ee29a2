// Date stamps of files (YYYYMMDDhhmm) for comparing two files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dir.h"
#include "platform/dos_error.h"

namespace requests {

// n as 0..65535.
int32_t UnsignedWord(int32_t n);
// Decimal text without the sign blank.
std::string IntTextOf(int32_t n);
// Decimal text padded with "0" on the left to at least two characters.
std::string TwoDigitText(int32_t n);
// The stamp of a directory entry's date and time words.
void DtaToStamp(const platform::FindEntry& entry, std::string& stamp);
std::string StampOf(uint16_t dosDate, uint16_t dosTime);
// The stamp of the first entry the search returns for the path and
// attribute mask; false (stamp unchanged) when nothing matches.
bool FileStampOf(std::string_view path, uint8_t attribute, std::string& stamp);
// The stamp of the first match of the path with every attribute (3Fh);
// unchanged when nothing matches.
void GetFileStamp(std::string& stamp, std::string_view path);

}  // namespace requests
