// zovindex: registers the CD-ROM volumes in the drives and builds DIRS.ZOV
// and FILES.ZOV, the index that zovix searches.
#include "indexer/zovindex.h"
#include "platform/machine.h"
#include "shared/step_guard.h"

int main(int argc, char** argv) {
  const std::string tail = platform::CommandTail(argc, argv);
  platform::Exit(shared::RunProgram("zovindex", [&](shared::FailureRecord& failures) {
    return indexer::RunZovindex(tail, failures);
  }));
}
