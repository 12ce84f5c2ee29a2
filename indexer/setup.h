// The task's SetupRecord and the settings the run takes from it.
#pragma once
#include "indexer/run.h"

namespace indexer {

// The record of the run's task in SETUP.ZOV.  A missing file raises 254; a
// file that holds no whole record (0 to 940 bytes) and a task without a
// record raise 255, which is also the code the way out gives.
formats::SetupRecord LoadSetupRecord(const RunPaths& paths, const RunTask& task, RunLog& log,
                                     WayOut& wayOut);

// The task's log (with the header), the time-slice setting, the offline
// check (error 150, which turns /OFFLINE and /CDIMPORT off) and the CD-ROM
// drive slots.
void ApplySetup(StepContext& step, const formats::SetupRecord& setup, const RunPaths& paths,
                RunTask& task, Switches& sw, CdDriveSlots& slots);

}  // namespace indexer
