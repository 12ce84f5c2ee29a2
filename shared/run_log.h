// The run's log: one text file, opened shared for appending and kept open
// for the run, that every line goes to in one write with CR LF added.  The
// three programs write their lines through here; each passes its own rules:
// what happens to a line while no log is open, and which texts make no
// line.
#pragma once
#include <string>
#include <string_view>

#include "platform/file.h"

namespace shared {

// What happens to a line while no log is open.
enum class ClosedLog {
  Raise,          // DOS error 52 (bad file name or number), naming the log
  StandardError,  // the line goes to standard error, its leading line ends dropped
  Drop,           // the line is lost
};

struct LogRules {
  ClosedLog whileClosed = ClosedLog::Raise;
  bool skipEmpty = false;      // an empty text makes no line
  bool skipNamingLog = false;  // a text that holds the log's name stays out of it
};

// The log line's start: the prefix ("? ", "- ", "+ ", "# "), the time of
// day hh:mm:ss, then the text, which begins with its own two blanks.
std::string LogText(std::string_view prefix, std::string_view text);

// Writes text as one line into the log open on `file` and named `name`, by
// the rules.  True when the line went into the log.  Errors of the write
// are the platform's.
bool WriteLogLine(platform::File& file, std::string_view name, std::string_view text,
                  const LogRules& rules);

}  // namespace shared
