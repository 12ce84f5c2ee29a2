// zovstat: the run of the statistics program from start-up to its way out.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/step_guard.h"
#include "statistics/run.h"

namespace statistics {

// The task text from the value of TASK: its number as decimal text; "1" when
// the variable is missing, empty, 0 or not a number.
std::string TaskText(const std::optional<std::string>& value, int16_t& number);

// The switch words of an upper-cased command line.
Switches ParseSwitches(std::string_view commandTail);

// Today, yesterday and the month texts for a date.
RunDates DatesFor(const platform::DateTime& today);

// The monthly archive in the home directory that the close on the first of
// a month (1 to 12) writes: named after the month before.
std::string MonthlyArchivePath(const std::string& homeDir, int month);

// The work directory from TEMP, else TMP, else the root of the current
// drive, ending in exactly one "\".
std::string WorkDirectory(const std::optional<std::string>& temp,
                          const std::optional<std::string>& tmp);

// The whole run; returns the exit code.
int RunStatistics(std::string_view commandTail, shared::FailureRecord& failures);

}  // namespace statistics
