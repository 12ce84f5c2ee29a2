// The CRC-32 of a requested file and its text.
#include <gtest/gtest.h>

#include "requests/crc32.h"

namespace requests {
namespace {

TEST(Crc32, StandardValues) {
  EXPECT_EQ(CrcText(Crc32Update(0, "123456789")), "CBF43926");
  EXPECT_EQ(CrcText(Crc32Update(0, "abc")), "352441C2");
  EXPECT_EQ(CrcText(Crc32Update(0, "")), "0");
  EXPECT_EQ(CrcText(0x0ABC1234u), "ABC1234");
  // Blockwise equals whole.
  EXPECT_EQ(Crc32Update(Crc32Update(0, "12345"), "6789"), Crc32Update(0, "123456789"));
}

}  // namespace
}  // namespace requests
