/*
 * Turns caught exceptions into Failure values, words them for the trace and for standard error,
 * and keeps the latest in the run's FailureRecord. GuardStep notes a failure before it asks the
 * policy, and RunProgram reads the record at the end to decide whether the failure still has to be
 * told.
 */
#include "shared/step_guard.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/trace.h"
#include "shared/error_line.h"

namespace shared {

Failure FailureOf(const platform::DosError& e) { return {e.number, e.file, e.hostErrno, ""}; }

Failure FailureOf(const std::exception& e) {
  // GuardStep catches by the base class, so the real type is looked up here; otherwise a DOS error
  // would lose its number, file and errno.
  if (dynamic_cast<const platform::DosError*>(&e) != nullptr)
    return FailureOf(static_cast<const platform::DosError&>(e));
  const bool memory = dynamic_cast<const std::bad_alloc*>(&e) != nullptr ||
                      dynamic_cast<const std::length_error*>(&e) != nullptr;
  return {memory ? int16_t{platform::kOutOfMemory} : int16_t{platform::kInternalError}, "", 0,
          e.what()};
}

namespace {

std::string ErrnoText(int err) { return std::to_string(err) + " (" + std::strerror(err) + ")"; }

}  // namespace

std::string FailureEvent(const Failure& failure) {
  std::string event = "error " + std::to_string(failure.number);
  if (!failure.file.empty()) event += " file " + failure.file;
  if (failure.hostErrno != 0) event += " errno " + ErrnoText(failure.hostErrno);
  if (!failure.what.empty()) event += " what " + failure.what;
  return event;
}

std::string FailureText(const Failure& failure) {
  // An internal error without a text falls through to the numbered form.
  if (failure.number == platform::kInternalError && !failure.what.empty())
    return "internal error: " + failure.what;
  std::string text =
      "error " + std::to_string(failure.number) + " (" + ErrorName(failure.number) + ")";
  if (!failure.file.empty()) text += " on " + failure.file;
  // The host's reason wins over the exception text when both are there.
  if (failure.hostErrno != 0) text += std::string(": ") + std::strerror(failure.hostErrno);
  else if (!failure.what.empty()) text += ": " + failure.what;
  return text;
}

void NoteFailure(FailureRecord& record, const Failure& failure) {
  record.last = failure;
  // A new failure has not ended the run yet; GuardStep sets the flag if the policy throws Stop.
  record.endedRun = false;
  platform::Trace(FailureEvent(failure));
}

void NoteEndingFailure(FailureRecord& record, const Failure& failure) {
  NoteFailure(record, failure);
  // Set after NoteFailure, which clears it.
  record.endedRun = true;
}

void SayFailure(std::string_view program, const Failure& failure) {
  SayOnStderr(program, FailureText(failure));
}

}  // namespace shared
