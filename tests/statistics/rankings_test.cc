// The ranking rule, the calendar steps and the reading of call dates.
#include <gtest/gtest.h>

#include "formats/field.h"
#include "statistics/rankings.h"

namespace statistics {
namespace {

// Fit brings the name and address to the fixed widths of the record, 20 and 25.
formats::NodeStatsRecord Named(const std::string& name) {
  formats::NodeStatsRecord r;
  r.name = formats::Fit(name, 20);
  r.address = formats::Fit("2:1/1", 25);
  return r;
}

// Ranks the values in the order given, as N1, N2 and so on, and returns the table as short texts.
// Empty places at the end are dropped, but one between two entries would stay visible as "-".
std::vector<std::string> Ranked(const std::vector<int32_t>& values) {
  RankTable table;
  for (size_t i = 0; i < values.size(); ++i)
    RankInto(table, Named("N" + std::to_string(i + 1)), values[i], static_cast<int16_t>(i));
  std::vector<std::string> out;
  for (const RankEntry& e : table)
    out.push_back(formats::TrimRightPad(e.name) +
                  (e.name[0] == ' ' ? "-" : ":" + std::to_string(e.kilobytes)));
  while (!out.empty() && out.back() == "-") out.pop_back();
  return out;
}

// A later equal value goes behind the earlier one, so a new entry must be strictly greater to move
// up. With eleven values the table keeps ten and N1, the smallest, falls out.
TEST(RankInto, EqualValuesKeepFileOrderAndNothingAtOrBelowZeroIsListed) {
  EXPECT_EQ(Ranked({500, 500, 300, 0, -7}),
            (std::vector<std::string>{"N1:500", "N2:500", "N3:300"}));
  EXPECT_EQ(Ranked({300, 500, 500}), (std::vector<std::string>{"N2:500", "N3:500", "N1:300"}));
  EXPECT_TRUE(Ranked({-1, 0, -2147483647}).empty());
  EXPECT_EQ(Ranked({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
            (std::vector<std::string>{"N11:11", "N10:10", "N9:9", "N8:8", "N7:7", "N6:6", "N5:5",
                                      "N4:4", "N3:3", "N2:2"}));
}

// NUL bytes must become blanks on the way into the table: the 20 byte name grows to 30 characters
// and the empty address turns into 25 blanks.
TEST(RankInto, EntryFieldsAreBlankPaddedAndCleanOfNuls) {
  RankTable table;
  formats::NodeStatsRecord r;  // all zeros, as a record zovix creates
  r.name = std::string("Ab\0\0", 4) + std::string(16, '\0');
  RankInto(table, r, 9, 2);
  EXPECT_EQ(table[0].name, "Ab" + std::string(28, ' '));
  EXPECT_EQ(table[0].address, std::string(25, ' '));
  EXPECT_EQ(table[0].files, 2);
}

// The date to start from, then the day expected before it.
struct DayCase {
  int y, m, d, py, pm, pd;
};

// 1900 is no leap year but 2000 is, which covers the century rule in both directions.
TEST(DayBefore, MonthAndYearEnds) {
  for (DayCase c : {DayCase{1996, 3, 1, 1996, 2, 29}, DayCase{1995, 3, 1, 1995, 2, 28},
                    DayCase{1900, 3, 1, 1900, 2, 28}, DayCase{2000, 3, 1, 2000, 2, 29},
                    DayCase{1995, 5, 1, 1995, 4, 30}, DayCase{1996, 1, 1, 1995, 12, 31},
                    DayCase{1995, 5, 20, 1995, 5, 19}}) {
    // DayBefore changes its arguments, so it works on copies and the failure text can still show
    // the starting date.
    int y = c.y, m = c.m, d = c.d;
    DayBefore(y, m, d);
    EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{c.py, c.pm, c.pd}))
        << c.y << "-" << c.m << "-" << c.d;
  }
}

// Most rows compare differences, so they hold for whatever day the numbering starts from; the 1996
// row gives 2 because of 29 February. 0 is the answer for an unreadable date, including one with a
// two digit year or single digit parts.
TEST(CallDateDayNumber, CalendarDaysAndUnreadableDates) {
  EXPECT_EQ(CallDateDayNumber("03-01-1995") - CallDateDayNumber("02-28-1995"), 1);
  EXPECT_EQ(CallDateDayNumber("01-01-2000") - CallDateDayNumber("12-31-1999"), 1);
  EXPECT_EQ(CallDateDayNumber("03-01-1996") - CallDateDayNumber("02-28-1996"), 2);
  EXPECT_EQ(CallDateDayNumber("03-15-1995"), DayNumber(1995, 3, 15));
  for (const char* bad : {"", "          ", "13-01-1995", "1-1-1995  ", "ab-cd-efgh", "05-20-95"})
    EXPECT_EQ(CallDateDayNumber(bad), 0) << bad;
  // Ten NULs need a std::string with a length; in the table above they would read as an empty
  // text.
  EXPECT_EQ(CallDateDayNumber(std::string(10, '\0')), 0);
}

}  // namespace
}  // namespace statistics
