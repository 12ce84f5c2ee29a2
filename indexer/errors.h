// The run's error handler and its way out.
//
// A failing operation raises platform::DosError.  Attempt() runs one
// operation (as a rule one step of the run) under the handler, with the step
// marker of the part of the run it belongs to: the handler logs the error
// line and decides, by that marker and the error number, whether the
// operation is tried again, whether the run goes on with the next operation,
// or whether the run takes the way out (shared::Stop of kind Finish).  The
// run's other stop, kind Exit, ends the program without the way out (help
// text, home or temporary directory, mailer variables, semaphore refusal).
// The handler works on the step context alone; what it decides beyond that
// (error 150 turns the offline switches off) it returns to its caller.
#pragma once
#include <cstdint>
#include <string>

#include "indexer/run.h"
#include "platform/dos_error.h"
#include "shared/step_guard.h"

namespace indexer {

// The part of the run an operation belongs to, which decides what an error
// in it leads to.
enum class StepMarker : int16_t {
  General = 0,      // the general rules: retry a device timeout, else the way out
  Purge = 1,        // one message of the purge of old file attaches: go on
  NetmailScan = 2,  // one message of the netmail-request scan: go on
  VolumePhase = 9,  // from the first CD-ROM drive checked on: drop the operation, go on
};

// The index builder's own error numbers.  Their error lines read
// "undefined error #"; 254 and 255 are also the exit code of a run that
// could not start its job.
inline constexpr int16_t kErrIndexMissing = 99;        // the rebuilt index is not there
inline constexpr int16_t kErrOfflineNotEnabled = 150;  // /OFFLINE without offline mode
inline constexpr int16_t kErrSetupMissing = 254;       // SETUP.ZOV is missing
inline constexpr int16_t kErrSetupUnusable = 255;      // SETUP.ZOV empty or without the task

// The exit code of a run that finds another program active on a task.
inline constexpr int kExitOtherProgramActive = 255;

// Raises one of the run's own error numbers (kErrIndexMissing, ...), naming
// the log's current file.
[[noreturn]] void Raise(const RunLog& log, int16_t number);

// What the handler decided for a failed operation: whether it is tried again
// or the run goes on with the next operation, and whether the caller turns
// /OFFLINE and /CDIMPORT off (error 150).
struct HandlerDecision {
  shared::Resume resume = shared::Resume::Next;
  bool offlineSwitchesOff = false;
};

// Logs the error and decides by the marker of the failing operation; throws
// shared::Stop for the way out.
HandlerDecision ErrorHandler(StepContext& step, StepMarker marker, int16_t number);

// Takes a failure that a step met and went on from by itself, having logged
// it: the run counts the step as failed, as for an error the handler took.
void NoteStepFailure(StepContext& step, const shared::Failure& failure);

// How an operation run under the handler ended: whether it ran to its end,
// and whether the handler left the offline switches to be turned off.
struct Attempted {
  bool completed = false;
  bool offlineSwitchesOff = false;
};

// Runs op under the handler with the marker given.
template <class Op>
Attempted AttemptWithOutcome(StepContext& step, StepMarker marker, Op&& op) {
  Attempted attempted;
  attempted.completed = shared::GuardStep(step.failures, op, [&](const shared::Failure& failure) {
    HandlerDecision decision = ErrorHandler(step, marker, failure.number);
    attempted.offlineSwitchesOff = attempted.offlineSwitchesOff || decision.offlineSwitchesOff;
    return decision.resume;
  });
  return attempted;
}

// The same for an operation that cannot raise error 150 (only the offline
// check of the task record raises it).  True when it completed, false when
// it failed and the run goes on with the next operation.
template <class Op>
bool Attempt(StepContext& step, StepMarker marker, Op&& op) {
  return AttemptWithOutcome(step, marker, op).completed;
}

// The marker of the steps that follow the CD-ROM volume phase: the phase's
// own once a CD-ROM drive has been checked in this run, so that an error of
// the offline steps is logged and the failing operation dropped; the general
// one in a run without CD-ROM drives.
StepMarker AfterVolumePhase(const VolumePhase& phase);

// The rising sweep (one beep in an OS/2 DOS box).
void SoundAlarm();

// The way out: closes the files, restores the screen, deletes the own
// semaphore and the work file, returns to the start directory and gives the
// exit code (0, or the number of an error raised on the way out).
int ProgramEnd(IndexRun& run);

}  // namespace indexer
