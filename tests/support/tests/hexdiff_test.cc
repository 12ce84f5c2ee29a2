// The description of the first byte two images differ in.
#include "support/hexdiff.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

TEST(HexDiff, DescribesTheFirstDifference) {
  std::vector<uint8_t> a(40, 'a'), b(40, 'a');
  EXPECT_EQ(DescribeByteDifference(a, b), "");
  b[33] = 'b';
  std::string d = DescribeByteDifference(a, b);
  EXPECT_NE(d.find("offset 33 (0x21)"), std::string::npos) << d;
  EXPECT_NE(d.find("00000020  61 62 61"), std::string::npos) << d;
  b.push_back('c');
  EXPECT_NE(DescribeByteDifference(a, b).find("actual 41 bytes"), std::string::npos);
  EXPECT_FALSE(SameBytes(std::string("ab"), std::string("ac")));
}

}  // namespace
}  // namespace testsupport
