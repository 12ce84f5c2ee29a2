/*
 * Writes log lines under one fixed rule set; the temporary-text form hands its own copy to the
 * clearing form.
 */
#include "indexer/run_log.h"

#include "shared/run_log.h"

namespace indexer {
namespace {

constexpr shared::LogRules kLogRules{shared::ClosedLog::Raise, true, false};

}  // namespace

void LogLine(RunLog& log, std::string& text) {
  shared::WriteLogLine(log.file, log.name, text, kLogRules);
  text.clear();
}

void Log(RunLog& log, std::string text) { LogLine(log, text); }

}  // namespace indexer
