// The hard-disk directory lists and DIRS.ZOV: five sources, each giving its
// DirectoryClass, duplicates removed, then the blocks of the mounted
// registered CD-ROM volumes.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/index_records.h"
#include "indexer/file_index.h"
#include "indexer/run.h"

namespace indexer {

inline constexpr size_t kPasswordEntrySize = 59;

// One entry of the mailer's password request list.
struct PasswordEntry {
  bool usable = false;   // false: empty, or no NUL in the path field
  std::string text;      // the path field before its NUL (case as stored)
  std::string password;  // the password field as the list gives it
};
PasswordEntry ParsePasswordEntry(std::span<const uint8_t> entry);

// Whether a text can be a path or a list line at all: no control character
// and none of " < > |.  Other lines are damaged and are left out with a log
// line.
bool PlausiblePathText(std::string_view text);

// The directory an entry's path text names (DOS form, upper case): the text
// itself when it is a directory, else its directory part with "\" when that
// exists; nullopt when neither exists.
std::optional<std::string> PasswordEntryPath(std::string_view entryText);

// The password of an 18-byte field: trailing blanks removed, cut before the
// first NUL, then before the first byte 01h, trailing blanks removed after
// each cut.
std::string PasswordFromField(std::string_view field);

// A line of a zone-specific list: the first word (the directory) and the
// address text after it (leading blanks removed, cut to 40).  nullopt for a
// line without a blank.
struct ZoneLine {
  std::string directory;
  std::string text;
};
std::optional<ZoneLine> SplitZoneLine(std::string_view line);

// Removes duplicate directories as the pairwise comparison does: for each
// record A (in order) and each later record B with the same path (compared
// in upper case): when either is unrestricted, A becomes unrestricted and
// B's path is blanked; otherwise both stay.  Works in one pass over groups of
// equal paths.  Returns the positions (0-based) of the records that changed.
std::vector<size_t> DeduplicateDirectories(std::vector<formats::DirectoryRecord>& records);

// Whether a directory record's path is blank.
bool BlankPath(const formats::DirectoryRecord& record);

// Collects the five sources into $$$$DIRS.ZOV: the mailer's password request
// list and the four lists of the task record.  The directories the lists name
// that are not there are counted in dirs.
void BuildHdDirList(const WorkFiles& work, const shared::MailerSettings& mailer,
                    const formats::SetupRecord& setup, DirectoryOutput& dirs, RunLog& log,
                    std::vector<formats::DirectoryRecord>& collected);

// Removes the duplicates (written back into $$$$DIRS.ZOV).
void DeduplicateHdDirectories(const WorkFiles& work, RunTask& task, RunLog& log,
                              std::vector<formats::DirectoryRecord>& collected);

// Writes the surviving records into the new DIRS.ZOV, then appends the block
// of each drive slot whose disc is a registered volume; each slot learns
// where its block lies.  DIRS.ZOV stays open in dirs.file.  More than 32,767
// directories are refused.
[[nodiscard]] std::optional<Refusal> WriteDirectoryList(
    const RunPaths& paths, CdDriveSlots& slots, DirectoryOutput& dirs, RunLog& log,
    const std::vector<formats::DirectoryRecord>& collected);

// Whether a CD_DIR record is one the import writes: a path with a drive,
// ending in "\", CR LF.
bool PlausibleCdDirRecord(const formats::DirectoryRecord& record);

}  // namespace indexer
