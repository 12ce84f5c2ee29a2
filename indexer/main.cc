// zovindex: registers the CD-ROM volumes in the drives and builds DIRS.ZOV
// and FILES.ZOV, the index that zovix searches.
#include "indexer/zovindex.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  int code = indexer::RunZovindex(platform::CommandTail(argc, argv));
  platform::Exit(code);
}
