#include "indexer/setup.h"

#include <array>
#include <optional>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "indexer/errors.h"
#include "indexer/run_log.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/open_specs.h"
#include "shared/run_checks.h"
#include "shared/run_log.h"
#include "shared/task_record.h"

namespace indexer {

namespace {

// A run without SETUP.ZOV cannot start its job.
[[noreturn]] void RejectMissingSetup(IndexRun& run) {
  platform::PrintAt(13, 12, run.paths.setupZov + " missing !", 180);
  shared::NoticeOffScreen(run.paths.setupZov + " missing !");
  run.errors.failedStart = kErrSetupMissing;
  Raise(run, kErrSetupMissing);
}

// A SETUP.ZOV without one whole record: a truncated file counts as empty, so
// it never makes the run rewrite the index from an empty record.
[[noreturn]] void RejectEmptySetup(IndexRun& run) {
  platform::PrintAt(13, 12, run.paths.setupZov + " empty !", 4);
  shared::NoticeOffScreen(run.paths.setupZov + " empty !");
  platform::Beep();
  Log(run.log, shared::LogText("? ", "  " + run.paths.setupZov + " empty !"));
  run.errors.failedStart = kErrSetupUnusable;
  Raise(run, kErrSetupUnusable);
}

// SETUP.ZOV holds no record of the task.
[[noreturn]] void RejectUnconfiguredTask(IndexRun& run) {
  platform::Beep();
  Log(run.log, shared::LogText("? ", "  Task " + run.task.taskText + " not configured !"));
  shared::NoticeOffScreen("Task " + run.task.taskText + " not configured !");
  run.errors.failedStart = kErrSetupUnusable;
  Raise(run, kErrSetupUnusable);
}

}  // namespace

void LoadSetupRecord(IndexRun& run) {
  run.log.currentFile = run.paths.setupZov;
  const shared::SetupRefusals refusals{
      [&] { RejectMissingSetup(run); }, [&] { RejectEmptySetup(run); },
      [&] { RejectEmptySetup(run); }, [&] { RejectUnconfiguredTask(run); }};
  run.setup = shared::LoadSetupRecord(run.paths.setupZov, run.task.taskNumber, refusals);
}

namespace {

// The log named by the task record (ZOVIX.ERR when it names none), opened
// with the run's header.
void OpenTaskLog(const formats::SetupRecord& setup, const RunPaths& paths, RunLog& log) {
  const std::string& field = setup.logFile;
  if (!field.empty() && static_cast<uint8_t>(field[0]) > 0) {
    std::string name = formats::TrimRight(field);
    name = platform::ToDosForm(formats::CleanBlankNul(name));
    log.name = name.empty() ? paths.zovixErr : name;
  }
  log.file.Close();
  log.currentFile = log.name;
  log.file = platform::File::Open(log.name, shared::kAppendShared);
  std::string header = log.headerText;
  LogLine(log, header);
}

// The CD-ROM drives of the task record's slots; blank slots stay unused.
void TakeCdDrives(const formats::SetupRecord& setup, std::array<CdDriveSlot, kCdSlots>& slots) {
  for (int k = 0; k < kCdSlots; ++k) {
    const std::string& slot = setup.cdDrives[k];
    bool blank = slot.find_first_not_of(' ') == std::string::npos;
    if (!blank && !slot.empty() && static_cast<uint8_t>(slot[0]) > 0)
      slots[k].drive = formats::CleanBlankNul(slot);
  }
}

}  // namespace

void ApplySetup(IndexRun& run) {
  Attempt(run, StepMarker::General, [&] { OpenTaskLog(run.setup, run.paths, run.log); });
  Attempt(run, StepMarker::General, [&] {
    if (run.setup.timeSlice <= 0) run.task.timeSliceFlag = 0;
  });
  Attempt(run, StepMarker::General, [&] {
    if (run.setup.offlineMode == 0 && run.sw.offline) Raise(run, kErrOfflineNotEnabled);
  });
  Attempt(run, StepMarker::General, [&] { TakeCdDrives(run.setup, run.slots); });
}

}  // namespace indexer
