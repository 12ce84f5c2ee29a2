// The file index: runs of at most 1500 FileListRecords in the temporary
// directory, each sorted, merged into one list in one pass (in the order that
// pairwise passes give), copied with its terminator into FILES.ZOV or a
// volume's CD_VOL list.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/index_records.h"
#include "indexer/run.h"

namespace indexer {

inline constexpr int32_t kRunRecords = 1500;
inline constexpr int32_t kMaxRuns = 999;
inline constexpr int32_t kMaxDirectories = 32767;

// A build or an import that the index limits do not allow: its text is the
// log line's after the time ("  more than ... files for C:\ZOV\FILES.ZOV,
// not rebuilt !").
struct Refusal {
  std::string text;
};

// prefix + the number in three digits with leading zeros.
std::string RunFileName(std::string_view prefix, int32_t number);

// Starts a set of runs: the leftovers of an interrupted build (run and merge
// files, the merged list) are removed, run number and record count are 0.
void BeginRuns(FileRuns& runs, const WorkFiles& work, RunLog& log);

// Adds a record to the runs; a record count at a multiple of 1500 starts the
// next run.  A 1000th run is refused, and the record is not added.
[[nodiscard]] std::optional<Refusal> AddToRuns(FileRuns& runs, const WorkFiles& work, RunTask& task,
                                               RunLog& log, const formats::FileListRecord& record);

// Starts the next run: run number + 1, record count 0, the previous run
// written and closed, the new run file created empty.  A 1000th run is
// refused.
[[nodiscard]] std::optional<Refusal> OpenNextRun(FileRuns& runs, const WorkFiles& work,
                                                 RunLog& log);

// Writes and closes the current run.
void CloseRun(FileRuns& runs);

// Sorts and merges the runs written so far into runs.target, checks the
// target (error 99 when it is missing) and sets the run number back to 0.  A
// run that cannot be sorted refuses the build, and the target is not
// written.  The sort begins in the start directory.
[[nodiscard]] std::optional<Refusal> SortAndMergeIndex(const RunPaths& paths, const WorkFiles& work,
                                                       FileRuns& runs, RunTask& task, RunLog& log);

// Merges sorted 16-byte record files into out in one pass, in the order the
// pairwise passes would give: two-way merges (by name; of equal names the
// first input's record, then the second's) of inputs 1+2, 3+4, ..., then of
// those results pairwise, a last odd one carried on to the next pass.
// Returns the number of records written.
int64_t MergeAllRunFiles(RunTask& task, RunLog& log, const std::vector<std::string>& inputs,
                         std::string_view out);

// The index step: the files of the hard-disk directories of DIRS.ZOV and the
// CD_VOL lists of the mounted registered volumes, sorted into FILES.ZOV; the
// new DIRS.ZOV and FILES.ZOV are then put in place together.  A refused
// build stops where it is refused and puts nothing in place.  It leads the
// file index through most parts of the run, and so takes the run.
[[nodiscard]] std::optional<Refusal> BuildFileRuns(IndexRun& run);

// Puts the new DIRS.ZOV and FILES.ZOV in place, DIRS.ZOV first.
void CommitIndex(const RunPaths& paths, RunLog& log);

// Completes the index of a run that was stopped between putting DIRS.ZOV and
// FILES.ZOV in place, and removes the new files of a build that was stopped
// before.
void RecoverInterruptedIndex(const RunPaths& paths, RunLog& log);

// Removes the work files that a run killed before its end left in the
// temporary directory (run and merge files, the merged list, the directory
// and listing work files), so that they do not keep it full.
void RemoveWorkLeftovers(FileRuns& runs, const WorkFiles& work, RunLog& log);

// Adds the files of a directory to the runs: the directory search for all
// names (normal, read-only and archive files), without the names that begin
// with "FILES.".  A directory that does not exist gives none.  A refusal of
// the runs ends the listing there.
[[nodiscard]] std::optional<Refusal> ListFilesIntoRuns(FileRuns& runs, const WorkFiles& work,
                                                       RunTask& task, RunLog& log,
                                                       const std::string& directory,
                                                       int16_t directoryNumber);

// Whether a FILES.ZOV / CD_VOL record names a file as the directory search
// gives it (a valid upper-case 8.3 name, blank-padded, CR LF).
bool PlausibleFileRecord(const formats::FileListRecord& record);

}  // namespace indexer
