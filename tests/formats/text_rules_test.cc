// The text and path rules the three programs share.
#include "formats/text_rules.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace formats {
namespace {

// The function has two results: the argument is cut at the NUL and its tabs become blanks, while
// the trimmed text is only returned. Callers that go on using the argument still see the outer
// blanks.
TEST(CleanCutNulInPlace, CutsAtNulTurnsTabsIntoBlanksAndTrims) {
  std::string t = std::string("AB\0CD", 5);
  EXPECT_EQ(CleanCutNulInPlace(t), "AB");
  EXPECT_EQ(t, "AB");
  t = "\tx\t";
  EXPECT_EQ(CleanCutNulInPlace(t), "x");
  EXPECT_EQ(t, " x ");
  // A NUL in front hides everything behind it, however long the rest is.
  t = std::string(1, '\0') + std::string(79, 'A');
  EXPECT_EQ(CleanCutNulInPlace(t), "");
  t = "  keep  inner  ";
  EXPECT_EQ(CleanCutNulInPlace(t), "keep  inner");
  EXPECT_EQ(t, "  keep  inner  ");
}

TEST(AddBackslash, CleansByEachRuleAndAppends) {
  struct Case {
    std::string in, blankNul, cutNul;
  } cases[] = {
      {"", "\\", "\\"},
      {"C:", "C:\\", "C:\\"},
      {"C:\\FD", "C:\\FD\\", "C:\\FD\\"},
      {"C:\\FILES\\", "C:\\FILES\\", "C:\\FILES\\"},
      {"  D:\\X  ", "D:\\X\\", "D:\\X\\"},
      {" C:\\A ", "C:\\A\\", "C:\\A\\"},
      {std::string("E:\\A\0junk", 9), "E:\\A junk\\", "E:\\A\\"},
  };
  // The two functions differ only in the last row, where a NUL becomes a blank in one and ends the
  // text in the other. A backslash already at the end is not doubled, and an empty text becomes a
  // single backslash.
  for (const Case& c : cases) {
    std::string blankNul = c.in;
    AddBackslash(blankNul);
    EXPECT_EQ(blankNul, c.blankNul) << c.in;
    std::string cutNul = c.in;
    AddBackslashCutNul(cutNul);
    EXPECT_EQ(cutNul, c.cutNul) << c.in;
  }
}

TEST(SplitPathName, SplitsAtTheLastBackslashAfterCuttingAtTheFirstBlank) {
  std::string full = "C:\\HELP\\ZOVIX.HLP" + std::string(47, ' ');
  std::string dir, name;
  SplitPathName(full, dir, name);
  EXPECT_EQ(dir, "C:\\HELP\\");
  // The cut keeps the blank it finds, so the 47 padding blanks shrink to one in both the name and
  // the full path. The caller's string is changed too.
  EXPECT_EQ(name, "ZOVIX.HLP ");
  EXPECT_EQ(full, "C:\\HELP\\ZOVIX.HLP ");
  full = "C:\\FILES\\A.ZIP description";
  SplitPathName(full, dir, name);
  EXPECT_EQ(full, "C:\\FILES\\A.ZIP ");
  EXPECT_EQ(dir, "C:\\FILES\\");
  EXPECT_EQ(name, "A.ZIP ");
  full = "README.TXT";
  SplitPathName(full, dir, name);
  EXPECT_EQ(dir, "");
  EXPECT_EQ(name, "README.TXT");
  full = "C:\\";
  SplitPathName(full, dir, name);
  EXPECT_EQ(dir, "C:\\");
  EXPECT_EQ(name, "");
  full.clear();
  // The error number has to be checked as well, so the exception is caught by hand; FAIL is
  // reached only if nothing was thrown.
  try {
    SplitPathName(full, dir, name);
    FAIL() << "an empty path is an illegal function call";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, 5);
  }
}

// Zero and positive numbers carry a blank where a negative one has its minus sign.
TEST(NumText, SignBlankBeforeZeroAndAbove) {
  EXPECT_EQ(NumText(0), " 0");
  EXPECT_EQ(NumText(5), " 5");
  EXPECT_EQ(NumText(12), " 12");
  EXPECT_EQ(NumText(-3), "-3");
}

TEST(TwoDigits, LastTwoDigitsWithALeadingZero) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(42), "42");
  EXPECT_EQ(TwoDigits(1995), "95");
  EXPECT_EQ(TwoDigits(2005), "05");
  // For -5 the two characters are the sign and the digit, so no zero is added.
  EXPECT_EQ(TwoDigits(-5), "-5");
}

TEST(UpperHex, UpperCaseDigitsWithoutLeadingZeros) {
  EXPECT_EQ(UpperHex(0), "0");
  EXPECT_EQ(UpperHex(10), "A");
  EXPECT_EQ(UpperHex(0xCBF43926u), "CBF43926");
  // The two leading zeros are dropped, so the width varies; zero itself still gives one digit.
  EXPECT_EQ(UpperHex(0x00ABCDEFu), "ABCDEF");
  EXPECT_EQ(UpperHex(0xFFFFFFFFu), "FFFFFFFF");
}

// Tabs stay in place and also protect blanks behind them, unlike in CleanCutNulInPlace, which
// turns tabs into blanks before trimming.
TEST(Trim, BlanksOnlyAtEachEnd) {
  struct Case {
    const char* in;
    const char* left;
    const char* right;
    const char* both;
  } cases[] = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"\tx\t", "\tx\t", "\tx\t", "\tx\t"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimLeft(c.in), c.left) << c.in;
    EXPECT_EQ(TrimRight(c.in), c.right) << c.in;
    EXPECT_EQ(Trim(c.in), c.both) << c.in;
  }
}

}  // namespace
}  // namespace formats
