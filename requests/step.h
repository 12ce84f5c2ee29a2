// The steps of a run: each runs under one of the error handlers, and the
// step guard hands a failure to the handler the step names.
#pragma once
#include <cstdint>
#include <utility>

#include "requests/session.h"
#include "shared/step_guard.h"

namespace requests {

// The error handler a step runs under.  The general handler goes straight
// to FinishRun (shared::Stop, kind Finish) or resumes; once it has handled
// an error, a later error ends the program (kind Exit) until a step under
// the configuration or the addressing handler puts it back in force.  A
// refusal without continue-after-refusal ends the name search (kind
// NameSearch); the usage screen and a missing task record end the program.
enum class Handler { General, Config, Addressing, Finish };

// Hands an error to the handler the step runs under.  Returns when the
// handler resumes the run with the next step; throws shared::Stop otherwise.
shared::Resume HandleError(RequestSession& s, Handler handler, int16_t number);

// The keep-alive due check made between two steps.
void Tick(RequestSession& s);

// The general handler is put back in force, fresh: an error it resumed
// before no longer makes the next one end the program.
void PutGeneralHandlerBack(RequestSession& s);

// Runs one step; a failure goes to the handler given.  True when the step
// ran to its end.  After a step under the configuration or the addressing
// handler the general handler is in force again, fresh.
template <class F>
bool Step(RequestSession& s, Handler handler, F&& step) {
  Tick(s);
  const bool done = shared::GuardStep(s.failures, step, [&](const shared::Failure& failure) {
    return HandleError(s, handler, failure.number);
  });
  if (handler == Handler::Config || handler == Handler::Addressing) PutGeneralHandlerBack(s);
  return done;
}

// Runs one step under the general handler.
template <class F>
bool Step(RequestSession& s, F&& step) {
  return Step(s, Handler::General, std::forward<F>(step));
}

// The error numbers the program raises itself.
inline constexpr int16_t kErrSetupMissing = 202;

// The exit code of a task that cannot run: no record in SETUP.ZOV, no
// configuration of the mailer.
inline constexpr int kExitTaskCannotRun = 255;

}  // namespace requests
