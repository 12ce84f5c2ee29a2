// The offline-request stretch of the run order, between the CD-ROM volume
// phase and the hard-disk directory lists.
#pragma once
#include "indexer/run.h"

namespace indexer {

// Runs the offline-request steps the switches and the task record ask for.
// Returns false when the run ends here (/OFFLINEONLY) without building the
// index, true when the directory lists and the file index follow.  It leads
// the offline steps through the parts of the run, and so takes the run.
bool RunRequestSteps(IndexRun& run);

}  // namespace indexer
