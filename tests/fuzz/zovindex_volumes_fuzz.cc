// VOLUMES.ZOV: any bytes are looked through for a disc's key; the volume
// number found is a line number of the file or 0.
#include <cstddef>
#include <cstdint>

#include "indexer/volumes.h"
#include "support/zovindex_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testsupport::ZovindexScratch scratch;
  std::string text(reinterpret_cast<const char*>(data), size);
  testsupport::WriteFileText(scratch.C("ZOV/VOLUMES.ZOV"), text);
  indexer::IndexRun run;
  scratch.Prepare(run);
  // Keys of a disc: one blank media id, one taken from the input itself.
  run.slots[0].drive = "C:";
  run.slots[0].ready = true;
  run.slots[0].volumeKey = std::string(29, ' ') + "  123" + std::string(16, ' ');
  run.slots[1].drive = "C:";
  run.slots[1].ready = true;
  run.slots[1].volumeKey = text.substr(0, std::min<size_t>(text.size(), 50));
  run.slots[1].volumeKey.resize(50, ' ');
  indexer::LookupVolumes(run.step, run.paths, run.volumes, run.slots);
  for (int k = 0; k < 2; ++k) {
    int n = run.slots[k].volumeNumber;
    if (n < 0 || n > run.volumes.highestVolume) __builtin_trap();
  }
  return 0;
}
