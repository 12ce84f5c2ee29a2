/*
 * Checks the text helpers against fixed pairs of input and expected result, so each row states one
 * rule of a helper as data. Most tests loop over a local array of unnamed structs with EXPECT_EQ,
 * which goes on after a mismatch, and stream the input or value so that the failing row can be
 * told apart. Yes/no answers are compared as int16_t, -1 for yes and 0 for no. SpreadLetters,
 * SplitPersonName and CollapseSpaces answer through reference arguments, so their tests set up
 * variables first and look at them after the call.
 */
#include "shared/text_routines.h"

#include <gtest/gtest.h>

#include <string>

namespace shared {
namespace {

// A letter is raised at the start and after a blank or punctuation, but not after a digit, hence
// "2nd". The McDonald form is expected only where the text itself begins with the name:
// "(mcdonald)" and "-mcbride" get a plain capital. Outer blanks go, inner double blanks stay. The
// \x81 literal is split because B and E are hex digits and would otherwise join the escape.
TEST(ProperCase, Table) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  JOHN o'neil-SMITH (mcdonald)  ", "John O'Neil-Smith (Mcdonald)"},
      {"mcdonald", "McDonald"},
      {"MCDONALD-mcbride", "McDonald-Mcbride"},
      {"mc", "Mc"},
      {"mc donald", "Mc Donald"},
      {"", ""},
      {"   ", ""},
      {"ANNE-MARIE", "Anne-Marie"},
      {"2nd street", "2nd Street"},
      {"j.r.r. tolkien", "J.R.R. Tolkien"},
      {"say \"hello\"", "Say \"Hello\""},
      {"o'brien", "O'Brien"},
      {"a/b c_d", "A/b C_d"},
      {"\x81"
       "BER alles",
       "\x81"
       "ber Alles"},  // only A-Z change case
      {"fido  net", "Fido  Net"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProperCase(c.in), c.out) << "[" << c.in << "]";
}

// At most eight characters may stand before the first dot and three after it, and later dots count
// among those three: "A.B.C" leaves "B.C" and passes, "A.BCD." leaves four characters and fails.
// The part before the dot may be empty, and wildcards are accepted. Bytes below 0x20 are refused
// while 0x7F and above pass.
TEST(ValidDosFileName, Table) {
  const struct {
    // A std::string with an explicit length is needed for the row with an embedded NUL; from a
    // plain literal it would shrink to "A", which is a valid name.
    std::string name;
    int16_t valid;
  } cases[] = {
      {"README.TXT", -1},
      {"READMEFILE.TXT", 0},
      {"A.TEXT", 0},
      {"ABCDEFGHI", 0},
      {"ABCDEFGH", -1},
      {"ABCDEFGH.TXT", -1},
      {"ABCDEFGHI.TXT", 0},
      {"*.ZIP", -1},
      {"FILE?.*", -1},
      {"*.*", -1},
      {"A B", 0},
      {"A,B", 0},
      {"", 0},
      {".ZIP", -1},
      {"A.B.C", -1},
      {"README.", -1},
      {"readme.txt", -1},
      {"A.BCD.", 0},
      {"C:X", 0},
      {"DIR\\X", 0},
      {"DIR/X", 0},
      {"A[1]", 0},
      {"A|B", 0},
      {"A<B", 0},
      {"A>B", 0},
      {"A+B", 0},
      {"A=B", 0},
      {"A;B", 0},
      {"A\"B", 0},
      {"A\tB", 0},
      {std::string("A\0B", 3), 0},
      {"A\x1f", 0},
      {"A\x7f", -1},
      {"\x81\x82.\x83", -1},
      {"~$#!%&@.^_'", -1},
      {"X ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidDosFileName(c.name), c.valid) << "[" << c.name << "]";
}

// The rows fit the Luhn check: 4111111111111111 sums to 30 and passes, and a last digit of 2 makes
// it 31. The 15 and 17 digit rows sum to 25 and 28, so they fail on the sum whatever their length.
// Text without digits would sum to 0 and must still be refused.
TEST(CardNumberValid, Table) {
  const struct {
    const char* number;
    int16_t valid;
  } cases[] = {
      {"4111 1111 1111 1111", -1},
      {"4111111111111112", 0},
      {"5500-0000-0000-0004", -1},
      {"4222222222222", -1},
      {"4222222222223", 0},
      {"411111111111111", 0},
      {"41111111111111111", 0},
      {"", 0},
      {"no digits", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CardNumberValid(c.number), c.valid) << c.number;
}

// The rounding rows come out when the value is first rounded to one place more than asked and then
// once more: 2.45 goes to 2.5 and then 3, while 0.25 goes to 0.3 and then 0. Somewhere between
// 9.7e15 and 9.8e15 the digits stop, and just the sign, if there is one, is left.
TEST(FixedDecimals, Table) {
  const struct {
    double value;
    int16_t decimals;
    const char* text;
  } cases[] = {
      {2.45, 0, "3"},          {1.0045, 2, "1.01"},
      {0.5, 2, "0.50"},        {0.25, 0, "0"},
      {0.0, 0, "0"},           {0.0, 2, "0.00"},
      {-3.14159, 3, "-3.142"}, {9.99, 1, "10.0"},
      {1.04, 1, "1.0"},        {1234567.891, 2, "1234567.89"},
      {123.0, 0, "123"},       {9.8e15, 0, ""},
      {-1e16, 2, "-"},         {9.7e15, 0, "9700000000000000"},
      {0.125, 4, "0.1250"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedDecimals(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
  }
}

// The sign comes before the prefix, and no comma follows it directly, as in "-999,999". Width 0
// means no padding; otherwise the text is filled on the left. "123,456" needs seven places, so a
// width of 5 gives five \x13 bytes instead of a cut number.
TEST(FormatNumber, Table) {
  const struct {
    double value;
    int16_t decimals, commas, width;
    const char* prefix;
    const char* text;
  } cases[] = {
      {1234567.891, 2, -1, 0, "", "1,234,567.89"},
      {-1234, 0, -1, 0, "$", "-$1,234"},
      {1234, 0, 0, 0, "", "1234"},
      {123, 0, -1, 0, "", "123"},
      {-999999, 0, -1, 0, "", "-999,999"},
      {1000, 2, -1, 0, "$", "$1,000.00"},
      {0.5, 2, -1, 0, "", "0.50"},
      {1234, 0, 0, 8, "", "    1234"},
      {1234, 0, -1, 5, "", "1,234"},
      {123456, 0, -1, 5, "", "\x13\x13\x13\x13\x13"},
      {9.8e15, 0, -1, 3, "$", "  $"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.decimals, c.commas, c.width, c.prefix), c.text) << c.value;
  }
}

// Positions count from 1 at the start of the text, not from the start argument: searching "abab"
// from 2 finds "ab" at 3. 0 means not found, also for an empty pattern, and a start of 0 works
// like 1. # stands for a digit, ? for one character of choice, and a backslash makes the next
// character literal.
TEST(PatternPos, Table) {
  const struct {
    int16_t start;
    const char* text;
    const char* pattern;
    int16_t pos;
  } cases[] = {
      {1, "AB12", "##", 3}, {1, "A#1", "\\#", 2}, {1, "A11#", "\\#", 4}, {1, "x@y", "!", 1},
      {2, "x@y", "!", 2},   {3, "x@y", "!", 3},   {1, "1a", "!", 2},     {1, "12a", "#!", 2},
      {1, "abcd", "?c", 2}, {1, "aBc", "b", 0},   {1, "abc", "", 0},     {1, "", "a", 0},
      {5, "abcd", "d", 0},  {4, "abcd", "d", 4},  {1, "ab", "abc", 0},   {1, "a\\b", "\\\\", 2},
      {1, "a?b", "\\?", 2}, {2, "abab", "ab", 3}, {0, "abc", "a", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PatternPos(c.start, c.text, c.pattern), c.pos)
        << c.start << " [" << c.text << "] [" << c.pattern << "]";
  }
}

// Only -1 keeps the extension; 1 drops it just as 0 does. The name is cut at its first dot, so
// "A.B.C" gives "A", and a drive colon ends the path as a backslash does.
TEST(FileBaseName, Table) {
  EXPECT_EQ(FileBaseName("C:\\ZOV\\FILES.ZOV", 0), "FILES");
  EXPECT_EQ(FileBaseName("C:\\ZOV\\FILES.ZOV", -1), "FILES.ZOV");
  EXPECT_EQ(FileBaseName("C:\\ZOV\\FILES.ZOV", 1), "FILES");
  EXPECT_EQ(FileBaseName("  E:README.TXT ", -1), "README.TXT");
  EXPECT_EQ(FileBaseName("README", 0), "README");
  EXPECT_EQ(FileBaseName("A.B.C", 0), "A");
  EXPECT_EQ(FileBaseName("C:\\DIR\\", -1), "");
  EXPECT_EQ(FileBaseName("", 0), "");
}

// The last word becomes the surname and an unknown first word gives "Mr". A single word leaves the
// surname empty, so the blank before the comma remains.
TEST(LetterSalutation, Table) {
  EXPECT_EQ(LetterSalutation("dr john smith"), "Dr Smith,");
  EXPECT_EQ(LetterSalutation("john smith"), "Mr Smith,");
  EXPECT_EQ(LetterSalutation("smith"), "Mr ,");
  EXPECT_EQ(LetterSalutation("  MRS ANNE MCDONALD "), "Mrs McDonald,");
  EXPECT_EQ(LetterSalutation("prof x y"), "Prof Y,");
  EXPECT_EQ(LetterSalutation("sir lancelot"), "Sir Lancelot,");
  EXPECT_EQ(LetterSalutation(""), "Mr ,");
}

// The string is changed in place and keeps its length: "ABC" spread out is "A B C", cut back to
// three characters.
TEST(SpreadLetters, Table) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"AB C", "A B "}, {"ABC", "A B"}, {"", ""},
               {"A  ", "A  "},   {"  ", "  "},   {"AB", "A "}};
  for (const auto& c : cases) {
    std::string text = c.in;
    SpreadLetters(text);
    EXPECT_EQ(text, c.out) << "[" << c.in << "]";
  }
}

// The title holds at most four characters, so MASTER becomes "MAST", and the initials keep their
// closing blank. A text of one word is handed back as surname untouched, with its case and outer
// blanks.
TEST(SplitPersonName, Table) {
  const struct {
    const char* name;
    const char* title;
    const char* initials;
    const char* surname;
  } cases[] = {
      {"MR & MRS J K SMITH", "MR &", "MRS J K ", "SMITH"},
      {"Smith", "", "", "Smith"},
      {"  smith  ", "", "", "  smith  "},
      {"j k smith", "", "J K ", "SMITH"},
      {"dr john smith", "DR", "", "JOHN SMITH"},
      {"MASTER TOM", "MAST", "", "TOM"},
      {"the rolling stones", "THE", "", "ROLLING STONES"},
      {"mr &mrs smith", "MR &", "MRS ", "SMITH"},
      {"j k", "", "J K ", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    // The old contents show that all three results are overwritten, even for an empty name.
    std::string title = "old", initials = "old", surname = "old";
    SplitPersonName(c.name, title, initials, surname);
    EXPECT_EQ(title, c.title) << c.name;
    EXPECT_EQ(initials, c.initials) << c.name;
    EXPECT_EQ(surname, c.surname) << c.name;
  }
}

// Trimming comes before commas turn into blanks, which is why ",x," keeps a blank on both sides.
TEST(CsvSafeText, Table) {
  EXPECT_EQ(CsvSafeText(" a \"b\", c "), "a 'b'  c");
  EXPECT_EQ(CsvSafeText(",x,"), " x ");
  EXPECT_EQ(CsvSafeText(""), "");
}

// Two results differ here: the argument is only trimmed, while the returned copy also has its
// inner blanks reduced. The length is that of the copy, 3, not of the trimmed text, 5.
TEST(CollapseSpaces, TrimsTextAndCollapsesResult) {
  std::string text = "  a   b  ";
  int16_t length = -5;
  EXPECT_EQ(CollapseSpaces(text, length), "a b");
  EXPECT_EQ(length, 3);
  EXPECT_EQ(text, "a   b");

  text = "    ";
  EXPECT_EQ(CollapseSpaces(text, length), "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace shared
