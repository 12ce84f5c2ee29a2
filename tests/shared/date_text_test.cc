/*
 * Checks dates written out in words, the count of days between two date texts, and a date field
 * edited on the screen. The first two are compared with fixed results. The field is driven by keys
 * queued before InputDate is called, and the queue has to end with a key that leaves the field.
 * The tests then compare the returned text, the code for the leaving key, the beeps and the
 * screen, which a dump command among the keys captures while editing is still going on.
 */
#include "shared/date_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/config.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/quiet_platform.h"
#include "support/temp_dir.h"

namespace shared {
namespace {

void Fresh() { testsupport::ResetQuietPlatform(); }

// Counts the beeps recorded in the platform's trace. Cases run in a loop therefore call Fresh
// first, so that each count starts from zero.
int Beeps() {
  auto ev = platform::testing::TraceEvents();
  return static_cast<int>(std::count(ev.begin(), ev.end(), "beep"));
}

// Valid dates run from 1 January 1980 to 31 December 2099; anything outside, and any day the month
// does not have, gives an empty text. The days 11 to 13 take th although 21 to 23 take st, nd and
// rd.
TEST(LongDateText, Dates) {
  struct {
    int16_t day, month, year;
    std::string text;
  } cases[] = {
      {1, 1, 1995, "Sunday, 1st January 1995"},
      {22, 2, 96, "Thursday, 22nd February 1996"},
      {31, 12, 2099, "Thursday, 31st December 2099"},
      {1, 1, 1980, "Tuesday, 1st January 1980"},
      {29, 2, 1996, "Thursday, 29th February 1996"},
      {1, 1, 2100, ""},
      {31, 12, 1979, ""},
      {30, 2, 1996, ""},
      {29, 2, 1995, ""},
      {0, 5, 1995, ""},
      {1, 13, 1995, ""},
      {11, 5, 1995, "Thursday, 11th May 1995"},
      {12, 5, 1995, "Friday, 12th May 1995"},
      {13, 5, 1995, "Saturday, 13th May 1995"},
      {21, 5, 1995, "Sunday, 21st May 1995"},
      {22, 5, 1995, "Monday, 22nd May 1995"},
      {23, 5, 1995, "Tuesday, 23rd May 1995"},
      {31, 5, 1995, "Wednesday, 31st May 1995"},
      {2, 9, 2000, "Saturday, 2nd September 2000"},
      {3, 11, 2004, "Wednesday, 3rd November 2004"},
  };
  for (const auto& c : cases) {
    // The routine may change the year it is given, so it works on a copy and the failure message
    // still shows the year of the table.
    int16_t year = c.year;
    EXPECT_EQ(LongDateText(c.day, c.month, year), c.text)
        << c.day << "." << c.month << "." << c.year;
  }
}

TEST(LongDateText, TwoDigitYearIsWrittenBack) {
  int16_t year = 95;
  EXPECT_EQ(LongDateText(20, 5, year), "Saturday, 20th May 1995");
  EXPECT_EQ(year, 1995);
  year = 2000;
  EXPECT_EQ(LongDateText(1, 1, year), "Saturday, 1st January 2000");
  EXPECT_EQ(year, 2000);
  year = 5;  // 1905: outside the range, but the variable keeps the added century
  EXPECT_EQ(LongDateText(1, 1, year), "");
  EXPECT_EQ(year, 1905);
}

// The order of the two dates does not matter, and the separators may differ. 28 February to 1
// March 1996 is 2 because of the leap day.
TEST(DaysBetweenDates, Cases) {
  EXPECT_EQ(DaysBetweenDates("20-05-1995", "20-05-1995"), 0);
  EXPECT_EQ(DaysBetweenDates("01-01-1995", "31-12-1995"), 364);
  EXPECT_EQ(DaysBetweenDates("31-12-1995", "01-01-1995"), 364);
  EXPECT_EQ(DaysBetweenDates("28/02/1996", "01.03.1996"), 2);
  // 100 years of 365 days and 25 leap days make 36525, more than a signed 16-bit number can hold.
  EXPECT_EQ(DaysBetweenDates("01-01-1901", "01-01-2001"), 36525);
}

class InputDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh();
    // The field appears at the cursor, so row 10 and column 5 fix where Field and the dumps look
    // for it.
    platform::Locate(10, 5);
  }
  std::string Field() { return platform::ScreenRow(10).substr(4, 8); }
  testsupport::TempDir dir_;
};

TEST_F(InputDateTest, TypedDateIsRewrittenInTwoDigits) {
  platform::testing::PushKeys("1/2/96{Enter}");
  // Starting from 9 shows that the code 0 for Enter is really written.
  int16_t code = 9;
  EXPECT_EQ(InputDate("", 0, "", code), "01/02/96");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Field(), "01/02/96");
  EXPECT_EQ(platform::CellAt(0, 10, 5) >> 8, 0x07);  // shown in light grey again
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(InputDateTest, DateOutsideTheRangeIsRefusedAndShownForEditing) {
  std::string dump = dir_ / "dump";
  // Year 5 becomes 1905 and is refused with a beep. The dump is taken at that moment, then Home
  // goes back to the start so that the new date overwrites the old one, and Tab leaves with code
  // 4.
  platform::testing::PushKeys("3/4/5{Enter}{dump " + dump + "}{Home}03/04/95{Tab}");
  int16_t code = 0;
  EXPECT_EQ(InputDate("", 0, "", code), "03/04/95");
  EXPECT_EQ(code, 4);
  EXPECT_EQ(Beeps(), 1);
  // The dump holds 25 rows of 80 characters and a line end, 81 each, followed by the attributes
  // with two hexadecimal digits per cell, 161 per row. Row 10, column 5 is thus 9 * 81 + 4 in the
  // first part and 9 * 161 + 8 in the second.
  std::string shown = testsupport::ReadFileText(dump).substr(9 * 81 + 4, 8);
  EXPECT_EQ(shown, "03/04/05");
  std::string attrs = testsupport::ReadFileText(dump).substr(25 * 81 + 9 * 161 + 8, 2);
  EXPECT_EQ(attrs, "70");  // black on light grey while editing
}

TEST_F(InputDateTest, EmptyFieldIsNoDate) {
  std::string dump = dir_ / "dump";
  platform::testing::PushKeys("{dump " + dump + "}{Esc}");
  int16_t code = 0;
  EXPECT_EQ(InputDate("        ", 0, "", code), "        ");
  EXPECT_EQ(code, 1);
  // A blank field shows its pattern while it waits for input, but the pattern is not returned: Esc
  // gives back eight blanks.
  EXPECT_EQ(testsupport::ReadFileText(dump).substr(9 * 81 + 4, 8), "DD/MM/YY");
}

// The code names the leaving key: 0 Enter, 2 F2, 3 Up or Shift-Tab, 4 Down, 5 PgUp, 6 PgDn. Digits
// overwrite, and the slash counts as a position: four steps right from the start of 01/02/96 stand
// on the 2, so typing 3 gives 01/03/96.
TEST_F(InputDateTest, EditingKeys) {
  struct {
    std::string deflt, keys, result;
    int16_t code;
    int beeps;
  } cases[] = {
      {"01/02/96", "{Enter}", "01/02/96", 0, 0},
      {"01/02/96", "{End}5{PgDn}", "01/02/95", 6, 0},
      {"01/02/96", "{BS}x{Right}{Right}{Right}{Right}3{F2}", "01/03/96", 2, 1},
      {"01/02/96", "{Right}{Right}{Right}{Right}{Right}{Left}3{Up}", "01/03/96", 3, 0},
      {"01/02/96", "{End}{BS}9{Right}{Right}7{S-Tab}", "01/02/97", 3, 0},
      {"01/02/96", "{Right}{Right}{C-End}{Home}{C-End}{Down}", "        ", 4, 0},
      {"1/2/1996", "{PgUp}{Home}01/02/96{PgUp}", "01/02/96", 5, 1},  // 1919 refused first
      {"01/02/96123", "{Enter}", "01/02/96", 0, 0},                  // the default is cut to 8
  };
  for (const auto& c : cases) {
    Fresh();
    platform::Locate(10, 5);
    platform::testing::PushKeys(c.keys);
    int16_t code = 0;
    EXPECT_EQ(InputDate(c.deflt, 0, "", code), c.result) << c.keys;
    EXPECT_EQ(code, c.code) << c.keys;
    EXPECT_EQ(Beeps(), c.beeps) << c.keys;
  }
}

}  // namespace
}  // namespace shared
