/*
 * Small output helpers for the steps of a run; a log line goes to the log file while that is open
 * and to standard error otherwise, so callers need no check of their own.
 */
#include "statistics/helpers.h"

#include <cstdio>

#include "formats/field.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "shared/run_checks.h"

namespace statistics {

std::string LogText(std::string_view prefix, std::string_view text) {
  return std::string(prefix) + platform::TimeText() + "  " + std::string(text);
}

void LogLine(RunLog& log, std::string_view text) {
  std::string line = std::string(text) + "\r\n";
  if (log.opened && log.file.IsOpen()) {
    log.file.Print(line);
    return;
  }
  // Line breaks at the front only space out entries in the log file, so the text loses them before
  // it goes to standard error.
  std::string shown(text);
  while (!shown.empty() && (shown.front() == '\r' || shown.front() == '\n')) shown.erase(0, 1);
  shared::SayLineOnStderr(shown);
}

void ReleaseTimeSlice(const RunTask& task) {
  if (task.multitasker != 0) platform::ReleaseTimeSlice();
}

void ShowProgress(int row, int col, std::string_view text, int attribute) {
  platform::PrintAt(row, col, text, attribute);
}

}  // namespace statistics
