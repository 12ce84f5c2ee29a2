// The kill-point runner itself: a clean run's calls are counted, and a run
// killed at one of them ends by SIGKILL before that call happens.
#include "support/kill_points.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace testsupport {
namespace {

TEST(KillPoints, CountsTheCallsOfACleanRunAndKillsBeforeEachOne) {
  ZOV_REQUIRE_STRACE();
  TempDir dir;
  std::string from = dir / "from", to = dir / "to";
  RunOptions options;
  options.args = {"-c", "echo x > " + from + "; mv " + from + " " + to};
  auto points = CountKillPoints("/bin/sh", options, {"rename", "renameat2"});
  ASSERT_FALSE(points.empty());
  ASSERT_TRUE(std::filesystem::exists(to));
  std::filesystem::remove(to);

  RunResult killed = RunKilledAt("/bin/sh", options, points.front());
  EXPECT_EQ(killed.exitCode, 137) << Describe(points.front()) << killed.err;
  EXPECT_TRUE(std::filesystem::exists(from));
  EXPECT_FALSE(std::filesystem::exists(to));
}

}  // namespace
}  // namespace testsupport
