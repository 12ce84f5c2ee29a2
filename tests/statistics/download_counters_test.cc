// The counter rule of a FILES.BBS entry and the update of a whole list.
#include <gtest/gtest.h>

#include "statistics/download_counters.h"

namespace statistics {
namespace {

// The name is the first nameLength characters of the line; what follows is padding and
// description.
struct CounterCase {
  const char* line;
  size_t nameLength;
  int64_t count;
  const char* result;
};

// A counter is a closed pair of brackets with just digits and leading blanks inside, standing
// first in the description. Anything else, such as [DOS] or [3 tool], counts as text and gets a
// new counter put before it. A line with only a name is padded to 14 characters first, but longer
// padding is kept.
TEST(RaiseCounter, CountersAndInsertions) {
  const CounterCase cases[] = {
      {"ABC.ZIP       [5] A file", 7, 2, "ABC.ZIP       [7] A file"},
      {"ABC.ZIP       [ 7] A file", 7, 3, "ABC.ZIP       [10] A file"},
      {"ABC.ZIP       [99999] big", 7, 1, "ABC.ZIP       [100000] big"},
      {"ABC.ZIP       A file", 7, 2, "ABC.ZIP       [2] A file"},
      {"ABCDEFGH.ZIP  A file", 12, 2, "ABCDEFGH.ZIP  [2] A file"},
      {"ABC.ZIP      A file", 7, 1, "ABC.ZIP      [1] A file"},
      {"ABC.ZIP\tA file", 7, 1, "ABC.ZIP\t[1] A file"},
      {"ABC.ZIP       [DOS] tool", 7, 1, "ABC.ZIP       [1] [DOS] tool"},
      {"ABC.ZIP       []", 7, 1, "ABC.ZIP       [1] []"},
      {"ABC.ZIP       [3 tool]", 7, 1, "ABC.ZIP       [1] [3 tool]"},
      {"ABC.ZIP       A tool [3]", 7, 1, "ABC.ZIP       [1] A tool [3]"},
      {"ABC.ZIP       [3", 7, 1, "ABC.ZIP       [1] [3"},
      {"ABC.ZIP", 7, 4, "ABC.ZIP       [4]"},
      {"ABC.ZIP   ", 7, 4, "ABC.ZIP       [4]"},
      {"ABCDEFGH.ZIP                ", 12, 4, "ABCDEFGH.ZIP                [4]"},
  };
  for (const CounterCase& c : cases)
    EXPECT_EQ(RaiseCounter(c.line, c.nameLength, c.count), c.result) << c.line;
}

// The sum is worked out on the digits as text, since the 20 digit row is too large for 64 bits.
// Leading zeros are dropped and an empty text counts as 0.
TEST(AddToDecimal, AnyLength) {
  EXPECT_EQ(AddToDecimal("007", 3), "10");
  EXPECT_EQ(AddToDecimal("99999999999999999999", 1), "100000000000000000000");
  EXPECT_EQ(AddToDecimal("", 0), "0");
}

// Names match without regard to case and as whole words, so BA.ZIP is left alone. A line that
// starts with a blank is no entry, and only the first A.ZIP entry is raised.
TEST(UpdateFilesBbsText, FirstEntryOfTheNameWholeWordsAndEveryByteKept) {
  std::string text =
      "BA.ZIP   ba\r\n"
      "a.zip    lower case entry\n"
      " A.ZIP   a continuation line\r\n"
      "A.ZIP    second entry\r"
      "C.ZIP    c\x1A";
  bool changed = false;
  std::string out = UpdateFilesBbsText(text, {{"A.ZIP", 2}, {"C.ZIP", 1}, {"Q.ZIP", 9}}, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(out,
            "BA.ZIP   ba\r\n"
            "a.zip    [2] lower case entry\n"
            " A.ZIP   a continuation line\r\n"
            "A.ZIP    second entry\r"
            "C.ZIP    [1] c\x1A");
}

// Starting from true shows that the flag is also cleared, not just set.
TEST(UpdateFilesBbsText, NothingToRaiseLeavesTheTextAsItIs) {
  bool changed = true;
  EXPECT_EQ(UpdateFilesBbsText("X.ZIP  x\r\n", {{"Y.ZIP", 1}}, changed), "X.ZIP  x\r\n");
  EXPECT_FALSE(changed);
  EXPECT_EQ(UpdateFilesBbsText("", {{"Y.ZIP", 1}}, changed), "");
  EXPECT_FALSE(changed);
}

}  // namespace
}  // namespace statistics
