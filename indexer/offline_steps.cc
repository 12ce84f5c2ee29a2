#include "indexer/offline_steps.h"

namespace indexer {

// The offline-request service (service of the queued requests from the
// mounted volumes, their review under /DELREQ, the purge of old file
// attaches and the netmail-request scan) is not built yet.  Until it is,
// the run goes straight on to the directory lists, and /OFFLINEONLY ends the
// run after the volume phase.
bool RunRequestSteps(IndexRun& run) { return !run.sw.offlineOnly; }

}  // namespace indexer
