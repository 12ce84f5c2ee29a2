// The steps of a run: each runs under one of the error handlers, and the
// step guard hands a failure to the handler the step names.  A handler
// touches only the step context: the log, the failure record, whether the
// general handler has handled an error, the packet being set up and the
// keep-alive.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "requests/keep_alive.h"
#include "requests/log.h"
#include "shared/step_guard.h"

namespace requests {

// The error handler a step runs under.  The general handler goes straight
// to FinishRun (shared::Stop, kind Finish) or resumes; once it has handled
// an error, a later error ends the program (kind Exit) until a step under
// the configuration or the addressing handler puts it back in force.  The
// usage screen and a missing task record end the program too.
enum class Handler { General, Config, Addressing, Finish };

// The packet named last (the report packet, then the sysop's copy): an
// addressing error cancels it, and the finish deletes it then.
struct LastPacket {
  std::string path;
  bool cancel = false;
};

// What the error handlers touch.
struct StepContext {
  RunLog log;
  shared::FailureRecord failures;   // what the step guard took
  bool generalHandlerUsed = false;  // the general handler has handled an error
  LastPacket packet;
  KeepAlive keepAlive;
};

// Hands an error to the handler the step runs under.  Returns when the
// handler resumes the run with the next step; throws shared::Stop otherwise.
shared::Resume HandleError(StepContext& step, Handler handler, int16_t number);

// The general handler is put back in force, fresh: an error it resumed
// before no longer makes the next one end the program.
inline void PutGeneralHandlerBack(StepContext& step) { step.generalHandlerUsed = false; }

// Runs one step, after the keep-alive due check made between two steps; a
// failure goes to the handler given.  True when the step ran to its end.
// After a step under the configuration or the addressing handler the
// general handler is in force again, fresh.
template <class F>
bool Step(StepContext& context, Handler handler, F&& step) {
  KeepAliveIfDue(context.keepAlive);
  const bool done = shared::GuardStep(context.failures, step, [&](const shared::Failure& failure) {
    return HandleError(context, handler, failure.number);
  });
  if (handler == Handler::Config || handler == Handler::Addressing) PutGeneralHandlerBack(context);
  return done;
}

// Runs one step under the general handler.
template <class F>
bool Step(StepContext& context, F&& step) {
  return Step(context, Handler::General, std::forward<F>(step));
}

// Runs one step under a fresh general handler: an error resumed in an
// earlier step does not make a failure of this one end the program.
template <class F>
bool FreshStep(StepContext& context, F&& step) {
  PutGeneralHandlerBack(context);
  return Step(context, std::forward<F>(step));
}

// The error numbers the program raises itself.
inline constexpr int16_t kErrSetupMissing = 202;

// The exit code of a task that cannot run: no record in SETUP.ZOV, no
// configuration of the mailer.
inline constexpr int kExitTaskCannotRun = 255;

}  // namespace requests
