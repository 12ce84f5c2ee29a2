// The CD-ROM volume phase: the disc in each configured drive is identified
// by its VolumeKey and looked up in VOLUMES.ZOV; unknown discs are imported
// under /CDIMPORT (or /OFFLINE), and /MORE lets the sysop insert further
// discs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "indexer/run.h"

namespace indexer {

// The whole phase, from the first /MORE question to the last import.  It
// leads the phase through the parts of the run, and so takes the run.
void CheckCdDrives(IndexRun& run);

// Identifies the disc in every configured drive by its volume key.
void IdentifyDrives(StepContext& step, const WorkFiles& work, VolumePhase& phase,
                    CdDriveSlots& slots);

// Looks every slot's key up in VOLUMES.ZOV and notes the highest volume.
void LookupVolumes(StepContext& step, const RunPaths& paths, VolumePhase& phase,
                   CdDriveSlots& slots);

// Registers and lists every disc that has no volume number.  The import
// works on seven parts of the run (the step context, the data and work file
// names, the switches, the runs, the task and the phase) besides the slots,
// and so takes the run.
void ImportCdVolume(IndexRun& run);

// The /MORE question: true when the sysop wants to insert further discs (the
// names are asked and Enter was pressed).
bool AskMoreCds(StepContext& step, const Switches& sw, const VolumePhase& phase, RunTask& task,
                CdDriveSlots& slots);

// The checksum of a drive's root listing as the command interpreter writes
// it into the work file (read in pieces, then deleted).
int32_t RootListingChecksum(const WorkFiles& work, RunLog& log, const std::string& drive);

// Whether a line of VOLUMES.ZOV has the form the import writes: 50
// characters, the checksum digits, the volume's two hex digits between blanks.
bool PlausibleVolumeLine(std::string_view line);

}  // namespace indexer
