// The index builder's rules for the run's log: an empty text is no line,
// and a line while no log is open is an error.
#pragma once
#include <string>

#include "indexer/run.h"

namespace indexer {

// Writes text as one log line (CR LF added) when it is not empty; text is
// empty afterwards.  A line while no log is open raises 52.
void LogLine(RunLog& log, std::string& text);
// The same for a temporary text.
void Log(RunLog& log, std::string text);

}  // namespace indexer
