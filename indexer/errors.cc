/*
 * Turns the number of a failed operation into a decision to retry, go on or end the run, and does
 * the closing work. ErrorHandler logs first, then returns a Resume value or throws shared::Stop.
 * ProgramEnd catches DosError itself, so an error while closing becomes the exit code and does not
 * come back to the handler.
 */
#include "indexer/errors.h"

#include "indexer/helpers.h"
#include "platform/screen.h"
#include "shared/error_line.h"
#include "shared/system_routines.h"

namespace indexer {

void Raise(IndexRun& run, int16_t number) { platform::ThrowDos(number, run.log.currentFile); }

StepMarker AfterVolumePhase(const VolumePhase& phase) {
  return phase.driveChecked ? StepMarker::VolumePhase : StepMarker::General;
}

Resume ErrorHandler(IndexRun& run, StepMarker marker, int16_t number) {
  run.errors.lastError = number;
  // An error inside the handler itself takes the way out.
  try {
    std::string line;
    shared::FormatErrorLine(number, line, run.log.currentFile);
    LogLine(run, line);
  } catch (...) {
    throw shared::Stop{shared::StopKind::Finish};
  }
  // These markers return before the number is looked at, so a device timeout under them is neither
  // counted nor retried.
  switch (marker) {
    case StepMarker::Purge:
    case StepMarker::NetmailScan:
    case StepMarker::VolumePhase: return Resume::Next;
    case StepMarker::General: break;
  }
  if (number == platform::kDeviceTimeout) {
    ++run.errors.error24Count;
    // Counts 1 to 3 retry; the fourth timeout resets the count and falls through to the way out.
    if (run.errors.error24Count < 4) return Resume::Retry;
    run.errors.error24Count = 0;
  } else if (number == kErrOfflineNotEnabled) {
    run.sw.cdImport = false;
    run.sw.offline = false;
    return Resume::Next;
  }
  // A failing screen or alarm must not replace the Finish stop thrown below.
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
  // Sixteen tones: the second argument grows with the pitch, from 0.03125 at 50 to 0.5 at 800.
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
    DeleteIfExists(run.errors.ownSemaphore, run.log.currentFile);
    DeleteIfExists(run.work.tempWorkName, run.log.currentFile);
    ReturnToStartDirectory(run.paths);
    platform::Locate(24, 1);
    platform::PrintLine("  ready, have fun");
  } catch (const platform::DosError& e) {
    // The first error skips the remaining closing steps, and its number is returned instead of
    // failedStart.
    shared::NoteEndingFailure(run.errors.failures, shared::FailureOf(e));
    return e.number;
  }
  return run.errors.failedStart;
}

}  // namespace indexer
