// A registered volume's lists: CD_DIR (directory records, the first half of
// the input) and CD_VOL (file records, the second half) are read into
// DIRS.ZOV and FILES.ZOV, and searched by FindInIndex; damaged records are
// left out with a log line, never a crash, and no record of FILES.ZOV points
// outside DIRS.ZOV.
#include <cstddef>
#include <cstdint>

#include "formats/index_records.h"
#include "indexer/directory_lists.h"
#include "indexer/errors.h"
#include "indexer/file_index.h"
#include "indexer/find_in_index.h"
#include "support/zovindex_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testsupport::ZovindexScratch scratch;
  size_t half = size / 2;
  testsupport::WriteFileBytes(scratch.C("ZOV/CD_DIR1.ZOV"), std::span<const uint8_t>(data, half));
  testsupport::WriteFileBytes(scratch.C("ZOV/CD_VOL1.ZOV"),
                              std::span<const uint8_t>(data + half, size - half));
  indexer::IndexRun run;
  scratch.Prepare(run);
  run.slots[2].drive = "C:";
  run.slots[2].ready = true;
  run.slots[2].volumeNumber = 1;
  std::vector<formats::DirectoryRecord> hd = {
      formats::DirectoryRecord::Make("C:\\AREA", 1, formats::DirectoryClass::Unrestricted)};
  try {
    // A refused build is an outcome like any other here.
    if (!indexer::WriteDirectoryList(run.paths, run.slots, run.dirs, run.step.log, hd))
      (void)indexer::BuildFileRuns(run);
  } catch (const platform::DosError&) {
  }
  std::vector<uint8_t> dirs = testsupport::ReadFileBytes(scratch.C("ZOV/DIRS.ZOV"));
  std::vector<uint8_t> files = testsupport::ReadFileBytes(scratch.C("ZOV/FILES.ZOV"));
  int64_t dirCount = static_cast<int64_t>(dirs.size() / formats::DirectoryRecord::kSize);
  for (size_t i = 0; i + 32 <= files.size(); i += 16) {  // all but the terminator
    auto r = formats::FileListRecord::Parse(formats::ByteSpan(files.data() + i, 16));
    if (r.directoryNumber < 1 || r.directoryNumber > dirCount) __builtin_trap();
  }
  for (const char* pattern : {"*.*", "A.ZIP", "B?.*", "Z*"}) {
    std::string p = pattern;
    int16_t found = 0, dir = 0;
    try {
      indexer::FindInIndex(p, "C:\\ZOV\\CD_VOL1.ZOV", found, dir);
    } catch (const platform::DosError&) {
    }
  }
  return 0;
}
