// The code page of the screen and the terminal's UTF-8, both ways.
#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"

namespace platform {
namespace {

TEST(Cp437, ToUtf8AndBack) {
  struct {
    std::string in, out;
  } cases[] = {
      {"A", "A"},
      {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
      {std::string(1, '\0'), " "},
      {"\x01", "\xE2\x98\xBA"},
      {"\x84", "\xC3\xA4"},
      {"\xB0\xDB", "\xE2\x96\x91\xE2\x96\x88"},
      {"\xFF", "\xC2\xA0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUtf8(c.in), c.out) << c.in;
  std::string all;
  for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC"), "?");  // the euro sign is not in the page
  EXPECT_EQ(Utf8ToCp437("\x84"), "\x84");       // not UTF-8: the byte stays
  EXPECT_EQ(Cp437FromUnicode(U'\u2554'), 0xC9);
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), -1);
}

}  // namespace
}  // namespace platform
