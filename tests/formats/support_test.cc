// Checks of the shared test-support library itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>

#include "support/files.h"
#include "support/fixtures.h"
#include "support/hexdiff.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace testsupport {
namespace {

TEST(TempDir, CreatedAndRemoved) {
  std::string path;
  {
    // The inner block ends the life of dir, so its removal can be checked afterwards through the
    // copied path.
    TempDir dir;
    path = dir.path();
    EXPECT_TRUE(FileExists(path));
    // Nothing else creates "sub", so writing the file has to make the missing directory.
    WriteFileText(dir / "sub/inner.txt", "x");
    EXPECT_EQ(ReadFileText(dir / "sub/inner.txt"), "x");
    EXPECT_EQ(ListDir(path), std::vector<std::string>{"sub"});
  }
  // With ZOV_KEEP_TMP set the removal is not checked.
  if (getenv("ZOV_KEEP_TMP") == nullptr) {
    EXPECT_FALSE(FileExists(path));
  }
}

TEST(Files, BytesAndTimes) {
  TempDir dir;
  std::vector<uint8_t> bytes = {0, 1, 2, 0xFF};
  WriteFileBytes(dir / "b.bin", bytes);
  EXPECT_EQ(ReadFileBytes(dir / "b.bin"), bytes);
  AppendFileText(dir / "b.bin", "AB");
  EXPECT_EQ(ReadFileBytes(dir / "b.bin").size(), 6u);
  SetMtime(dir / "b.bin", 800000000);
  EXPECT_EQ(GetMtime(dir / "b.bin"), 800000000);
  // A missing file reads as no bytes and raises no error, so a test that must tell it from an
  // empty file needs FileExists.
  EXPECT_TRUE(ReadFileBytes(dir / "missing").empty());
}

TEST(RunProgram, ArgumentsEnvironmentStdinAndWorkDir) {
  TempDir dir;
  RunOptions o;
  // After -c and the script, sh takes the next argument as $0 and the one after it as $1. The
  // blank in "arg one" shows that arguments are passed on whole.
  o.args = {"-c", "echo \"$1|$FOO|$TZ|$HOME\"; cat; pwd; echo err >&2; exit 3", "sh", "arg one"};
  o.env = {{"FOO", "bar"}};
  o.stdinBytes = "input\n";
  o.workDir = dir.path();
  RunResult r = RunProgram("/bin/sh", o);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_FALSE(r.timedOut);
  // TZ and HOME are not among the options, yet TZ is UTC and HOME is empty: the program does not
  // simply get the caller's environment.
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
  // The bound leaves a slow machine ample time beyond the 1 s limit but stays well below the 30 s
  // sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(RunProgram, LargeStdinAndOutput) {
  RunOptions o;
  o.args = {"-c", "cat"};
  // 1 MiB is more than a pipe normally holds. Writing all the input before reading any output
  // would leave cat and the caller waiting for each other.
  o.stdinBytes = std::string(1 << 20, 'z');
  RunResult r = RunProgram("/bin/sh", o);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.size(), size_t{1} << 20);
}

TEST(HexDiff, DescribesTheFirstDifference) {
  std::vector<uint8_t> a(40, 'a'), b(40, 'a');
  EXPECT_EQ(DescribeByteDifference(a, b), "");
  // Offset 33 is the second byte of the 16-byte row that starts at 0x20, hence the row "61 62 61".
  b[33] = 'b';
  std::string d = DescribeByteDifference(a, b);
  EXPECT_NE(d.find("offset 33 (0x21)"), std::string::npos) << d;
  EXPECT_NE(d.find("00000020  61 62 61"), std::string::npos) << d;
  b.push_back('c');
  EXPECT_NE(DescribeByteDifference(a, b).find("actual 41 bytes"), std::string::npos);
  EXPECT_FALSE(SameBytes(std::string("ab"), std::string("ac")));
}

TEST(McMailCfg, LinesEndInCrLf) {
  auto text = McMailCfgBuilder().Comment(" x").Semaphore("d:\\sema").Aka("2:240/1@fidonet").Text();
  EXPECT_EQ(text, "; x\r\nSEMAPHORE d:\\sema\r\nAKA 2:240/1@fidonet\r\n");
  EXPECT_EQ(McMailCfgName("3"), "MCMAIL3.cfg");
}

}  // namespace
}  // namespace testsupport
