// A temporary installation for the unit tests of zovindex's steps: drive C:
// mapped onto the test's directory, a data directory C:\ZOV, a temporary
// directory C:\TMP, a log C:\ZOV\TEST.LOG and the virtual clock.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "indexer/run.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/zovindex_scratch.h"

namespace indexer {

class IndexerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_.MakeDir("c/ZOV");
    tmp_.MakeDir("c/TMP");
    Map("C:=@c");
  }

  // Maps the drives ("@" stands for the temporary directory), resets the
  // layer with the virtual clock and prepares a run.
  void Map(std::string drives) {
    for (size_t at; (at = drives.find('@')) != std::string::npos;)
      drives.replace(at, 1, tmp_.path() + "/");
    ::setenv("ZOVDRIVES", drives.c_str(), 1);
    ::setenv("ZOVCLOCK", "1996-03-01 10:00:00", 1);
    ::setenv("ZOVSCREEN", "none", 1);
    ::unsetenv("ZOVKEYS");
    ::unsetenv("ZOVTRACE");
    ::unsetenv("ZOVDOSVER");
    ::unsetenv("ZOVMULTITASKER");
    platform::testing::ResetAll();
    PrepareRun();
  }

  void PrepareRun() {
    run_ = IndexRun{};
    testsupport::PrepareInstalledRun(run_, "C:\\ZOV\\TEST.LOG");
  }

  // Host path below the temporary directory.
  std::string H(std::string_view rel) const { return tmp_ / rel; }
  void Write(std::string_view rel, std::string_view text) const {
    testsupport::WriteFileText(H(rel), text);
  }
  std::string Read(std::string_view rel) const { return testsupport::ReadFileText(H(rel)); }
  std::string LogText() const { return Read("c/ZOV/TEST.LOG"); }
  // The log's lines without their CR LF.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::string text = LogText();
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

  testsupport::TempDir tmp_{"zovidx-"};
  IndexRun run_;
};

}  // namespace indexer
