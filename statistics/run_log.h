// The statistics program's rules for the run's log: every text is a line,
// and one while no log is open goes to standard error; and the failures a
// step tells of and goes on past.
#pragma once
#include <string_view>

#include "shared/step_guard.h"
#include "statistics/run.h"

namespace statistics {

// Writes the text and CR LF to the open log in one write; a run without a
// log gives the text to standard error.
void LogLine(RunLog& log, std::string_view text);

// A failure that a step tells of and goes on past: its error line in the
// log, `text` and the failure on standard error; the run's exit code
// becomes the failure's number unless an earlier one was kept.
void ReportAndGoOn(RunLog& log, const shared::Failure& failure, std::string_view text);

}  // namespace statistics
