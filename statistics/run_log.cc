/*
 * Writes log lines under this program's rules and records failures that a step survives, keeping
 * the first one's number in the RunLog for the exit code.
 */
#include "statistics/run_log.h"

#include <string>

#include "shared/error_line.h"
#include "shared/run_checks.h"
#include "shared/run_log.h"

namespace statistics {
namespace {

constexpr shared::LogRules kLogRules{shared::ClosedLog::StandardError, false, false};

}  // namespace

void LogLine(RunLog& log, std::string_view text) {
  shared::WriteLogLine(log.file, log.name, text, kLogRules);
}

void ReportAndGoOn(RunLog& log, const shared::Failure& failure, std::string_view text) {
  std::string line;
  // The log line names log.currentFile, so callers must leave it on the file that failed.
  shared::FormatErrorLine(failure.number, line, log.currentFile);
  LogLine(log, line);
  shared::SayOnStderr(kProgramName, std::string(text) + ": " + shared::FailureText(failure));
  if (log.goneOnPast == 0) log.goneOnPast = failure.number;
}

}  // namespace statistics
