// Token replacement in texts and the search form of a requested name.
#include <gtest/gtest.h>

#include <string>

#include "requests/wildcard.h"

namespace requests {
namespace {

// Each "?" is turned into "*" in the pattern itself, which is changed in place. The prefix runs to
// the first "*", the suffix starts after the last. The exact length is kept only if the name had
// no "*" of its own: "F?L?.ZIP" gives 8, "*.ZIP" gives 0.
TEST(SplitWildcard, ExamplesOfTheSearchForm) {
  struct Case {
    std::string in, pattern, prefix, suffix;
    int wild, exact;
  } cases[] = {
      {"FILE?.ZIP", "FILE*.ZIP", "FILE", ".ZIP", 1, 9},
      {"*.ZIP", "*.ZIP", "", ".ZIP", 1, 0},
      {"README.TXT", "README.TXT", "README.TXT", "README.TXT", 0, 10},
      {"F?L?.ZIP", "F*L*.ZIP", "F", ".ZIP", 1, 8},
      {"A*B*C.ZIP", "A*B*C.ZIP", "A", "C.ZIP", 1, 0},
  };
  for (const auto& c : cases) {
    std::string p = c.in, prefix, suffix;
    int16_t wild = -1, exact = -1;
    SplitWildcard(p, prefix, suffix, wild, exact);
    EXPECT_EQ(p, c.pattern) << c.in;
    EXPECT_EQ(prefix, c.prefix) << c.in;
    EXPECT_EQ(suffix, c.suffix) << c.in;
    EXPECT_EQ(wild, c.wild) << c.in;
    EXPECT_EQ(exact, c.exact) << c.in;
  }
}

// The replacement contains the token, so a search that began again inside it would never end. An
// empty token leaves the text alone.
TEST(ReplaceAll, ReplacesEveryTokenWithoutRescanningTheReplacement) {
  std::string t = "Hi @DSYSOP@!";
  ReplaceAll(t, "@DSYSOP@", "x@DSYSOP@y");
  EXPECT_EQ(t, "Hi x@DSYSOP@y!");
  t = "@A@@A@";
  ReplaceAll(t, "@A@", "1");
  EXPECT_EQ(t, "11");
  t = "abc";
  ReplaceAll(t, "", "x");
  EXPECT_EQ(t, "abc");
  t = "@T@ @T@";
  ReplaceFirst(t, "@T@", "7");
  EXPECT_EQ(t, "7 @T@");
}

}  // namespace
}  // namespace requests
