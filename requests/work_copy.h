// The copy of a CD-ROM file into the work directory, with the source's date.
#pragma once
#include <string_view>

namespace requests {

struct RunLog;

// Copies source to target and gives the target the source's date and time:
// 0 when done, 3 when the date and time could not be read or set (the target
// is then deleted).
int CopyFile(RunLog& log, std::string_view source, std::string_view target);

}  // namespace requests
