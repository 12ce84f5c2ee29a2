// zovix: the request processor a front-end mailer starts for every call that
// brings a file request.
#include "platform/machine.h"
#include "requests/zovix.h"
#include "shared/step_guard.h"

int main(int argc, char** argv) {
  platform::Exit(shared::RunProgram("zovix", [&](shared::FailureRecord& failures) {
    return requests::RunZovix(argc, argv, failures);
  }));
}
