// The routines the steps of zovindex share: texts, paths, files, the log,
// the keyboard, the progress box and the time slice.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "indexer/run.h"
#include "shared/run_log.h"

namespace indexer {

// The shared text rules under the names the steps use.
using formats::AddBackslash;
using formats::CleanBlankNul;
using formats::NumText;
using formats::SplitPathName;
using formats::Trim;
using formats::TrimLeft;
using formats::TrimRight;
using formats::UpperAscii;

// lastFile = name; deletes every file matching name when name is not empty
// and a match exists.
void DeleteIfExists(std::string_view name, std::string& lastFile);

// Makes the drive and the directory the run started in current again (the
// directory only when it still exists).
void ReturnToStartDirectory(const RunPaths& paths);

// Writes text as one log line (CR LF added) when it is not empty; text is
// empty afterwards.  A line while no log is open raises 52.
void LogLine(RunLog& log, std::string& text);
// The same for a temporary text.
void Log(RunLog& log, std::string text);
// The same into the run's log.
inline void LogLine(IndexRun& run, std::string& text) { LogLine(run.log, text); }
inline void Log(IndexRun& run, std::string text) { Log(run.log, std::move(text)); }

// Copies src to dst with the date and time of src; size = bytes of src.
// 0 when done, 3 when the date and time could not be read or set (dst is
// then deleted).
int16_t CopyFile(std::string_view src, std::string_view dst, int32_t& size);

// Waits up to 15 seconds for Y or N; answer = the key in lower case ("" after
// a time-out).
void AskYesNo(RunTask& task, std::string& answer);

// Asks for the name of the disc that goes into drive slot index.
void EnterCdName(RunTask& task, std::string& name, int index);

// The empty box in which the steps show their progress.
void DrawProgressBox();

// Shared loop counter = 0; gives up the time slice when the flag allows.
void ReleaseTimeSlice(RunTask& task);
// Raises the shared loop counter and releases the time slice at every
// multiple of interval.
void CountRound(RunTask& task, int interval);

// Adds the value of hexadecimal text (0-9, A-F, other characters 0) to value;
// a sum above 32767 is error 6.
void HexToInt(std::string_view hex, int16_t& value);
// Appends a blank when the length of text is odd.
void PadToEven(std::string& text);

// A progress text in the box: printed at (row, 16), cut or blank-padded to
// the 52 columns of the box.
void ShowAt(int row, std::string_view text);
// Clears the progress rows 12 to 14.
void ClearProgressRows();

// Elapsed seconds since a Timer() reading, counted across midnight.
double SecondsSince(double start);

}  // namespace indexer
