// The run's log: the open log file, the message text that the steps put a
// line into, the file opened last (which an error line names) and the first
// write that failed.
#pragma once
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace requests {

struct RunLog {
  platform::File file;
  std::string fileName = "zovix.err";
  std::string message;       // the message text of LogLine
  std::string lastFile;      // "FILE: " + the file opened last
  int16_t writeFailure = 0;  // the first write that failed: the exit code
};

// Writes the message text as one log line, unless it contains the log file's
// name.  The message keeps its content.
void LogLine(RunLog& log);
// message = text, then LogLine.
void Log(RunLog& log, std::string text);

// A file that could not be written: its error line goes to the log where
// the log can take it, to standard error otherwise, and the first such
// failure becomes the run's exit code.
void ReportWriteFailure(RunLog& log, int16_t number, const std::string& file);

}  // namespace requests
