// zovstat YD, MONTHLY and TU on the node records that real zovix calls
// wrote: the bulletins byte for byte, the roll-over of the day counters, the
// month's archive on the first of a month and on 1 January, ties and
// negative counters, and the marking of idle requesters.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <atomic>
#include <chrono>
#include <thread>

#include "zovstat_e2e.h"

namespace zovstate2e {
namespace {

using formats::Fit;
using formats::FitRight;

// Frame codes such as 213 lie above 127, so they come in as int and are cast to single bytes. The
// strings hold bytes of the DOS character set, not UTF-8, and their size is their width on the
// screen.
std::string Rep(int code, size_t n) { return std::string(n, static_cast<char>(code)); }
std::string C(int code) { return Rep(code, 1); }

// The frame lines of a plain bulletin W columns wide.
std::string Top(size_t w) { return C(213) + Rep(205, w - 2) + C(184); }
// The width counts both border characters, so w must be at least 2: w - 2 is unsigned and would
// wrap to a huge length below that.
std::string Sep(size_t w) { return C(195) + Rep(196, w - 2) + C(180); }
std::string Empty(size_t w) { return C(179) + std::string(w - 2, ' ') + C(179); }
std::string Bottom(size_t w) { return C(212) + Rep(205, w - 2) + C(190); }

// The fixed parts take 72 columns, so filesWidth settles the frame: 5 gives the 77 of the day
// bulletin, 6 the 78 of the month and overall ones. A negative file count gets no leading blank,
// since its minus sign takes that column.
std::string RequesterRow(int rank, const std::string& name, const std::string& address, long kb,
                         long files, size_t filesWidth) {
  return C(179) + FitRight(std::to_string(rank), 2) + " " + Fit(name, 30) + Fit(address, 25) +
         FitRight(" " + std::to_string(kb), 8) + "kB " +
         FitRight((files >= 0 ? " " : "") + std::to_string(files), filesWidth) + " " + C(179);
}

// A whole plain bulletin from its title, column line and rows.
std::string PlainBulletin(size_t w, const std::string& title, const std::string& columns,
                          std::vector<std::string> rows) {
  while (rows.size() < 10) rows.push_back(Empty(w));
  // The column line is not padded here, so its text must fill w - 2 characters itself: kDayColumns
  // goes with 77, kMonthColumns, one blank longer, with 78.
  std::string t = "\x0C" + Top(w) + "\r\n" + title + "\r\n" + Sep(w) + "\r\n" + Empty(w) + "\r\n" +
                  C(179) + columns + C(179) + "\r\n" + Empty(w) + "\r\n";
  // rows is the padded copy, so even a bulletin that lists nobody expects ten framed lines.
  for (const auto& r : rows) t += r + "\r\n";
  // The three NULs are built by count because a literal of NULs would be read as an empty C string
  // and append nothing.
  return t + Bottom(w) + "\r\n" + std::string(3, '\0') + "\r\n";
}

const std::string kDayColumns =
    "# Name                          Address                         kB      RQ ";
const std::string kMonthColumns =
    " # Name                          Address                         kB      RQ ";

// Every line of an ANSI bulletin shows 64 columns, plus the two shade
// characters of the shadow on the lines below the title.
void ExpectAnsiWidths(const std::string& ans, int titleLines) {
  std::vector<std::string> lines = CrLfLines(StripAnsi(ans));
  // Four lines precede the title, the top border being the last of them; three lines, the ten rows
  // and two closing lines follow it. That makes 20 lines with one title line and 21 with two. On a
  // mismatch ASSERT leaves only this helper, which keeps the indexes below in range while the
  // calling test goes on.
  ASSERT_EQ(lines.size(), 4u + titleLines + 3 + 10 + 2) << ans;
  EXPECT_EQ(lines[0], "\x05");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "");  // the clear-screen sequence is stripped
  EXPECT_EQ(lines[3].size(), 64u) << "top";
  for (size_t i = 4; i < lines.size(); ++i) {
    // A lone title line, at index 4, has no shadow and is 64 wide. With two title lines both carry
    // it and are 66 wide like the rest.
    bool plainTitle = i == 4 && titleLines == 1;
    size_t shadow = plainTitle ? 0 : 2;
    EXPECT_EQ(lines[i].size(), 64u + shadow) << "line " << i << ": " << lines[i];
    if (shadow) {
      EXPECT_EQ(lines[i].substr(lines[i].size() - 2), Rep(176, 2)) << "line " << i;
    }
  }
}

class ZovstatRankings : public ZovstatTest {
 protected:
  void SetUp() override {
    // The sizes are whole kilobytes, 20480 / 1024 = 20 and 5120 / 1024 = 5, so the expected kB
    // figures are plain sums over the calls.
    z.AddFile(area, "BIG.ZIP", std::string(20480, 'b'), "BIG.ZIP Big file");
    z.AddFile(area, "SMALL.ZIP", std::string(5120, 's'), "SMALL.ZIP Small file");
  }
};

TEST_F(ZovstatRankings, YesterdayRanksTheCallsOfYesterdayAndClearsTheirDayCounters) {
  // The first call of each requester fixes the order of the node records: John is 0, Jane 1, Bill
  // 2, and the index checks below rely on it. John fetches 20 + 5 = 25 kB in two files, Jane 5 kB
  // in one.
  Call(kJohn, "BIG.ZIP\r\n", "1995-05-20 10:00:00");
  Call(kJane, "SMALL.ZIP\r\n", "1995-05-20 11:00:00");
  Call(kJohn, "SMALL.ZIP\r\n", "1995-05-20 12:00:00");
  Call(kBill, "SMALL.ZIP\r\n", "1995-05-21 00:01:00");  // already today
  auto before = Nodes();
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(before[0].kbMonth, 25);

  auto r = Stat({"YD"}, "1995-05-21 00:05:00");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The title writes the date as day.month.year, while the node records hold month-day-year.
  std::string title =
      C(179) + " ZOVIX's TOP-requesters yesterday, 20.05.1995" + std::string(30, ' ') + C(179);
  EXPECT_EQ(Read("C:\\ZOV\\zovtop_d.asc"),
            PlainBulletin(77, title, kDayColumns,
                          {RequesterRow(1, "John Smith", "2:5020/2", 25, 2, 5),
                           RequesterRow(2, "Jane Doe", "2:5020/3", 5, 1, 5)}));
  ExpectAnsiWidths(Read("C:\\ZOV\\zovtop_d.ans"), 1);
  std::vector<std::string> ansiRows = {ansi::RequesterRow(1, "John Smith", 25),
                                       ansi::RequesterRow(2, "Jane Doe", 5)};
  while (ansiRows.size() < 10) ansiRows.push_back(ansi::EmptyRequesterRow());
  EXPECT_EQ(
      Read("C:\\ZOV\\zovtop_d.ans"),
      ansi::File(false,
                 ansi::B + C(179) + ansi::Col(33) + ansi::kBanner +
                     "     Best frequesters yesterday" + ansi::Col(37) + " " + C(179) + ansi::K,
                 ansiRows));

  auto after = Nodes();
  ASSERT_EQ(after.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_EQ(after[i].callsToday, 0);
    EXPECT_EQ(after[i].kbToday, 0);
    EXPECT_EQ(after[i].minutesToday, 0);
    EXPECT_EQ(after[i].filesToday, 0);
    // zovix counted the call in the month and in all; it is not added again.
    EXPECT_EQ(after[i].kbMonth, before[i].kbMonth);
    EXPECT_EQ(after[i].kbTotal, before[i].kbTotal);
    EXPECT_EQ(after[i].callsMonth, before[i].callsMonth);
  }
  EXPECT_EQ(after[2].kbToday, 5) << "today's call keeps its counters";
  EXPECT_EQ(after[2].callsToday, 1);

  // A second YD the same day finds nothing to list.
  ASSERT_EQ(Stat({"YD"}, "1995-05-21 00:06:00").exitCode, 0);
  // John and Jane stand at 0 kB by now and Bill's call belongs to today, so only the title and ten
  // empty rows remain.
  EXPECT_EQ(Read("C:\\ZOV\\zovtop_d.asc"), PlainBulletin(77, title, kDayColumns, {}));
}

TEST_F(ZovstatRankings, StaleDayCountersAreClearedWithoutBeingRanked) {
  // A last call on 10 May is neither of today nor of yesterday, so its 700 kB for the day are left
  // over. By the counter alone it would beat the 30 kB of the second record, which must still get
  // rank 1.
  WriteNodes({Node("Old Caller", "2:1/1", 700, 700, 700, "05-10-1995"),
              Node("Yesterday", "2:1/2", 30, 30, 30, "05-20-1995")});
  ASSERT_EQ(Stat({"YD"}, "1995-05-21 08:00:00").exitCode, 0);
  std::string asc = Read("C:\\ZOV\\zovtop_d.asc");
  EXPECT_EQ(asc.find("Old Caller"), std::string::npos);
  EXPECT_NE(asc.find(RequesterRow(1, "Yesterday", "2:1/2", 30, 1, 5)), std::string::npos);
  auto after = Nodes();
  EXPECT_EQ(after[0].kbToday, 0);
  // YD ends a day, not a month, so the month's figure stays.
  EXPECT_EQ(after[0].kbMonth, 700);
}

TEST_F(ZovstatRankings, MonthOfElevenListsTheTopTenByteForByte) {
  std::vector<formats::NodeStatsRecord> nodes;
  // Day, month and total differ in every record (0, 100 and 1000 for Sysop 1), so reading the
  // wrong counter would show. Sysop 1 has the smallest month and drops out as the eleventh.
  for (int i = 1; i <= 11; ++i)
    nodes.push_back(
        Node("Sysop " + std::to_string(i), "2:1/" + std::to_string(i), 0, i * 100, i * 1000));
  nodes[4].kbMonth = 123456789;  // loses its first digit in the 8 columns
  WriteNodes(nodes);
  ASSERT_EQ(Stat({"MONTHLY"}, "1995-05-20 08:00:00").exitCode, 0);
  std::string title = C(179) + " ZOVIX's TOP-requesters this month" + std::string(20, ' ') +
                      "   11" + " Users in all    " + C(179);
  std::vector<std::string> rows;
  // The row is spelled out because only the last eight digits fit, with no blank before them. The
  // 2 is the month's file count: the expected rows show one file for the day, two for the month
  // and three for the total, so this column also tells which counters were read.
  rows.push_back(C(179) + " 1 " + Fit("Sysop 5", 30) + Fit("2:1/5", 25) + "23456789" + "kB " +
                 "     2" + " " + C(179));
  int rank = 2;
  // Sysop 5 already holds rank 1 and is skipped, so 11, 10, 9, 8, 7, 6, 4, 3 and 2 take ranks 2 to
  // 10.
  for (int i = 11; rank <= 10; --i) {
    if (i == 5) continue;
    rows.push_back(RequesterRow(rank++, "Sysop " + std::to_string(i), "2:1/" + std::to_string(i),
                                i * 100, 2, 6));
  }
  EXPECT_EQ(Read("C:\\ZOV\\zovtop_m.asc"), PlainBulletin(78, title, kMonthColumns, rows));
  // zovtop_l is written on the first of a month, for the month that ended; on the 20th the running
  // month goes to zovtop_m.
  EXPECT_FALSE(Exists("C:\\ZOV\\zovtop_l.asc"));
  std::string ans = Read("C:\\ZOV\\zovtop_m.ans");
  ExpectAnsiWidths(ans, 2);
  std::vector<std::string> ansiRows = {ansi::RequesterRow(1, "Sysop 5", 123456789)};
  rank = 2;
  for (int i = 11; rank <= 10; --i) {
    if (i == 5) continue;
    ansiRows.push_back(ansi::RequesterRow(rank++, "Sysop " + std::to_string(i), i * 100));
  }
  EXPECT_EQ(ans, ansi::File(false,
                            ansi::B + C(179) + ansi::Col(33) + ansi::kBanner +
                                " Best frequesters this month  " + ansi::Col(37) + "  " + C(179) +
                                ansi::kShadow + ansi::K + "\r\n" + ansi::B + C(179) +
                                ansi::Col(33) + " Users in all    11" + std::string(42, ' ') +
                                ansi::Col(37) + " " + C(179) + ansi::kShadow + ansi::K,
                            ansiRows));
  // Rank 10 takes both columns; the ANSI row shows the kilobytes only.
  EXPECT_NE(StripAnsi(ans).find(C(179) + "     10 " + C(179) + Fit("Sysop 2", 30) + " " + C(179) +
                                "      200 kB "),
            std::string::npos);
  EXPECT_EQ(Nodes()[0].kbMonth, 100) << "MONTHLY on another day than the first only reads";
}

TEST_F(ZovstatRankings, OverallTiesNegativeCountersAndTheEarliestSetDate) {
  // Compared as text, 01-15-1995 would come before 12-01-1994. The title expects the latter, so
  // the year has to count first, and the empty date must not win as the smallest.
  WriteNodes({Node("No Date", "2:1/9", 0, 0, 0, "05-20-1995", ""),
              Node("First", "2:1/1", 0, 0, 500, "05-20-1995", "01-15-1995"),
              Node("Second", "2:1/2", 0, 0, 500, "05-20-1995", "12-01-1994"),
              Node("Third", "2:1/3", 0, 0, 300), Node("Negative", "2:1/4", 0, 0, -5)});
  ASSERT_EQ(Stat({"TU"}, "1995-05-20 08:00:00").exitCode, 0);
  std::string title =
      C(179) + " ZOVIX's TOP-requesters overall since   12-01-1994     5 Users in all       " +
      C(179);
  // First and Second tie at 500 kB and keep their order in the file. The records with 0 and -5 kB
  // get no row, yet the title counts all 5 users.
  EXPECT_EQ(Read("C:\\ZOV\\zovtop_a.asc"),
            PlainBulletin(78, title, kMonthColumns,
                          {RequesterRow(1, "First", "2:1/1", 500, 3, 6),
                           RequesterRow(2, "Second", "2:1/2", 500, 3, 6),
                           RequesterRow(3, "Third", "2:1/3", 300, 3, 6)}));
  std::string ans = Read("C:\\ZOV\\zovtop_a.ans");
  ExpectAnsiWidths(ans, 2);
  EXPECT_NE(StripAnsi(ans).find(" Users in all     5            since 12-01-1994"),
            std::string::npos);
}

TEST_F(ZovstatRankings, OverallWithoutAnyFirstCallDateShowsBlanks) {
  WriteNodes({Node("No Date", "2:1/9", 0, 0, 10, "05-20-1995", "")});
  ASSERT_EQ(Stat({"TU"}, "1995-05-20 08:00:00").exitCode, 0);
  std::string asc = Read("C:\\ZOV\\zovtop_a.asc");
  // The bulletin closes with three NULs and CR LF, five bytes. A NUL found any earlier would come
  // from the missing date.
  EXPECT_EQ(asc.find('\0'), asc.size() - 5) << "only the closing NULs";
  // A dated title has 3 blanks, 10 characters of date and 5 blanks here, so 18 blanks keep the
  // user count in its column.
  EXPECT_NE(asc.find("overall since" + std::string(18, ' ') + "1 Users"), std::string::npos);
}

TEST_F(ZovstatRankings, FirstOfTheMonthArchivesLastMonthAndClearsTheMonthCounters) {
  Call(kJohn, "BIG.ZIP\r\n", "1995-05-31 22:00:00");
  // The lambda has read the whole file before WriteNodes writes it again, so John's real record
  // stays first and the made-up one follows it.
  WriteNodes([&] {
    auto n = Nodes();
    n.push_back(Node("April Only", "2:1/7", 0, 0, 40, "04-10-1995"));
    return n;
  }());
  std::string johnBefore = testsupport::ReadFileText(Host("C:\\ZOV\\allnodes.zov")).substr(0, 219);

  // MONTHLY is named first, but YD's section runs first all the same: the archive checked below
  // already has its day counters at 0.
  auto r = Stat({"MONTHLY", "YD"}, "1995-06-01 00:10:00");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(Exists("C:\\ZOV\\zovtop_m.asc"));
  std::string asc = Read("C:\\ZOV\\zovtop_l.asc");
  EXPECT_NE(asc.find(" ZOVIX's TOP-requesters last month"), std::string::npos);
  EXPECT_NE(asc.find(RequesterRow(1, "John Smith", "2:5020/2", 20, 1, 6)), std::string::npos);
  EXPECT_NE(Read("C:\\ZOV\\zovtop_l.ans").find(" Best frequesters last month  "),
            std::string::npos);
  EXPECT_NE(Read("C:\\ZOV\\zovtop_d.asc").find("yesterday, 31.05.1995"), std::string::npos);

  // The archive holds John's record as it stood before the month was
  // cleared (its day counters cleared by YD first); April Only had no calls
  // in May.
  std::string archive = Read("C:\\ZOV\\Mai_reqs.zov");
  // A node record is 219 bytes, so the archive holds exactly one; with April Only in it there
  // would be 438.
  ASSERT_EQ(archive.size(), 219u);
  formats::NodeStatsRecord archived = formats::NodeStatsRecord::Parse(
      {reinterpret_cast<const uint8_t*>(archive.data()), archive.size()});
  EXPECT_EQ(archived.kbMonth, 20);
  EXPECT_EQ(archived.kbToday, 0);
  // The day counters that YD cleared lie in the first 75 bytes, so everything from there on must
  // still match the record read before the run.
  EXPECT_EQ(archive.substr(75), johnBefore.substr(75));
  // April Only is covered too: a record left out of the archive still has its month counters
  // cleared.
  for (const auto& n : Nodes()) {
    EXPECT_EQ(n.callsMonth, 0);
    EXPECT_EQ(n.kbMonth, 0);
    EXPECT_EQ(n.minutesMonth, 0);
    EXPECT_EQ(n.filesMonth, 0);
  }
  EXPECT_EQ(Nodes()[0].kbTotal, 20);
}

TEST_F(ZovstatRankings, FirstOfJanuaryClosesDecember) {
  // The figures 12, 80 and 900 tell day, month and total apart in the rows below. Both yesterday
  // and last month have to step back over the year's end.
  WriteNodes({Node("Night Owl", "2:1/1", 12, 80, 900, "12-31-1995")});
  ASSERT_EQ(Stat({"YD", "MONTHLY"}, "1996-01-01 00:30:00").exitCode, 0);
  EXPECT_NE(Read("C:\\ZOV\\zovtop_d.asc").find("yesterday, 31.12.1995"), std::string::npos);
  EXPECT_NE(Read("C:\\ZOV\\zovtop_d.asc").find(RequesterRow(1, "Night Owl", "2:1/1", 12, 1, 5)),
            std::string::npos);
  EXPECT_NE(Read("C:\\ZOV\\zovtop_l.asc").find(RequesterRow(1, "Night Owl", "2:1/1", 80, 2, 6)),
            std::string::npos);
  // The archive is named after the month that closed, not after the January of the run.
  EXPECT_EQ(Read("C:\\ZOV\\Dec_reqs.zov").size(), 219u);
  EXPECT_EQ(Nodes()[0].kbMonth, 0);
}

struct PurgeCase {
  // The two dates are written differently: today as year-month-day for the clock of the run,
  // lastCall as month-day-year, the way the record stores it.
  const char* today;
  const char* lastCall;
  bool marked;
};

// ZovstatRankings is already a test fixture, so only WithParamInterface is added; TestWithParam
// would bring in ::testing::Test a second time.
class ZovstatPurge : public ZovstatRankings, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(ZovstatPurge, IdleForMoreThanTheDaysIsMarked) {
  const PurgeCase& c = GetParam();
  WriteNodes({Node("Some Sysop", "2:1/1", 0, 0, 10, c.lastCall)});
  ASSERT_EQ(Stat({"TU", "KILL30"}, std::string(c.today) + " 23:00:00").exitCode, 0);
  auto n = Nodes();
  ASSERT_EQ(n.size(), 1u);
  // The mark's three characters and 17 blanks fill all 20 columns of the name field, so nothing of
  // the old name is left.
  EXPECT_EQ(n[0].name,
            c.marked ? std::string("\xFE \xFE") + std::string(17, ' ') : Fit("Some Sysop", 20));
  EXPECT_EQ(n[0].kbTotal, 10) << "a marked record keeps its counters";
}

// The limit is 30 days. From 14 February 1995 to 15 March is 14 + 15 = 29 days, which stays; two
// days later it is 31, which is marked.
INSTANTIATE_TEST_SUITE_P(
    Days, ZovstatPurge,
    ::testing::Values(PurgeCase{"1995-03-01", "02-28-1995", false},  // one day across the month end
                      PurgeCase{"1995-03-15", "03-10-1995", false},
                      PurgeCase{"1995-03-15", "02-14-1995", false},  // 29 days
                      PurgeCase{"1995-03-17", "02-14-1995", true},   // 31 days
                      PurgeCase{"2000-01-05", "12-01-1999", true},   // 35 days over the year 2000
                      PurgeCase{"2000-01-05", "12-20-1999", false},
                      PurgeCase{"1995-03-01", "", true}),  // no date counts as 0
    [](const ::testing::TestParamInfo<PurgeCase>& info) {
      // gtest takes only letters, digits and underscores in a test name, hence the replaced
      // dashes.
      std::string name = std::string("on_") + info.param.today + "_last_" + info.param.lastCall;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST_F(ZovstatRankings, KillNeedsTuAndANumber) {
  WriteNodes({Node("Long Gone", "2:1/1", 0, 0, 10, "01-01-1990")});
  // Both runs end well but mark nobody, although the last call is over five years old: the first
  // lacks TU, the second a number.
  ASSERT_EQ(Stat({"KILL5"}, "1995-05-20 08:00:00").exitCode, 0);
  ASSERT_EQ(Stat({"TU", "KILL"}, "1995-05-20 08:00:00").exitCode, 0);
  EXPECT_EQ(Nodes()[0].name, Fit("Long Gone", 20));
  ASSERT_EQ(Stat({"TU KILL 3 0"}, "1995-05-20 08:00:00").exitCode, 0);
  EXPECT_TRUE(Nodes()[0].IsPurged());
}

// The mark's three bytes make a record purged, whatever follows them: the
// purge leaves it as it stands.
TEST_F(ZovstatRankings, ARecordThatBeginsWithTheMarkIsNotMarkedAgain) {
  const std::string marked = std::string("\xFE \xFE") + "  left by hand";
  // The text behind the mark is what gives a second marking away, since marking again would turn
  // it into blanks.
  WriteNodes({Node(marked, "2:1/1", 0, 0, 10, "01-01-1990")});
  ASSERT_EQ(Stat({"TU", "KILL30"}, "1995-05-20 08:00:00").exitCode, 0);
  EXPECT_EQ(Nodes()[0].name, Fit(marked, 20));
}

// TU only reads ALLNODES.ZOV, so a file it cannot write still gets its
// bulletin; the purge of KILL that cannot write is logged and ends the run
// with its error.
TEST_F(ZovstatRankings, OverallReadsANodeFileItCannotWrite) {
  WriteNodes({Node("Long Gone", "2:1/1", 0, 0, 10, "01-01-1990")});
  std::string before = Read("C:\\ZOV\\allnodes.zov");
  ::chmod(Host("C:\\ZOV\\allnodes.zov").c_str(), 0444);
  auto r = Stat({"TU"}, "1995-05-20 08:00:00");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(Read("C:\\ZOV\\zovtop_a.asc").find(RequesterRow(1, "Long Gone", "2:1/1", 10, 3, 6)),
            std::string::npos);

  // Without this removal the bulletin of the first run would satisfy the Exists check below, which
  // shows that TU writes its bulletin before the purge fails.
  std::remove(Host("C:\\ZOV\\zovtop_a.asc").c_str());
  r = Stat({"TU", "KILL30"}, "1995-05-20 08:00:00");
  EXPECT_EQ(r.exitCode, 75);
  EXPECT_TRUE(Exists("C:\\ZOV\\zovtop_a.asc"));
  EXPECT_NE(
      Read("C:\\ZOV\\ZOVIX.LOG").find("? 08:00:00  file-access-error (C:\\ZOV\\allnodes.zov)\r\n"),
      std::string::npos);
  EXPECT_EQ(r.err, "zovstat: error 75 (file-access-error) on C:\\ZOV\\allnodes.zov\n");
  EXPECT_EQ(Read("C:\\ZOV\\allnodes.zov"), before);
}

// zovix and the offline service add a call to a record under the write-back
// lock of ALLNODES.ZOV; zovstat's roll-over takes the same lock for each
// record it changes, so it cannot write back counters read before such a
// call.  While another program holds the lock, YD waits for it, and the call
// added meanwhile stays counted.
TEST_F(ZovstatRankings, RollOverWaitsForTheWriteBackLockAndKeepsACallAddedMeanwhile) {
  WriteNodes({Node("Yesterday", "2:1/2", 30, 30, 30, "05-20-1995")});
  int fd = ::open(Host("C:\\ZOV\\allnodes.zov").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // The braces matter: the F_OFD_ commands require l_pid to be 0.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = formats::NodeStatsLock::kOffset;
  lock.l_len = 1;
  // An OFD lock belongs to this open file, not to the process. A classic F_SETLK lock would be
  // lost as soon as this process closed any other descriptor of the file, as reading or writing
  // the nodes below may do.
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);

  // done is atomic because it is read while the thread still runs; r is a plain object and may be
  // read only after the join.
  std::atomic<bool> done{false};
  testsupport::RunResult r;
  std::thread stat([&] {
    r = Stat({"YD"}, "1995-05-21 08:00:00");
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The result is kept and checked after the join, because leaving the test with the thread still
  // joinable would end the whole test program in std::terminate.
  bool waited = !done;
  // What a call served today writes back while it holds the lock.
  auto nodes = Nodes();
  nodes[0].kbToday += 7;
  nodes[0].kbMonth += 7;
  nodes[0].lastCallDate = "05-21-1995";
  WriteNodes(nodes);
  // Unlocking explicitly frees the byte even if a child process inherited a copy of fd; closing fd
  // alone would leave the lock with that copy.
  lock.l_type = F_UNLCK;
  ::fcntl(fd, F_OFD_SETLK, &lock);
  stat.join();
  ::close(fd);

  EXPECT_TRUE(waited) << "YD did not wait for the write-back lock";
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto after = Nodes();
  // 30 + 7 = 37, and the last call is now of today. Working from the counters read before the
  // wait, YD would have written 0 for the day and 30 for the month.
  EXPECT_EQ(after[0].kbToday, 37) << "the call of today is kept";
  EXPECT_EQ(after[0].kbMonth, 37);
}

}  // namespace
}  // namespace zovstate2e
