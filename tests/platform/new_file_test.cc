// A file created whole under a name nobody holds yet.
#include "platform/new_file.h"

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

}  // namespace
}  // namespace platform
