/*
 * Takes a messages file from numbered source lines to bytes, to shown text and back to the same
 * bytes, and checks two refusals.
 */
#include "zovcfg/messages.h"

#include <gtest/gtest.h>

#include "test_sources.h"

namespace zovcfg {
namespace {

using zovcfg_test::Str;

TEST(ZovCfgMessages, TextsLieAtTheirPositions) {
  Result r = MakeMessages(
      "1: yes\n"
      "21: \"Options:  \"\n"
      "1531: not found\n"
      "2161: too many matches\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.bytes.size(), 2221u);
  // Source positions count from 1, so the text at 1531 starts at offset 1530; blanks fill a text
  // up to its width.
  EXPECT_EQ(Str(r.bytes, 0, 10), "yes       ");
  EXPECT_EQ(Str(r.bytes, 20, 20), "Options:            ");
  EXPECT_EQ(Str(r.bytes, 1530, 9), "not found");
  EXPECT_EQ(Str(r.bytes, 2160, 16), "too many matches");
  EXPECT_EQ(r.bytes[2220], ' ');
  Result shown = ShowMessages(r.bytes);
  EXPECT_NE(shown.text.find("21: \"Options:            \"\n"), std::string::npos);
  EXPECT_NE(shown.text.find("1531: not found\n"), std::string::npos);
  Result again = MakeMessages(shown.text);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.bytes, r.bytes);

  EXPECT_EQ(MakeMessages("2: x\n").error, "line 1: no text starts at position 2");
  // The text is 11 characters long, one more than fits.
  EXPECT_EQ(MakeMessages("1: eleven char\n").error,
            "line 1: the text at 1 holds at most 10 characters");
}

}  // namespace
}  // namespace zovcfg
