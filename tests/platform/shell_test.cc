/*
 * Checks the copy and directory commands against host directories that stand behind DOS drive
 * letters. The fixture puts files in place under host paths, the command runs with DOS paths, and
 * the outcome is read back from the host side or from the last trace event. A copy that cannot be
 * done answers false and does not throw.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "platform/dir.h"
#include "platform/file.h"

namespace platform {
namespace {

using Shell = DriveTest;

TEST_F(Shell, CopyKeepsTheDateAndReplaces) {
  Write("c/src/FILES.ZOV", std::string(200000, 'f'));
  testsupport::SetMtime(H("c/src/FILES.ZOV"), 825681600);
  // The target exists in lower case. The copy to the upper-case name must replace this file and
  // keep its spelling, not add a second one beside it.
  Write("c/dst/files.zov", "old and longer than nothing");
  EXPECT_TRUE(CopyCommand("C:\\SRC\\FILES.ZOV", "C:\\DST\\FILES.ZOV"));
  EXPECT_EQ(Read("c/dst/files.zov"), Read("c/src/FILES.ZOV"));
  EXPECT_EQ(testsupport::GetMtime(H("c/dst/files.zov")), 825681600);
  EXPECT_EQ(testing::TraceEvents().back(), "copy C:\\SRC\\FILES.ZOV C:\\DST\\FILES.ZOV ok");
}

TEST_F(Shell, CopyIntoADirectoryOrADrive) {
  Write("c/src/setup.zov", "s");
  Dir("c/dst");
  Dir("r/work");
  Map("C:=@c;R:=@r,ramdisk");
  // Gives R: a current directory, so that "R:" means r/work below while "R:\\" still means the
  // root.
  ChDir("R:\\WORK");
  EXPECT_TRUE(CopyCommand("C:\\SRC\\SETUP.ZOV", "C:\\DST"));
  EXPECT_EQ(Read("c/dst/SETUP.ZOV"), "s");
  EXPECT_TRUE(CopyCommand("C:\\SRC\\SETUP.ZOV", "R:"));
  EXPECT_EQ(Read("r/work/SETUP.ZOV"), "s");
  EXPECT_TRUE(CopyCommand("C:\\SRC\\SETUP.ZOV", "R:\\"));
  EXPECT_EQ(Read("r/SETUP.ZOV"), "s");
}

TEST_F(Shell, FailedCopiesAnswerFalse) {
  Write("c/a.txt", "a");
  Write("e/ro.txt", "r");
  Map("C:=@c;E:=@e,cdrom");
  EXPECT_FALSE(CopyCommand("C:\\NONE.TXT", "C:\\B.TXT"));
  EXPECT_EQ(testing::TraceEvents().back(), "copy C:\\NONE.TXT C:\\B.TXT fail");
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "C:\\NODIR\\B.TXT"));
  // The names differ in case but mean one file. Opening the target for output first would empty
  // the source, hence the look at its contents afterwards.
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "C:\\a.txt"));  // onto itself
  EXPECT_EQ(Read("c/a.txt"), "a");
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "E:\\A.TXT"));
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "Q:\\A.TXT"));
  EXPECT_FALSE(CopyCommand("C:\\*.TXT", "C:\\B.TXT"));
  // A write that fails part-way leaves a short file at most.
  testing::FailNext(Op::Write, kDiskFull);
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "C:\\B.TXT"));
  EXPECT_EQ(Read("c/B.TXT"), "");
}

TEST_F(Shell, ShellThatCannotStart) {
  Write("c/a.txt", "a");
  EXPECT_TRUE(ShellAvailable());
  testing::SetShellAvailable(false);
  EXPECT_FALSE(ShellAvailable());
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "C:\\B.TXT"));
  EXPECT_FALSE(testsupport::FileExists(H("c/B.TXT")));
  DirCommand("C:\\", "C:\\LIST.TXT");
  EXPECT_FALSE(testsupport::FileExists(H("c/LIST.TXT")));
  testing::ResetAll();
  EXPECT_TRUE(ShellAvailable());
}

}  // namespace
}  // namespace platform
