// ZOVIX: the request processor's main flow, from the mailer's hand-over to
// the response list.
#pragma once
#include "shared/step_guard.h"

namespace requests {

// Runs one request and returns the exit code; `failures` tells what the step
// guard took.
int RunZovix(int argc, char** argv, shared::FailureRecord& failures);

}  // namespace requests
