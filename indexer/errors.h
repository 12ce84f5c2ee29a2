// The run's error handler and its way out.
//
// A failing operation raises platform::DosError.  Attempt() runs one
// operation (as a rule one step of the run) under the handler: the
// handler logs the error line and decides, by the step marker and the error
// number, whether the operation is tried again, whether the run goes on with
// the next operation, or whether the run takes the way out (shared::Stop of
// kind Finish).  The run's other stops: kind Exit ends the program without
// the way out (help text, temporary directory, mailer variables, semaphore
// refusal); kind Refused is a build that the index limits do not allow, its
// text the log line's text after the time; kind Import drops a disc import
// that the limits do not allow.
#pragma once
#include <cstdint>
#include <string>

#include "indexer/run.h"
#include "platform/dos_error.h"
#include "shared/step_guard.h"

namespace indexer {

// Step markers the handler reads.
inline constexpr int16_t kMarkerGeneral = 0;
inline constexpr int16_t kMarkerPurge = 1;
inline constexpr int16_t kMarkerNetmailScan = 2;
inline constexpr int16_t kMarkerVolumePhase = 9;

// The index builder's own error numbers.  Their error lines read
// "undefined error #"; 254 and 255 are also the exit code of a run that
// could not start its job.
inline constexpr int16_t kErrIndexMissing = 99;        // the rebuilt index is not there
inline constexpr int16_t kErrOfflineNotEnabled = 150;  // /OFFLINE without offline mode
inline constexpr int16_t kErrSetupMissing = 254;       // SETUP.ZOV is missing
inline constexpr int16_t kErrSetupUnusable = 255;      // SETUP.ZOV empty or without the task

// The exit code of a run that finds another program active on a task.
inline constexpr int kExitOtherProgramActive = 255;

using shared::Resume;

// Raises one of the run's own error numbers (kErrIndexMissing, ...).
[[noreturn]] void Raise(IndexRun& run, int16_t number);

// Logs the error and decides; throws shared::Stop for the way out.
Resume ErrorHandler(IndexRun& run, int16_t number);

// Runs op under the handler.  True when it completed, false when it failed
// and the run goes on with the next operation.
template <class Op>
bool Attempt(IndexRun& run, Op&& op) {
  return shared::GuardStep(run.errors.failures, op, [&](const shared::Failure& failure) {
    return ErrorHandler(run, failure.number);
  });
}

// The rising sweep (one beep in an OS/2 DOS box).
void SoundAlarm();

// The way out: closes the files, restores the screen, deletes the own
// semaphore and the work file, returns to the start directory and gives the
// exit code (0, or the number of an error raised on the way out).
int ProgramEnd(IndexRun& run);

}  // namespace indexer
