// The step guard of the three programs.  A step runs under it; whatever the
// step throws as a failure becomes a DOS error number with what is known
// about it (the file, the host's errno, the text of an exception that was no
// DOS error) and goes to the error policy that the call names.  The policy
// logs as its program does and answers whether the step is tried again or
// the run goes on with the next step; it stops the run by throwing Stop.
//
// Stop is the one way the programs leave a part of the run on purpose (the
// finish, the program's end with a code).  It is deliberately not a
// std::exception, so no guard ever takes it for a failure.
#pragma once
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_error.h"
#include "shared/run_checks.h"

namespace shared {

enum class StopKind {
  Finish,  // straight to the run's finish (its way out)
  Exit,    // the program ends with the code, without the finish
};

struct Stop {
  explicit Stop(StopKind k, int c = 0) : kind(k), code(c) {}
  StopKind kind;
  int code;  // the exit code of kind Exit
};

// One failure a guard took.
struct Failure {
  int16_t number = 0;
  std::string file;   // the DOS path the failing operation was given, if any
  int hostErrno = 0;  // 0 when the number was not the host's
  std::string what;   // the text of an exception that was no DOS error
};

// What a program's main needs to know of the run's failures.
struct FailureRecord {
  std::optional<Failure> last;  // the last failure a guard took
  bool endedRun = false;        // the policy for that failure stopped the run
};

enum class Resume { Retry, Next };

// The failure of a DOS error, and of any other exception: out of memory for
// bad_alloc and length_error, internal error for the rest.
Failure FailureOf(const platform::DosError& e);
Failure FailureOf(const std::exception& e);

// The trace event of a failure: "error 61 file C:\X errno 28 (No space left
// on device)", with "what <text>" for an exception that was no DOS error.
std::string FailureEvent(const Failure& failure);
// The failure in words for standard error: "error 61 (disk full) on C:\X:
// No space left on device", or "internal error: <what>".
std::string FailureText(const Failure& failure);

// Takes a failure: keeps it in the record and writes its trace event.
void NoteFailure(FailureRecord& record, const Failure& failure);
// The same for a failure that ends the run where it happens (on the way out).
void NoteEndingFailure(FailureRecord& record, const Failure& failure);

// Runs op; a failure goes to policy(const Failure&), which returns a Resume
// or throws Stop.  True when op ran to its end, false when it failed and the
// run goes on with the next step.
template <class Op, class Policy>
bool GuardStep(FailureRecord& record, Op&& op, Policy&& policy) {
  for (;;) {
    Failure failure;
    try {
      op();
      return true;
    } catch (const std::exception& e) {  // a DosError too: FailureOf tells them apart
      failure = FailureOf(e);
    }
    NoteFailure(record, failure);
    Resume resume = Resume::Next;
    try {
      resume = policy(std::as_const(failure));
    } catch (const Stop&) {
      record.endedRun = true;
      throw;
    }
    if (resume == Resume::Next) return false;
  }
}

// Says the failure on standard error: "<program>: <FailureText>".
void SayFailure(std::string_view program, const Failure& failure);

// Runs a program's whole run, run(FailureRecord&), which returns the exit
// code.  A run that ends through a failure nobody has told of yet says it on
// standard error: an exception that escaped the run (the exit code is then
// internal error), or a failure whose policy stopped the run, when the run
// ends with a code other than 0 and nothing reached standard error before.
template <class Run>
int RunProgram(std::string_view program, Run&& run) {
  FailureRecord record;
  int code = 0;
  try {
    code = run(record);
  } catch (const Stop& stop) {
    code = stop.code;
  } catch (const std::exception& e) {
    SayFailure(program, FailureOf(e));
    return platform::kInternalError;
  } catch (...) {
    SayFailure(program, Failure{platform::kInternalError, "", 0, "unknown exception"});
    return platform::kInternalError;
  }
  if (code != 0 && record.endedRun && record.last && !StandardErrorUsed())
    SayFailure(program, *record.last);
  return code;
}

}  // namespace shared
