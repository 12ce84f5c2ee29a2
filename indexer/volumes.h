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

// The whole phase, from the first /MORE question to the last import.
void CheckCdDrives(IndexRun& run);

// Identifies the disc in every configured drive by its volume key.
void IdentifyDrives(IndexRun& run);

// Looks every slot's key up in VOLUMES.ZOV and notes the highest volume.
void LookupVolumes(IndexRun& run);

// Registers and lists every disc that has no volume number.
void ImportCdVolume(IndexRun& run);

// The /MORE question: true when the sysop wants to insert further discs (the
// names are asked and Enter was pressed).
bool AskMoreCds(IndexRun& run);

// The checksum of a drive's root listing as the command interpreter writes
// it into the work file (read in pieces, then deleted).
int32_t RootListingChecksum(const WorkFiles& work, RunLog& log, const std::string& drive);

// Whether a line of VOLUMES.ZOV has the form the import writes: 50
// characters, the checksum digits, the volume's two hex digits between blanks.
bool PlausibleVolumeLine(std::string_view line);

}  // namespace indexer
