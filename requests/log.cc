#include "requests/log.h"

#include <utility>

#include "platform/dos_error.h"
#include "requests/line_text.h"
#include "shared/error_line.h"
#include "shared/run_checks.h"
#include "shared/run_log.h"

namespace requests {

namespace {
// The request processor's log writer: a message that names the log file
// stays out of it, and one while no log is open is lost.
constexpr shared::LogRules kLogRules{shared::ClosedLog::Drop, false, true};
}  // namespace

void LogLine(RunLog& log) {
  try {
    shared::WriteLogLine(log.file, log.fileName, log.message, kLogRules);
  } catch (const platform::DosError& e) {
    // The line is not in the log (the write is undone whole); the log is
    // given up for this run and the failure said on standard error.
    log.file.Close();
    ReportWriteFailure(log, e.number, e.file);
  }
}

void ReportWriteFailure(RunLog& log, int16_t number, const std::string& file) {
  if (log.writeFailure == 0) log.writeFailure = number;
  std::string line;
  shared::FormatErrorLine(number, line, "FILE: " + file);
  if (log.file.IsOpen() && log.file.Path() != file) {
    try {
      log.file.Print(line + kCrLf);
      return;
    } catch (const platform::DosError&) {
      log.file.Close();
    }
  }
  shared::SayOnStderr("zovix", line);
}

void Log(RunLog& log, std::string text) {
  log.message = std::move(text);
  LogLine(log);
}

}  // namespace requests
