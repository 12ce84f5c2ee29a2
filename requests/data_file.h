// How the program opens its data files: on a channel, remembered as the file
// opened last so that an error line names it.  Every open but the report
// packet's (shared::kTextWriteLocked) lets other programs open the file too.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "shared/open_specs.h"

namespace requests {

struct RunLog;

// Fixed records, read only / read and written; the record length is
// OpenDataFile's.
inline constexpr platform::OpenSpec kReadRecordsShared = shared::RecordsReadShared(128);
inline constexpr platform::OpenSpec kRecordsShared = shared::RecordsReadWriteShared(128);

// Opens `name` on `channel` (closing what it held) and remembers it as the
// last file ("FILE: " + name); a record file gets `recordLength`.
void OpenDataFile(RunLog& log, std::string_view name, const platform::OpenSpec& how,
                  platform::File& channel, int recordLength = 128);

// Whether a file (or pattern) exists; a drive that is not there counts as no.
bool FileExists(std::string_view pattern);

// The lines of a text file, opened for input, shared.
std::vector<std::string> ReadTextLines(RunLog& log, const std::string& path);

}  // namespace requests
