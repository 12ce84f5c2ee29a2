// Counting the lines of zovix.rq in memory, the line splitter and the count
// records.
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "statistics/file_counts.h"
#include "statistics_fixture.h"
#include "support/files.h"

namespace statistics {
namespace {

// Runs the splitter as a reader of blocks would: feed until it refuses more, then finish.
std::vector<std::string> Lines(const std::vector<std::string>& blocks) {
  LineSplitter splitter;
  std::vector<std::string> out;
  auto on = [&](std::string_view l) { out.emplace_back(l); };
  for (const auto& b : blocks)
    if (!splitter.Feed(b, on)) break;
  // Hands out a last line that has no line end, such as the "d" in the first case.
  splitter.Finish(on);
  return out;
}

TEST(LineSplitter, EveryLineEndAndBlockBoundary) {
  EXPECT_EQ(Lines({"a\r\nb\nc\rd"}), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A CR at the end of one block and the LF at the start of the next are one line end, while a
  // block boundary alone is none: "b" and "c" join to "bc".
  EXPECT_EQ(Lines({"a\r", "\nb", "c\r\n", "\r\n"}), (std::vector<std::string>{"a", "bc", ""}));
  EXPECT_EQ(Lines({"a\r\r\nb"}), (std::vector<std::string>{"a", "", "b"}));
  // The 0x1A ends the text: "b" is still handed out, "c" and the next block are not. The literal
  // is split because C would otherwise be read as a further hex digit.
  EXPECT_EQ(Lines({"a\nb\x1A"
                   "c\n",
                   "d\n"}),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Lines({"lo", "ng", " line"}), (std::vector<std::string>{"long line"}));
  EXPECT_TRUE(Lines({""}).empty());
}

TEST(PathCounter, SameOrderAsThePassesOnDisk) {
  PathCounter c;
  for (const char* line :
       {"2:1/1 C:\\A.ZIP", "2:1/1 C:\\B.ZIP", "2:1/2 c:\\a.zip", "2:1/1 C:\\C.ZIP",
        "2:1/3 C:\\A.ZIP", "NOBLANK", "   ", "", "2:1/1 C:\\D.ZIP", "2:1/1 C:\\C.ZIP"})
    c.Add(line);
  std::vector<FileCount> sorted = c.Sorted();
  std::vector<std::string> got;
  for (const auto& e : sorted) got.push_back(e.path + "=" + std::to_string(e.count));
  // Higher counts come first, and equal counts stay in order of first appearance, hence NOBLANK
  // before D.ZIP. Paths match regardless of case, which gives A.ZIP its 3, and blank lines are not
  // counted.
  EXPECT_EQ(got, (std::vector<std::string>{"C:\\A.ZIP=3", "C:\\C.ZIP=2", "C:\\B.ZIP=1", "NOBLANK=1",
                                           "C:\\D.ZIP=1"}));
}

TEST(PathCounter, TheLineIsCleanedBeforeItsFirstBlankIsTaken) {
  PathCounter c;
  // The length is given because the text holds a NUL, at which a plain literal would end.
  EXPECT_EQ(c.Add(std::string("\t2:1/1\0C:\\X Y.ZIP  ", 19)), "C:\\X Y.ZIP");
  EXPECT_EQ(c.Add("2:1/1  c:\\z.zip"), "C:\\Z.ZIP");
  // Once the trailing blank is trimmed there is none left to split at, so the whole line counts as
  // the path.
  EXPECT_EQ(c.Add("2:1/1 "), "2:1/1");
  EXPECT_EQ(c.Add("  "), "");
}

TEST(CountRecordBytes, PathPaddedAndCountCapped) {
  std::string r = CountRecordBytes({"C:\\a.zip", 3});
  // 64 bytes of path and a count of 2 bytes, low byte first.
  ASSERT_EQ(r.size(), 66u);
  EXPECT_EQ(r.substr(0, 9), "C:\\A.ZIP ");
  EXPECT_EQ(r.substr(64), std::string("\x03\x00", 2));
  // The 70 letters are cut to 64, so the last two path bytes are still P. The count 40000 is
  // capped at 32767, stored as FF 7F.
  EXPECT_EQ(CountRecordBytes({std::string(70, 'P'), 40000}).substr(62),
            std::string("PP\xFF\x7F", 4));
}

using CollectTest = DriveTest;

// What the count pass leaves at row 14 once the sort's notice is drawn over
// its start: the end of the last path it counted and that path's count.
TEST_F(CollectTest, TheCountPassShowsThePathsEndAndItsCount) {
  testsupport::WriteFileText(dir_ / "zovix.rq",
                             "2:1/1 C:\\FILES\\PUB\\A.ZIP\r\n"
                             "2:1/1 C:\\FILES\\A VERY LONG DIRECTORY NAME\\LAST.ZIP\r\n"
                             "2:1/1 C:\\FILES\\A VERY LONG DIRECTORY NAME\\LAST.ZIP\r\n");
  ZovStat s;
  s.paths.homeDir = s.paths.workDir = "C:\\";
  s.paths.zovixRq = "C:\\zovix.rq";
  s.paths.zovixReqAll = "C:\\zovixreq.all";
  s.paths.servedBatch = "C:\\zovix.rqc";
  s.paths.servedJournal = "C:\\zovix.rqj";
  s.paths.countFile = "C:\\reqftmp1.zov";
  // Taken before collecting, which works on this batch.
  ServedBatch batch = ServedBatch::Take(s.paths, s.log);
  CollectRequestedFiles(s.task, s.paths, s.log, batch);
  std::string row = platform::ScreenRow(14);
  EXPECT_EQ(row.substr(15, 15), "please wait ...");
  // The upper byte of a cell is its attribute; 223 has the top bit set, which means blinking.
  EXPECT_EQ(platform::CellAt(0, 14, 16) >> 8, 223) << "blinking";
  // "..." and the path's last 22 characters from column 30, the count in 5
  // from column 58.
  EXPECT_EQ(row.substr(30, 32), "..IRECTORY NAME\\LAST.ZIP" + std::string(3, ' ') + "    2");
}

}  // namespace
}  // namespace statistics
