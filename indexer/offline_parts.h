// The parts of a zovindex run that the offline-request steps work on: the
// step context (they run under the error handler), what they read (the data
// file names, the mailer's settings, today's texts, the task record) and
// what they change (the task's loop counter, the offline state).
#pragma once

#include "indexer/run.h"

namespace indexer {

struct OfflineParts {
  StepContext& step;
  const RunPaths& paths;
  const shared::MailerSettings& mailer;
  const RunDates& dates;
  const formats::SetupRecord& setup;
  RunTask& task;
  OfflineState& offline;
};

// The offline parts of a run.
inline OfflineParts OfflinePartsOf(IndexRun& run) {
  return {run.step, run.paths, run.mailer, run.dates, run.setup, run.task, run.offline};
}

}  // namespace indexer
