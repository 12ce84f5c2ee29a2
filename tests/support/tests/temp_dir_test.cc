// The temporary directory of a test: made, filled and removed.
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/files.h"

namespace testsupport {
namespace {

TEST(TempDir, CreatedAndRemoved) {
  std::string path;
  {
    TempDir dir;
    path = dir.path();
    EXPECT_TRUE(FileExists(path));
    WriteFileText(dir / "sub/inner.txt", "x");
    EXPECT_EQ(ReadFileText(dir / "sub/inner.txt"), "x");
    EXPECT_EQ(ListDir(path), std::vector<std::string>{"sub"});
  }
  if (getenv("ZOV_KEEP_TMP") == nullptr) {
    EXPECT_FALSE(FileExists(path));
  }
}

}  // namespace
}  // namespace testsupport
