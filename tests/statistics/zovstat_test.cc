// Start-up values: the task text, the switch words, the dates and the work
// directory.
#include "statistics/zovstat.h"

#include <gtest/gtest.h>

#include "platform/dir.h"
#include "statistics_fixture.h"

namespace statistics {
namespace {

// TaskText returns the number as text and stores the same number in n. A missing, empty, zero or
// non-numeric value gives task 1.
TEST(TaskText, NumbersAndEverythingElse) {
  int16_t n = 0;
  EXPECT_EQ(TaskText(std::nullopt, n), "1");
  EXPECT_EQ(n, 1);
  for (const char* v : {"", "0", "abc", " "}) {
    EXPECT_EQ(TaskText(std::string(v), n), "1") << v;
    EXPECT_EQ(n, 1);
  }
  // The text is written anew from the number, so a leading zero is lost.
  EXPECT_EQ(TaskText(std::string("07"), n), "7");
  EXPECT_EQ(n, 7);
  // Leading blanks are skipped and reading stops at the first character that is no digit.
  EXPECT_EQ(TaskText(std::string(" 12x"), n), "12");
}

// Switch words are found inside other text and in either case, so "YDYF" sets both yesterday and
// files.
TEST(ParseSwitches, WordsAnywhereAndTheKillNumber) {
  Switches sw = ParseSwitches("tu monthly");
  EXPECT_TRUE(sw.overall);
  EXPECT_TRUE(sw.monthly);
  EXPECT_FALSE(sw.yesterday);
  sw = ParseSwitches("YDYF");
  EXPECT_TRUE(sw.yesterday && sw.files);
  EXPECT_FALSE(sw.help);
  EXPECT_TRUE(ParseSwitches("x -h").help);
  EXPECT_TRUE(ParseSwitches("?").help);
  EXPECT_EQ(ParseSwitches("TU KILL30").killDays, 30);
  // Blanks inside the kill number are passed over: "3 0 SM" reads as 30 and ends at the S.
  EXPECT_EQ(ParseSwitches("TU KILL 3 0 SM").killDays, 30);
  EXPECT_EQ(ParseSwitches("KILL").killDays, 0);
  EXPECT_TRUE(ParseSwitches("KILL").kill);
  EXPECT_EQ(ParseSwitches("KILL-5").killDays, -5);
  // A number too large is held at 32767, the top of a signed 16-bit value.
  EXPECT_EQ(ParseSwitches("KILL99999999").killDays, 32767);
}

platform::DateTime Day(int y, int m, int d) {
  platform::DateTime t;
  t.year = y;
  t.month = m;
  t.day = d;
  return t;
}

// The last month's name is filled only on the first of a month; on 20 May it stays empty.
TEST(DatesFor, YesterdayAndTheMonthNames) {
  RunDates d = DatesFor(Day(1995, 6, 1));
  EXPECT_TRUE(d.firstOfMonth);
  EXPECT_EQ(d.lastMonthAbbrev, "Mai");
  EXPECT_EQ(d.monthAbbrev, "Jun");
  EXPECT_EQ(d.yesterdayShown, "31.05.1995");
  EXPECT_EQ(d.yesterdayCallDate, "05-31-1995");
  EXPECT_EQ(d.todayCallDate, "06-01-1995");
  EXPECT_EQ(d.longDate, "Thursday, 1st June 1995");
  d = DatesFor(Day(1996, 1, 1));
  EXPECT_EQ(d.lastMonthAbbrev, "Dec");
  EXPECT_EQ(d.yesterdayShown, "31.12.1995");
  // 1996 is a leap year, so the day before 1 March is the 29th.
  d = DatesFor(Day(1996, 3, 1));
  EXPECT_EQ(d.yesterdayShown, "29.02.1996");
  d = DatesFor(Day(1995, 5, 20));
  EXPECT_FALSE(d.firstOfMonth);
  EXPECT_EQ(d.lastMonthAbbrev, "");
  EXPECT_EQ(d.monthAbbrev, "Mai");
}

using StartUpTest = DriveTest;

// The first value wins unless it is missing or empty, then the second; with neither, the root of
// the current drive is used.
TEST_F(StartUpTest, WorkDirectoryEndsInOneBackslash) {
  EXPECT_EQ(WorkDirectory(std::string("C:\\TMP\\"), std::nullopt), "C:\\TMP\\");
  EXPECT_EQ(WorkDirectory(std::string("C:\\TMP"), std::string("C:\\OTHER")), "C:\\TMP\\");
  EXPECT_EQ(WorkDirectory(std::string(""), std::string("C:\\OTHER")), "C:\\OTHER\\");
  EXPECT_EQ(WorkDirectory(std::nullopt, std::nullopt),
            std::string(1, platform::CurrentDrive()) + ":\\");
  // A host path under the directory mapped as C: comes back as a drive path.
  EXPECT_EQ(WorkDirectory(dir_.path() + "/work", std::nullopt), "C:\\work\\");
}

}  // namespace
}  // namespace statistics
