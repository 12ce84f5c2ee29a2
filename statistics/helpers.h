// The small routines that every step of zovstat uses: text cleaning, paths,
// the log line, time slices and the number texts of the bulletins.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "statistics/run.h"

namespace statistics {

// The shared text rules under the names the steps use.
using formats::AddBackslash;
using formats::CleanBlankNul;
using formats::NumText;

// "? " / "- " / "+ " + the time + two blanks + text.
std::string LogText(std::string_view prefix, std::string_view text);
// Writes the text and CR LF to the open log in one write; a run without a
// log gives the text to standard error.
void LogLine(RunLog& log, std::string_view text);

// Gives up the time slice when a multitasker was found.
void ReleaseTimeSlice(const RunTask& task);

// Progress texts in the title screen's box (nothing is drawn without a
// terminal).
void ShowProgress(int row, int col, std::string_view text, int attribute = 3);

}  // namespace statistics
