#include "indexer/errors.h"

#include "indexer/file_routines.h"
#include "indexer/run_log.h"
#include "platform/screen.h"
#include "shared/error_line.h"
#include "shared/system_routines.h"
#include "shared/task_semaphores.h"

namespace indexer {

void Raise(const RunLog& log, int16_t number) { platform::ThrowDos(number, log.currentFile); }

StepMarker AfterVolumePhase(const VolumePhase& phase) {
  return phase.driveChecked ? StepMarker::VolumePhase : StepMarker::General;
}

namespace {

// A failed step: the run goes on after it or ends.  The first one of the run
// gives its exit code.  Error 150 only tells that the offline switches are
// off, and fails no step.
void NoteFailedStep(StepContext& errors, int16_t number) {
  if (errors.firstFailure || number == kErrOfflineNotEnabled) return;
  if (errors.failures.last && errors.failures.last->number == number)
    errors.firstFailure = errors.failures.last;
  else errors.firstFailure = shared::Failure{number, "", 0, ""};
}

// Whether the run goes on after an error in a way that fails no step: a
// device timeout that is tried again, and a netmail message of the scans
// that went away between the directory search and its reading (a mailer
// sent it).  What a message holds never raises an error: an overlong or
// malformed one is logged and left in place by the scan itself.  Any other
// error of a scan (a full disk at the queue, a message that cannot be
// deleted) fails the step, though the scan goes on with the next message.
bool FailsNoStep(const StepContext& errors, StepMarker marker, int16_t number) {
  if (marker == StepMarker::Purge || marker == StepMarker::NetmailScan)
    return number == platform::kFileNotFound;
  return marker == StepMarker::General && number == platform::kDeviceTimeout &&
         errors.error24Count < 3;
}

}  // namespace

void NoteStepFailure(StepContext& step, const shared::Failure& failure) {
  shared::NoteFailure(step.failures, failure);
  NoteFailedStep(step, failure.number);
}

namespace {

// The error line into the log; an error while it is written takes the way
// out.
void LogErrorLine(StepContext& step, int16_t number) {
  try {
    std::string line;
    shared::FormatErrorLine(number, line, step.log.currentFile);
    LogLine(step.log, line);
  } catch (...) {
    NoteFailedStep(step, number);
    throw shared::Stop{shared::StopKind::Finish};
  }
}

// The general rules: a device timeout is tried again three times a run,
// error 150 turns the offline switches off, any other error takes the way
// out with the alarm.
HandlerDecision GeneralRules(StepContext& step, int16_t number) {
  if (number == platform::kDeviceTimeout) {
    ++step.error24Count;
    if (step.error24Count < 4) return {shared::Resume::Retry};
    step.error24Count = 0;
  } else if (number == kErrOfflineNotEnabled) {
    return {shared::Resume::Next, true};
  }
  try {
    platform::Cls();
    SoundAlarm();
  } catch (...) {
  }
  throw shared::Stop{shared::StopKind::Finish};
}

}  // namespace

HandlerDecision ErrorHandler(StepContext& step, StepMarker marker, int16_t number) {
  step.lastError = number;
  if (!FailsNoStep(step, marker, number)) NoteFailedStep(step, number);
  LogErrorLine(step, number);
  switch (marker) {
    case StepMarker::Purge:
    case StepMarker::NetmailScan:
    case StepMarker::VolumePhase: return {shared::Resume::Next};
    case StepMarker::General: break;
  }
  return GeneralRules(step, number);
}

void SoundAlarm() {
  if (shared::DosVersionText().find("20.") != std::string::npos) {
    platform::Beep();
    return;
  }
  // Sixteen tones: the second argument grows with the pitch, from 0.03125 at 50 to 0.5 at 800.
  for (int hz = 50; hz <= 800; hz += 50) platform::Sound(hz, hz / 1600.0);
}

int ProgramEnd(IndexRun& run) {
  try {
    run.step.log.file.Close();
    run.runs.file.Close();
    if (!run.sw.mono) {
      platform::PCopy(1, 0);
      platform::Locate(run.screen.savedRow, run.screen.savedCol);
    }
    run.step.log.currentFile = run.wayOut.ownSemaphore;
    shared::RemoveSemaphore(run.wayOut.heldSemaphore, run.wayOut.ownSemaphore);
    DeleteIfExists(run.work.tempWorkName, run.step.log.currentFile);
    ReturnToStartDirectory(run.paths);
    platform::Locate(24, 1);
    platform::PrintLine("  ready, have fun");
  } catch (const platform::DosError& e) {
    shared::NoteEndingFailure(run.step.failures, shared::FailureOf(e));
    return e.number;
  }
  if (run.wayOut.failedStart != 0) return run.wayOut.failedStart;
  return run.step.firstFailure ? run.step.firstFailure->number : 0;
}

}  // namespace indexer
