// ZOVIX: the request processor's main flow, from the mailer's hand-over to
// the response list.
#pragma once
#include "shared/step_guard.h"

namespace requests {

struct RequestSession;

// The run up to the report: start-up and the mailer's configuration, the
// hand-over, the response list and the task semaphores, the task record,
// the texts, the caller and its node.  Throws shared::Stop where the run
// goes to its finish or ends.
void PrepareRequest(RequestSession& s, int argc, char** argv);

// Runs one request and returns the exit code; `failures` tells what the step
// guard took.
int RunZovix(int argc, char** argv, shared::FailureRecord& failures);

}  // namespace requests
