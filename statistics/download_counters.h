// Download counters in the FILES.BBS lists: each served file's count is
// added to the "[n]" counter of its entry in the FILES.BBS of its own
// directory, or a counter is inserted where the entry has none.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "statistics/bulletins.h"
#include "statistics/run.h"

namespace statistics {

inline constexpr size_t kFilesBbsNameColumns = 14;

// The decimal text of digits + count (any number of digits).
std::string AddToDecimal(std::string_view digits, int64_t count);

// The entry line of `name` (without its line end) with `count` added: a "["
// at the start of the description, optional blanks, digits and "]" is the
// counter and its number is raised; otherwise "[count] " is inserted at the
// start of the description, and a line with the name alone gets "[count]"
// after padding to 14 columns.
std::string RaiseCounter(std::string_view line, size_t nameLength, int64_t count);

// The new text of a FILES.BBS: every file of `counts` (names without a
// directory) that has an entry gets its counter raised; every other byte is
// kept.  `changed` tells whether anything was raised.
std::string UpdateFilesBbsText(std::string_view text, const std::vector<FileCount>& counts,
                               bool& changed);

class ServedBatch;

// DL: updates the FILES.BBS lists of the directories the counted files were
// served from, then deletes the count file.  A FILES.BBS on a CD-ROM drive is
// left alone; one that cannot be written is left as it is, told of in the
// log and on standard error, and the run goes on with the next directory.
// The batch's journal keeps the lists done, so that a run that ends half-way
// and is run again raises no counter twice.
void UpdateDownloadCounters(const RunTask& task, const RunPaths& paths,
                            const CdDriveEntries& cdDrives, RunLog& log,
                            const std::vector<FileCount>& counted, ServedBatch& batch);

}  // namespace statistics
