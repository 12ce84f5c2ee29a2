// A program run with its arguments, environment, input and time limit.
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/temp_dir.h"

namespace testsupport {
namespace {

TEST(RunProgram, ArgumentsEnvironmentStdinAndWorkDir) {
  TempDir dir;
  RunOptions o;
  // After sh -c and its script the next word becomes $0, so "arg one" arrives as $1.
  o.args = {"-c", "echo \"$1|$FOO|$TZ|$HOME\"; cat; pwd; echo err >&2; exit 3", "sh", "arg one"};
  o.env = {{"FOO", "bar"}};
  o.stdinBytes = "input\n";
  o.workDir = dir.path();
  RunResult r = RunProgram("/bin/sh", o);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_FALSE(r.timedOut);
  // The empty HOME shows that the caller's environment is not passed on.
  EXPECT_EQ(r.out, "arg one|bar|UTC|\ninput\n" + dir.path() + "\n");
  EXPECT_EQ(r.err, "err\n");
}

TEST(RunProgram, TimeLimitKillsTheProgram) {
  RunOptions o;
  o.args = {"-c", "sleep 30"};
  o.timeoutSeconds = 1;
  auto start = std::chrono::steady_clock::now();
  RunResult r = RunProgram("/bin/sh", o);
  EXPECT_TRUE(r.timedOut);
  // The bound lies between the limit of 1 second and the 30 seconds of sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(RunProgram, LargeStdinAndOutput) {
  RunOptions o;
  o.args = {"-c", "cat"};
  // More than a Linux pipe holds by default: writing all input before reading any output would
  // block.
  o.stdinBytes = std::string(1 << 20, 'z');
  RunResult r = RunProgram("/bin/sh", o);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.size(), size_t{1} << 20);
}

}  // namespace
}  // namespace testsupport
