/*
 * Exercises the byte-level helpers beneath the record formats: counting records from a file
 * length, reading and writing little-endian numbers and fixed-width text in a buffer, and padding
 * or cleaning text. An access that runs past the buffer is allowed: missing bytes read as zero,
 * and bytes that do not fit are not written.
 */
#include "formats/field.h"

#include <gtest/gtest.h>

#include <vector>

namespace formats {
namespace {

// A partial last record counts once it passes half: 219 * 2 + 109 bytes are just under 2.5 records
// and give 2, one byte more gives 3. A negative length or a record length of zero gives 0.
TEST(RecordCount, RoundsToNearestHalfToEven) {
  struct Case {
    int64_t length;
    int32_t recLen;
    int32_t count;
  } cases[] = {
      {0, 1880, 0},
      {1, 1880, 0},
      {940, 1880, 0},  // half of one record: to even (0)
      {941, 1880, 1},
      {1880 * 4 + 500, 1880, 4},
      {1880 * 4 + 1400, 1880, 5},
      {1880 * 3 + 940, 1880, 4},  // 3.5 -> 4
      {1880 * 4 + 940, 1880, 4},  // 4.5 -> 4
      {16, 16, 1},
      {32, 16, 2},
      {24, 16, 2},  // 1.5 -> 2
      {40, 16, 2},  // 2.5 -> 2
      {219 * 2 + 109, 219, 2},
      {219 * 2 + 110, 219, 3},
      {52 * 3, 52, 3},
      {-5, 16, 0},
      {100, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecordCount(c.length, c.recLen), c.count) << c.length << " / " << c.recLen;
}

TEST(RecordCount, CountsBeyondSixteenBitsAndCapsAtThirtyTwo) {
  EXPECT_EQ(RecordCount(int64_t{16} * 40000, 16), 40000);
  EXPECT_EQ(RecordCount(int64_t{1} << 40, 1), INT32_MAX);
}

TEST(Field, LittleEndianNumbersAtOffsets) {
  std::vector<uint8_t> b = {0x34, 0x12, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x80};
  EXPECT_EQ(GetU16(b, 0), 0x1234);
  // The same two bytes are read as -1 here and as 65535 by GetU16 on the next line.
  EXPECT_EQ(GetI16(b, 2), -1);
  EXPECT_EQ(GetU16(b, 2), 0xFFFF);
  EXPECT_EQ(GetI32(b, 4), 0x12345678);
  EXPECT_EQ(GetI16(b, 8), -32768);
  // Past the end reads as zero.
  EXPECT_EQ(GetU16(b, 9), 0x0080);
  EXPECT_EQ(GetI32(b, 50), 0);

  std::vector<uint8_t> out(6, 0xEE);
  PutI16(out, 0, -2);
  PutI32(out, 2, 70000);
  // 70000 is 0x00011170, so its low byte 0x70 is stored first; -2 is 0xFFFE.
  EXPECT_EQ(out, (std::vector<uint8_t>{0xFE, 0xFF, 0x70, 0x11, 0x01, 0x00}));
  PutI32(out, 4, 0x11223344);  // clipped at the end
  EXPECT_EQ(out[4], 0x44);
  EXPECT_EQ(out[5], 0x33);
}

TEST(Field, TextFieldsKeepRawBytes) {
  std::vector<uint8_t> b = {'A', 'B', 0, 'C', ' '};
  // The explicit lengths are needed because a plain literal would end at its first NUL, and
  // GetText returns the full width asked for.
  EXPECT_EQ(GetText(b, 0, 5), std::string("AB\0C ", 5));
  EXPECT_EQ(GetText(b, 3, 4), std::string("C \0\0", 4));
  std::vector<uint8_t> out(6, 0xEE);
  // Five characters are cut to the width of four; the 0xEE on either side shows that the
  // neighbouring bytes stay untouched.
  PutText(out, 1, 4, "XYZWV");
  EXPECT_EQ(out, (std::vector<uint8_t>{0xEE, 'X', 'Y', 'Z', 'W', 0xEE}));
  PutText(out, 0, 4, "Q", '\0');
  EXPECT_EQ(out, (std::vector<uint8_t>{'Q', 0, 0, 0, 'W', 0xEE}));
}

TEST(Field, FitAndFitRight) {
  EXPECT_EQ(Fit("ABC", 5), "ABC  ");
  EXPECT_EQ(Fit("ABCDEF", 4), "ABCD");
  EXPECT_EQ(Fit("A", 3, '\0'), std::string("A\0\0", 3));
  EXPECT_EQ(FitRight("42", 5), "   42");
  // FitRight cuts on the left and keeps the last characters, unlike Fit, which keeps the first.
  EXPECT_EQ(FitRight("1234567", 5), "34567");
}

// Both rules trim blanks, tabs and NULs at the end but part ways at an inner NUL: one turns it
// into a blank, the other ends the text there. So a leading NUL before "LATE" gives "LATE" or
// nothing.
TEST(Field, TheTwoCleaningRules) {
  struct Case {
    std::string field, blankNul, cutNul;
  } cases[] = {
      {std::string("AB\0CD", 5), "AB CD", "AB"},
      {"\tx\t", "x", "x"},
      {std::string(80, '\0'), "", ""},
      {std::string("  C:\\ZOV  \0\0\0", 13), "C:\\ZOV", "C:\\ZOV"},
      {std::string("\0LATE", 5), "LATE", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CleanBlankNul(c.field), c.blankNul);
    EXPECT_EQ(CleanCutNul(c.field), c.cutNul);
  }
  EXPECT_EQ(TrimRightPad(std::string("PATH \0 \0", 8)), "PATH");
  EXPECT_EQ(UpperAscii("abc\x84z"), "ABC\x84Z");
}

TEST(Field, UpperAsciiCharFoldsOnlyAsciiLetters) {
  // The counter is an int because a char could not reach 256, and the loop would not end.
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    char expected = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : ch;
    EXPECT_EQ(UpperAsciiChar(ch), expected) << c;
  }
}

TEST(CleanBlankNul, NulAndTabAreBlanks) {
  EXPECT_EQ(CleanBlankNul(std::string("AB\0\0", 4)), "AB");
  EXPECT_EQ(CleanBlankNul("\tX\tY "), "X Y");
  EXPECT_EQ(CleanBlankNul(std::string("A\0B", 3)), "A B");
}

}  // namespace
}  // namespace formats
