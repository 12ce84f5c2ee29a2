// The task's SetupRecord and the settings the run takes from it.
#pragma once
#include "indexer/run.h"

namespace indexer {

// Finds the record of the run's task in SETUP.ZOV.  A missing file raises
// 254; a file that holds no whole record (0 to 940 bytes) and a task without
// a record raise 255.
void LoadSetupRecord(IndexRun& run);

// The task's log (with the header), the time-slice setting, the offline
// check (error 150) and the CD-ROM drive slots.
void ApplySetup(IndexRun& run);

}  // namespace indexer
