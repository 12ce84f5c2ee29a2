// A temporary directory with drive letters mapped onto sub-directories of it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace platform {

class DriveTest : public ::testing::Test {
 protected:
  // Maps the drives ("C:=@c;E:=@e,cdrom": "@" stands for the temporary
  // directory) and resets the layer.
  void Map(std::string drives) {
    for (size_t at; (at = drives.find('@')) != std::string::npos;)
      drives.replace(at, 1, tmp_.path() + "/");
    ::setenv("ZOVDRIVES", drives.c_str(), 1);
    ::unsetenv("ZOVMAILERPATHS");
    ::unsetenv("ZOVTRACE");
    testing::ResetAll();
  }
  void SetUp() override {
    tmp_.MakeDir("c");
    Map("C:=@c");
  }
  // Host path below the temporary directory.
  std::string H(std::string_view rel) const { return tmp_ / rel; }
  void Write(std::string_view rel, std::string_view text) const {
    testsupport::WriteFileText(H(rel), text);
  }
  std::string Read(std::string_view rel) const { return testsupport::ReadFileText(H(rel)); }
  std::string Dir(std::string_view rel) const { return tmp_.MakeDir(rel); }

  testsupport::TempDir tmp_{"zovplat-"};
};

// The DOS error number a statement raises, 0 when it raises none.
#define DOS_ERROR_OF(statement)               \
  [&]() -> int {                              \
    try {                                     \
      statement;                              \
    } catch (const ::platform::DosError& e) { \
      return e.number;                        \
    }                                         \
    return 0;                                 \
  }()

}  // namespace platform
