// A test whose drive C: is a temporary directory of its own: the drive map
// set and the platform fresh for each test, both taken back after it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/testing.h"
#include "support/temp_dir.h"

namespace testsupport {

class DriveCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ZOVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    platform::testing::ResetAll();
  }
  void TearDown() override {
    ::unsetenv("ZOVDRIVES");
    platform::testing::ResetAll();
  }
  TempDir dir_;
};

}  // namespace testsupport
