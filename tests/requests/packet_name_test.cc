// Names of the report packets.
#include <gtest/gtest.h>

#include <cstdint>

#include "requests/packet_name.h"
#include "support/drive_c_test.h"
#include "support/files.h"

namespace requests {
namespace {

using NextPacketNameTest = testsupport::DriveCTest;

// Task, counter and the tail F6B34A are joined and cut to eight characters: 12, 1 and the tail
// make nine, so the last A goes.
TEST(PacketName, TaskCounterAndFixedTail) {
  EXPECT_EQ(PacketName("1", 1), "11F6B34A.PKT");
  EXPECT_EQ(PacketName("1", 2), "12F6B34A.PKT");
  EXPECT_EQ(PacketName("12", 1), "121F6B34.PKT");
  EXPECT_EQ(PacketName("12", 2), "122F6B34.PKT");
  EXPECT_EQ(PacketName("1", 10), "110F6B34.PKT");
}

// The counter is raised before each try and keeps the number used. The second call therefore
// starts at 2, finds the files of 2 and 3 and ends at 4.
TEST_F(NextPacketNameTest, SkipsNamesWhoseFileExists) {
  int16_t counter = 0;
  EXPECT_EQ(NextPacketName(counter, "1", "C:\\"), "C:\\11F6B34A.PKT");
  EXPECT_EQ(counter, 1);
  testsupport::WriteFileText(dir_ / "12F6B34A.PKT", "old");
  testsupport::WriteFileText(dir_ / "13F6B34A.PKT", "old");
  EXPECT_EQ(NextPacketName(counter, "1", "C:\\"), "C:\\14F6B34A.PKT");
  EXPECT_EQ(counter, 4);
}

}  // namespace
}  // namespace requests
