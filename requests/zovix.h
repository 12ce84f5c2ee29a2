// ZOVIX: the request processor's main flow, from the mailer's hand-over to
// the response list.
#pragma once

namespace requests {

// Runs one request and returns the exit code.
int RunZovix(int argc, char** argv);

}  // namespace requests
