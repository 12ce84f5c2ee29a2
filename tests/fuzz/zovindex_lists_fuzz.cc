// The directory-list files of the task record (zone-specific, secured
// zone-specific, secured and unsecured inbound): any bytes give DIRS.ZOV
// records or log lines, never a crash.
#include <cstddef>
#include <cstdint>

#include "formats/index_records.h"
#include "indexer/directory_lists.h"
#include "indexer/errors.h"
#include "support/zovindex_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testsupport::ZovindexScratch scratch;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"ZOV/ZONE.LST", "ZOV/INBOUND.LST"})
    testsupport::WriteFileText(scratch.C(name), text);
  indexer::IndexRun run;
  scratch.Prepare(run);
  run.setup.zoneDirList = formats::Fit("C:\\ZOV\\ZONE.LST", 80);
  run.setup.securedZoneDirList = formats::Fit("C:\\ZOV\\ZONE.LST", 80);
  run.setup.securedInboundList = formats::Fit("C:\\ZOV\\INBOUND.LST", 80);
  run.setup.inboundList = formats::Fit("C:\\ZOV\\INBOUND.LST", 80);
  std::vector<formats::DirectoryRecord> collected;
  try {
    indexer::BuildHdDirList(run.work, run.mailer, run.setup, run.dirs, run.step.log, collected);
    indexer::DeduplicateHdDirectories(run.work, run.task, run.step.log, collected);
    (void)indexer::WriteDirectoryList(run.paths, run.slots, run.dirs, run.step.log,
                                      collected);  // a refused list is an outcome too
  } catch (const platform::DosError&) {
  }
  for (const formats::DirectoryRecord& r : collected)
    if (r.Bytes().size() != formats::DirectoryRecord::kSize) __builtin_trap();
  return 0;
}
