/*
 * Fetches the setup record of the run's task and carries its settings into the run. Loading hands
 * the shared reader one callback per refusal, and each refusal ends in an error instead of a
 * return. Applying then goes step by step, each under its own attempt: the task's log replaces the
 * one open so far, so the later steps already report there.
 */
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
[[noreturn]] void RejectMissingSetup(const RunPaths& paths, const RunLog& log, WayOut& wayOut) {
  platform::PrintAt(13, 12, paths.setupZov + " missing !", 180);
  shared::NoticeOffScreen(paths.setupZov + " missing !");
  // Noted before Raise, which does not return, so that the way out finds the code.
  wayOut.failedStart = kErrSetupMissing;
  Raise(log, kErrSetupMissing);
}

// A SETUP.ZOV without one whole record: a truncated file counts as empty, so
// it never makes the run rewrite the index from an empty record.
[[noreturn]] void RejectEmptySetup(const RunPaths& paths, RunLog& log, WayOut& wayOut) {
  platform::PrintAt(13, 12, paths.setupZov + " empty !", 4);
  shared::NoticeOffScreen(paths.setupZov + " empty !");
  platform::Beep();
  Log(log, shared::LogText("? ", "  " + paths.setupZov + " empty !"));
  wayOut.failedStart = kErrSetupUnusable;
  Raise(log, kErrSetupUnusable);
}

// SETUP.ZOV holds no record of the task.
[[noreturn]] void RejectUnconfiguredTask(const RunTask& task, RunLog& log, WayOut& wayOut) {
  platform::Beep();
  Log(log, shared::LogText("? ", "  Task " + task.taskText + " not configured !"));
  shared::NoticeOffScreen("Task " + task.taskText + " not configured !");
  wayOut.failedStart = kErrSetupUnusable;
  Raise(log, kErrSetupUnusable);
}

}  // namespace

formats::SetupRecord LoadSetupRecord(const RunPaths& paths, const RunTask& task, RunLog& log,
                                     WayOut& wayOut) {
  log.currentFile = paths.setupZov;
  // The second and third refusals share one answer, so both kinds of unusable file end alike. The
  // lambdas hold references to this call's arguments and must not outlive it.
  const shared::SetupRefusals refusals{[&] { RejectMissingSetup(paths, log, wayOut); },
                                       [&] { RejectEmptySetup(paths, log, wayOut); },
                                       [&] { RejectEmptySetup(paths, log, wayOut); },
                                       [&] { RejectUnconfiguredTask(task, log, wayOut); }};
  return shared::LoadSetupRecord(paths.setupZov, task.taskNumber, refusals);
}

namespace {

// The log named by the task record (ZOVIX.ERR when it names none), opened
// with the run's header.
void OpenTaskLog(const formats::SetupRecord& setup, const RunPaths& paths, RunLog& log) {
  const std::string& field = setup.logFile;
  // A field that starts with a NUL names no log, and log.name then stays as it was. The cast keeps
  // high bytes positive where char is signed: 0x84 is 132 here, not -124.
  if (!field.empty() && static_cast<uint8_t>(field[0]) > 0) {
    std::string name = formats::TrimRight(field);
    name = platform::ToDosForm(formats::CleanBlankNul(name));
    log.name = name.empty() ? paths.zovixErr : name;
  }
  // The old log is closed first because the new name may be the same file.
  log.file.Close();
  log.currentFile = log.name;
  log.file = platform::File::Open(log.name, shared::kAppendShared);
  // LogLine empties the text it is given, so it gets a copy and log.headerText stays whole.
  std::string header = log.headerText;
  LogLine(log, header);
}

// The CD-ROM drives of the task record's slots; blank slots stay unused.
void TakeCdDrives(const formats::SetupRecord& setup, CdDriveSlots& slots) {
  for (int k = 0; k < kCdSlots; ++k) {
    const std::string& slot = setup.cdDrives[k];
    bool blank = slot.find_first_not_of(' ') == std::string::npos;
    // A slot that starts with a NUL is skipped like a blank one. Slot k of the record goes to slot
    // k of the run, so gaps between drives remain.
    if (!blank && !slot.empty() && static_cast<uint8_t>(slot[0]) > 0)
      slots[k].drive = formats::CleanBlankNul(slot);
  }
}

}  // namespace

void ApplySetup(StepContext& step, const formats::SetupRecord& setup, const RunPaths& paths,
                RunTask& task, Switches& sw, CdDriveSlots& slots) {
  Attempt(step, StepMarker::General, [&] { OpenTaskLog(setup, paths, step.log); });
  Attempt(step, StepMarker::General, [&] {
    // The record can only switch time slicing off; a positive value leaves the flag as it was.
    if (setup.timeSlice <= 0) task.timeSliceFlag = 0;
  });
  const Attempted offlineCheck = AttemptWithOutcome(step, StepMarker::General, [&] {
    // Only /OFFLINE triggers the error: a run with /CDIMPORT alone passes here and keeps its
    // switch.
    if (setup.offlineMode == 0 && sw.offline) Raise(step.log, kErrOfflineNotEnabled);
  });
  // The outcome is acted on outside the attempt, because Raise leaves the lambda at once.
  if (offlineCheck.offlineSwitchesOff) {
    sw.cdImport = false;
    sw.offline = false;
  }
  Attempt(step, StepMarker::General, [&] { TakeCdDrives(setup, slots); });
}

}  // namespace indexer
