// A file's description from the FILES.BBS of its directory, for
// the report, the sent-files list and the TIC file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace requests {

struct RunLog;
struct Texts;
struct Outputs;

// The description of `name` in the lines of a FILES.BBS: the entry is the
// first line whose first word equals the name (without regard to case); the
// download counter "[..]" near its start is removed, continuation lines
// (beginning with a blank, optionally marked ">" or "+") are joined with one
// blank, leading blanks removed.  False when there is no entry.
bool FindDescription(const std::vector<std::string>& lines, std::string_view name,
                     std::string& description);

// The description cut into fragments of at most 50 characters, each ending
// at its last blank when it has one.
std::vector<std::string> WrapDescription(const std::string& description);

struct DescriptionOutput {
  std::string report;    // appended to the report
  std::string sentList;  // appended to the sent-files list
  std::string tic;       // the TIC description lines
};

// The three texts for a file, from its lines (no entry when `found` is false).
DescriptionOutput FormatDescription(std::string_view name, int32_t size, bool found,
                                    const std::string& description, bool listWanted,
                                    std::string_view missingText);

// Reads files.bbs of the directory and appends the file's entry to the report
// and to the sent-files list; ticText gets the TIC description (left as it
// was when files.bbs cannot be read).
void LookupDescription(RunLog& log, const Texts& texts, Outputs& out, const std::string& dir,
                       std::string name, int32_t size, bool listWanted, std::string& ticText);

}  // namespace requests
