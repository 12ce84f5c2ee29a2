/*
 * Checks how a node address such as 2:240/5.7 is read from text and written back, and which
 * addresses fit signed 16-bit fields. In these cases text without a ":" or a "/", or with parts
 * that are not numbers, reads as all zeros instead of failing. Formatting leaves out a zero point,
 * so "2:240/5.0" comes back as "2:240/5".
 */
#include "formats/address.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

TEST(NodeAddress, TextRule) {
  struct Case {
    const char* text;
    NodeAddress parsed;
    const char* formatted;
  } cases[] = {
      {"2:240/5", {2, 240, 5, 0}, "2:240/5"},
      {"2:240/5.0", {2, 240, 5, 0}, "2:240/5"},
      {"2:240/5.7", {2, 240, 5, 7}, "2:240/5.7"},
      {"9:999/10", {9, 999, 10, 0}, "9:999/10"},
      {"", {0, 0, 0, 0}, "0:0/0"},
      {"2:240", {0, 0, 0, 0}, "0:0/0"},    // no "/"
      {"240/5", {0, 0, 0, 0}, "0:0/0"},    // no ":"
      {"x:y/z.w", {0, 0, 0, 0}, "0:0/0"},  // parts that are not numbers
      {" 2: 240/ 5", {2, 240, 5, 0}, "2:240/5"},
      {"1:2/3@fidonet", {1, 2, 3, 0}, "1:2/3"},
      {"1:2/40000", {1, 2, 40000, 0}, "1:2/40000"},
  };
  for (const auto& c : cases) {
    NodeAddress a = NodeAddress::Parse(c.text);
    EXPECT_EQ(a, c.parsed) << c.text;
    EXPECT_EQ(a.Text(), c.formatted) << c.text;
  }
  EXPECT_EQ(NodeAddress::Parse("2:240/5.7").TextWithoutPoint(), "2:240/5");
}

// The two sides of the limit are tried in different parts: zone 32767 still fits, node 32768 does
// not, although parsing itself keeps the larger number.
TEST(NodeAddress, SixteenBitRange) {
  EXPECT_TRUE(NodeAddress::Parse("32767:1/1").FitsSigned16());
  EXPECT_FALSE(NodeAddress::Parse("1:1/32768").FitsSigned16());
}

TEST(AddressText, Helpers) {
  EXPECT_TRUE(AddressTextValid("1:2/3"));
  EXPECT_FALSE(AddressTextValid(""));
  EXPECT_FALSE(AddressTextValid("1:2"));
  EXPECT_EQ(NormalizedAddressText(""), "0:0/0");
  EXPECT_EQ(NormalizedAddressText("2:240/1.5"), "2:240/1.5");
  EXPECT_EQ(DecimalValue("  -12x"), -12);
  EXPECT_EQ(DecimalValue("abc"), 0);
  // The number is too large for 32 bits, and the result stops at the limit instead of wrapping.
  EXPECT_EQ(DecimalValue("99999999999"), INT32_MAX);
}

}  // namespace
}  // namespace formats
