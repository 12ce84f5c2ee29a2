#include "indexer/errors.h"

#include "indexer/file_routines.h"
#include "indexer/run_log.h"
#include "platform/screen.h"
#include "shared/error_line.h"
#include "shared/system_routines.h"
#include "shared/task_semaphores.h"

namespace indexer {

void Raise(IndexRun& run, int16_t number) { platform::ThrowDos(number, run.log.currentFile); }

StepMarker AfterVolumePhase(const VolumePhase& phase) {
  return phase.driveChecked ? StepMarker::VolumePhase : StepMarker::General;
}

namespace {

// A failed step: the run goes on after it or ends.  The first one of the run
// gives its exit code.  Error 150 only tells that the offline switches are
// off, and fails no step.
void NoteFailedStep(ErrorState& errors, int16_t number) {
  if (errors.firstFailure || number == kErrOfflineNotEnabled) return;
  if (errors.failures.last && errors.failures.last->number == number)
    errors.firstFailure = errors.failures.last;
  else errors.firstFailure = shared::Failure{number, "", 0, ""};
}

// Whether the run goes on after an error in a way that fails no step: a
// device timeout that is tried again, and an error on one netmail message of
// the scans, which leaves that message in place and takes the next.
bool FailsNoStep(const ErrorState& errors, StepMarker marker, int16_t number) {
  if (marker == StepMarker::Purge || marker == StepMarker::NetmailScan) return true;
  return marker == StepMarker::General && number == platform::kDeviceTimeout &&
         errors.error24Count < 3;
}

}  // namespace

shared::Resume ErrorHandler(IndexRun& run, StepMarker marker, int16_t number) {
  run.errors.lastError = number;
  if (!FailsNoStep(run.errors, marker, number)) NoteFailedStep(run.errors, number);
  // An error inside the handler itself takes the way out.
  try {
    std::string line;
    shared::FormatErrorLine(number, line, run.log.currentFile);
    LogLine(run.log, line);
  } catch (...) {
    NoteFailedStep(run.errors, number);
    throw shared::Stop{shared::StopKind::Finish};
  }
  switch (marker) {
    case StepMarker::Purge:
    case StepMarker::NetmailScan:
    case StepMarker::VolumePhase: return shared::Resume::Next;
    case StepMarker::General: break;
  }
  if (number == platform::kDeviceTimeout) {
    ++run.errors.error24Count;
    if (run.errors.error24Count < 4) return shared::Resume::Retry;
    run.errors.error24Count = 0;
  } else if (number == kErrOfflineNotEnabled) {
    run.sw.cdImport = false;
    run.sw.offline = false;
    return shared::Resume::Next;
  }
  try {
    platform::Cls();
    SoundAlarm();
  } catch (...) {
  }
  throw shared::Stop{shared::StopKind::Finish};
}

void SoundAlarm() {
  if (shared::DosVersionText().find("20.") != std::string::npos) {
    platform::Beep();
    return;
  }
  for (int hz = 50; hz <= 800; hz += 50) platform::Sound(hz, hz / 1600.0);
}

int ProgramEnd(IndexRun& run) {
  try {
    run.log.file.Close();
    run.runs.file.Close();
    if (!run.sw.mono) {
      platform::PCopy(1, 0);
      platform::Locate(run.screen.savedRow, run.screen.savedCol);
    }
    run.log.currentFile = run.errors.ownSemaphore;
    shared::RemoveSemaphore(run.errors.heldSemaphore, run.errors.ownSemaphore);
    DeleteIfExists(run.work.tempWorkName, run.log.currentFile);
    ReturnToStartDirectory(run.paths);
    platform::Locate(24, 1);
    platform::PrintLine("  ready, have fun");
  } catch (const platform::DosError& e) {
    shared::NoteEndingFailure(run.errors.failures, shared::FailureOf(e));
    return e.number;
  }
  if (run.errors.failedStart != 0) return run.errors.failedStart;
  return run.errors.firstFailure ? run.errors.firstFailure->number : 0;
}

}  // namespace indexer
