// A scratch installation for the fuzz targets of zovindex's parsers: drive
// C: mapped onto a fresh directory under /tmp (removed at exit), with the
// data directory C:\ZOV, the temporary directory C:\TMP and a file area
// C:\AREA; and a run prepared over it.  Header only: the fuzz targets link
// the indexer, the other users of the support library do not.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "indexer/run.h"
#include "indexer/startup.h"
#include "platform/file.h"
#include "platform/testing.h"
#include "support/files.h"

namespace testsupport {

// A run over an installation on drive C: started in C:\, with the data
// directory C:\ZOV, the temporary directory C:\TMP and its log opened as
// logName.
inline void PrepareInstalledRun(indexer::IndexRun& run, const std::string& logName) {
  run.paths.startDir = "C:\\";
  run.paths.startDrive = "C:\\";
  run.paths.homeDir = "C:\\ZOV\\";
  indexer::NameDataFiles(run.paths);
  run.work = indexer::WorkFilesIn("C:\\TMP\\");
  run.step.log.name = logName;
  run.step.log.file = platform::File::Open(
      run.step.log.name,
      {platform::Mode::Append, platform::Access::Write, platform::Share::DenyNone});
}

class ZovindexScratch {
 public:
  ZovindexScratch() {
    char pattern[] = "/tmp/zovindex-fuzz-XXXXXX";
    root_ = ::mkdtemp(pattern);
    for (const char* d : {"/c/ZOV", "/c/TMP", "/c/AREA/SUB"})
      std::filesystem::create_directories(root_ + d);
    WriteFileText(root_ + "/c/AREA/A.ZIP", "a");
    WriteFileText(root_ + "/c/AREA/SUB/B.ZIP", "b");
    std::string drives = "C:=" + root_ + "/c";
    ::setenv("ZOVDRIVES", drives.c_str(), 1);
    ::setenv("ZOVCLOCK", "1996-03-01 10:00:00", 1);
    ::setenv("ZOVSCREEN", "none", 1);
    ::unsetenv("ZOVKEYS");
    platform::testing::ResetAll();
  }
  ~ZovindexScratch() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Host path below drive C:.
  std::string C(std::string_view rel) const { return root_ + "/c/" + std::string(rel); }

  // A run over the scratch installation with its log in C:\ZOV\FUZZ.LOG
  // (emptied first, so it cannot grow without end).
  void Prepare(indexer::IndexRun& run) const {
    WriteFileText(C("ZOV/FUZZ.LOG"), "");
    PrepareInstalledRun(run, "C:\\ZOV\\FUZZ.LOG");
  }

 private:
  std::string root_;
};

}  // namespace testsupport
