// A drive C: on a temporary directory and the virtual clock for the unit
// tests of zovstat's steps.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing.h"
#include "support/temp_dir.h"

namespace statistics {

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    setenv("ZOVCLOCK", "1995-05-20 10:00:17", 1);
    setenv("ZOVSCREEN", "none", 1);
    platform::testing::ResetAll();
  }
  void TearDown() override {
    unsetenv("ZOVDRIVES");
    unsetenv("ZOVCLOCK");
    unsetenv("ZOVSCREEN");
  }
  testsupport::TempDir dir_;
};

}  // namespace statistics
