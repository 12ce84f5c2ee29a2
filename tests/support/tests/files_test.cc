// The file helpers: bytes, appends and times.
#include "support/files.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace testsupport {
namespace {

TEST(Files, BytesAndTimes) {
  TempDir dir;
  std::vector<uint8_t> bytes = {0, 1, 2, 0xFF};
  WriteFileBytes(dir / "b.bin", bytes);
  EXPECT_EQ(ReadFileBytes(dir / "b.bin"), bytes);
  AppendFileText(dir / "b.bin", "AB");
  // Four bytes written and two appended give 6; an append that truncated would leave 2.
  EXPECT_EQ(ReadFileBytes(dir / "b.bin").size(), 6u);
  SetMtime(dir / "b.bin", 800000000);
  EXPECT_EQ(GetMtime(dir / "b.bin"), 800000000);
  // A missing file reads as no bytes, so this reader alone cannot tell it from an empty one.
  EXPECT_TRUE(ReadFileBytes(dir / "missing").empty());
}

}  // namespace
}  // namespace testsupport
