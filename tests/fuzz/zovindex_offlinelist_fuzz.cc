// An offline-request list of any bytes is served from a registered volume:
// never a crash, and the list that stays holds only lines of the list that
// was there.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "formats/volume_line.h"
#include "indexer/offline_service.h"
#include "support/fixtures.h"
#include "support/zovindex_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testsupport::ZovindexScratch scratch;
  static const std::string key =
      formats::SlotVolumeKey(formats::MediaIdText("DISC", "1234", "CDFS"), 42);
  static bool prepared = [] {
    testsupport::WriteVolumes(scratch.C("ZOV/VOLUMES.ZOV"),
                              {formats::VolumeLine::Make(key.substr(0, 29), 42, 1, "disc")});
    testsupport::WriteCdVol(scratch.C("ZOV"), 1, {{"A.ZIP", 1}, {"B.ZIP", 2}});
    testsupport::WriteCdDir(scratch.C("ZOV"), 1, {{"C:\\AREA\\"}, {"C:\\AREA\\SUB\\"}});
    return true;
  }();
  (void)prepared;
  for (const char* d : {"NET", "HOLD", "SEMA"}) {
    std::filesystem::remove_all(scratch.C(d));
    std::filesystem::create_directories(scratch.C(d));
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  testsupport::WriteFileText(scratch.C("ZOV/OFFL_URQ.1"), text);
  indexer::IndexRun run;
  scratch.Prepare(run);
  run.dates.monthAbbrev = "Mar";
  run.setup.holdDir = formats::Fit("C:\\HOLD", 64);
  run.setup.ageLimitDays = 30;
  run.setup.sysopName = formats::Fit("Sysop", 80);
  run.mailer.netmailDir = "C:\\NET\\";
  run.mailer.semaphoreDir = "C:\\SEMA\\";
  run.mailer.mainAddress = "2:246/1";
  run.slots[0].drive = "C:";
  run.slots[0].ready = true;
  run.slots[0].volumeKey = key;
  run.volumes.driveChecked = true;  // the volume phase's policy: an error drops the operation
  try {
    indexer::OfflineParts parts = indexer::OfflinePartsOf(run);
    indexer::ServiceOfflineRequests(parts, run.slots, run.volumes);
  } catch (const platform::DosError&) {
  }
  std::string left = testsupport::ReadFileText(scratch.C("ZOV/OFFL_URQ.1"));
  for (size_t pos = 0; pos < left.size();) {
    size_t end = left.find("\r\n", pos);
    if (end == std::string::npos) __builtin_trap();  // every line is written with CR LF
    if (text.find(left.substr(pos, end - pos)) == std::string::npos) __builtin_trap();
    pos = end + 2;
  }
  return 0;
}
