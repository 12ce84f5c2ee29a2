// zovstat: top-ten bulletins, statistics netmail and download counters from
// what zovix wrote.
#include "platform/machine.h"
#include "shared/step_guard.h"
#include "statistics/zovstat.h"

int main(int argc, char** argv) {
  const std::string tail = platform::CommandTail(argc, argv);
  platform::Exit(shared::RunProgram("zovstat", [&](shared::FailureRecord& failures) {
    return statistics::RunStatistics(tail, failures);
  }));
}
