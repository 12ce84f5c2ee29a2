/*
 * Checks the code DetectMultitasker reports for a DOS version and a multitasker, both simulated
 * through environment variables. The variables must be set before ResetAll, which brings the
 * platform in line with them, and detection comes last.
 */
#include "shared/multitasker.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing.h"

namespace shared {
namespace {

struct Case {
  const char* dosVersion;
  const char* multitasker;
  int16_t expected;
};

class DetectMultitaskerTest : public ::testing::TestWithParam<Case> {
 protected:
  // The variables are removed before the reset, so the next test does not start with this case's
  // settings.
  void TearDown() override {
    unsetenv("ZOVDOSVER");
    unsetenv("ZOVMULTITASKER");
    platform::testing::ResetAll();
  }
};

TEST_P(DetectMultitaskerTest, CodeForTheEnvironment) {
  const Case& c = GetParam();
  setenv("ZOVDOSVER", c.dosVersion, 1);
  setenv("ZOVMULTITASKER", c.multitasker, 1);
  platform::testing::ResetAll();
  // The 99 would show up in the comparison if no code were written.
  int16_t code = 99;
  DetectMultitasker(code);
  EXPECT_EQ(code, c.expected);
}

// Versions from 20.0 up count as OS/2 whatever the second variable says, and 19.99 pins the lower
// edge. "winstd" gives the same code as no multitasker, unlike "windows".
INSTANTIATE_TEST_SUITE_P(Environments, DetectMultitaskerTest,
                         ::testing::Values(Case{"6.22", "none", kMultitaskerNone},
                                           Case{"6.22", "desqview", kMultitaskerDesqview},
                                           Case{"6.22", "windows", kMultitaskerWindows},
                                           Case{"6.22", "winstd", kMultitaskerNone},
                                           // The OS/2 DOS box wins over whatever else answers.
                                           Case{"20.30", "none", kMultitaskerOs2},
                                           Case{"20.30", "desqview", kMultitaskerOs2},
                                           Case{"20.30", "windows", kMultitaskerOs2},
                                           Case{"20.0", "none", kMultitaskerOs2},
                                           Case{"19.99", "none", kMultitaskerNone}));

TEST(DetectMultitaskerDefault, PlainDosWithoutMultitasker) {
  unsetenv("ZOVDOSVER");
  unsetenv("ZOVMULTITASKER");
  platform::testing::ResetAll();
  int16_t code = 99;
  DetectMultitasker(code);
  EXPECT_EQ(code, kMultitaskerNone);
}

}  // namespace
}  // namespace shared
