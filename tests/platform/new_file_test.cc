// A file created whole under a name nobody holds yet.
#include "platform/new_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include "drive_fixture.h"
#include "platform/dir.h"

namespace platform {
namespace {

class NewFileTest : public DriveTest {};

TEST_F(NewFileTest, CreatedWithItsBytesOnlyWhenTheNameIsFree) {
  Dir("c/NET");
  EXPECT_TRUE(CreateNewFile("C:\\NET\\2.msg", std::string("a\0b", 3)));
  EXPECT_EQ(Read("c/NET/2.msg"), std::string("a\0b", 3));
  // Taken: by the same name, and by a name DOS sees as the same.
  EXPECT_FALSE(CreateNewFile("C:\\NET\\2.msg", "other"));
  Write("c/NET/3.MSG", "tosser's");
  EXPECT_FALSE(CreateNewFile("C:\\NET\\3.msg", "other"));
  EXPECT_EQ(Read("c/NET/2.msg"), std::string("a\0b", 3));
  EXPECT_EQ(Read("c/NET/3.MSG"), "tosser's");
  // Nothing else is left in the directory, and the search sees the new file.
  EXPECT_EQ(testsupport::ListDir(H("c/NET")), (std::vector<std::string>{"2.msg", "3.MSG"}));
  EXPECT_TRUE(Exists("C:\\NET\\2.MSG"));
}

TEST_F(NewFileTest, ErrorsOfAnOpenForOutput) {
  Map("C:=@c;E:=@e,cdrom");
  Dir("e");
  EXPECT_EQ(DOS_ERROR_OF(CreateNewFile("C:\\NOSUCH\\2.msg", "x")), kPathNotFound);
  EXPECT_EQ(DOS_ERROR_OF(CreateNewFile("E:\\2.msg", "x")), kPathFileAccessError);
  EXPECT_EQ(DOS_ERROR_OF(CreateNewFile("Q:\\2.msg", "x")), kDeviceUnavailable);
}

TEST_F(NewFileTest, OnAFullDiskNothingIsLeftBehind) {
  Dir("c/NET");
  ::setenv("ZOVFAIL", ("full=" + H("c/NET")).c_str(), 1);
  testing::ResetAll();
  EXPECT_EQ(DOS_ERROR_OF(CreateNewFile("C:\\NET\\2.msg", "whole")), kDiskFull);
  ::unsetenv("ZOVFAIL");
  testing::ResetAll();
  EXPECT_EQ(testsupport::ListDir(H("c/NET")), std::vector<std::string>{});
}

// A process number that no process has now: a child that has ended.
pid_t EndedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(NewFileTest, WorkFilesOfWritersThatNoLongerRunAreRemoved) {
  Dir("c/NET");
  const std::string dead = ".zov-new-" + std::to_string(EndedProcess()) + "-0";
  const std::string running = ".zov-new-" + std::to_string(::getppid()) + "-3";
  for (const std::string& name : {dead, running, std::string(".zov-new-x-1"),
                                  std::string(".zov-new--1"), std::string("2.msg")})
    Write("c/NET/" + name, "x");
  EXPECT_EQ(RemoveAbandonedNewFiles("C:\\NET\\"), 1);
  EXPECT_EQ(testsupport::ListDir(H("c/NET")),
            (std::vector<std::string>{".zov-new--1", running, ".zov-new-x-1", "2.msg"}));
  EXPECT_EQ(RemoveAbandonedNewFiles("C:\\NOSUCH\\"), 0);
}

}  // namespace
}  // namespace platform
