// Counting the lines of zovix.rq in memory, the line splitter and the count
// records.
#include <gtest/gtest.h>

#include "statistics/file_counts.h"

namespace statistics {
namespace {

// Feeds the blocks in turn until the splitter refuses more, then calls Finish, without which a
// last line lacking a line end would be lost. The lines are copied because the callback gets only
// a view.
std::vector<std::string> Lines(const std::vector<std::string>& blocks) {
  LineSplitter splitter;
  std::vector<std::string> out;
  auto on = [&](std::string_view l) { out.emplace_back(l); };
  for (const auto& b : blocks)
    if (!splitter.Feed(b, on)) break;
  splitter.Finish(on);
  return out;
}

// CR, LF and CR LF each end one line, and a CR LF pair split between two blocks still counts once.
// \x1A ends the input: the text before it is a line, the rest of the block and later blocks are
// ignored.
TEST(LineSplitter, EveryLineEndAndBlockBoundary) {
  EXPECT_EQ(Lines({"a\r\nb\nc\rd"}), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Lines({"a\r", "\nb", "c\r\n", "\r\n"}), (std::vector<std::string>{"a", "bc", ""}));
  EXPECT_EQ(Lines({"a\r\r\nb"}), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Lines({"a\nb\x1A"
                   "c\n",
                   "d\n"}),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Lines({"lo", "ng", " line"}), (std::vector<std::string>{"long line"}));
  EXPECT_TRUE(Lines({""}).empty());
}

// Higher counts come first and equal counts keep the order of first appearance, so B, NOBLANK and
// D stay in that order. Case is ignored, and blank lines add nothing.
TEST(PathCounter, SameOrderAsThePassesOnDisk) {
  PathCounter c;
  for (const char* line :
       {"2:1/1 C:\\A.ZIP", "2:1/1 C:\\B.ZIP", "2:1/2 c:\\a.zip", "2:1/1 C:\\C.ZIP",
        "2:1/3 C:\\A.ZIP", "NOBLANK", "   ", "", "2:1/1 C:\\D.ZIP", "2:1/1 C:\\C.ZIP"})
    c.Add(line);
  std::vector<FileCount> sorted = c.Sorted();
  std::vector<std::string> got;
  for (const auto& e : sorted) got.push_back(e.path + "=" + std::to_string(e.count));
  EXPECT_EQ(got, (std::vector<std::string>{"C:\\A.ZIP=3", "C:\\C.ZIP=2", "C:\\B.ZIP=1", "NOBLANK=1",
                                           "C:\\D.ZIP=1"}));
}

// Tabs and NULs act as blanks and the ends are trimmed before the split, so the path may hold a
// blank itself. "2:1/1 " has no blank left after trimming and is taken whole.
TEST(PathCounter, TheLineIsCleanedBeforeItsFirstBlankIsTaken) {
  PathCounter c;
  EXPECT_EQ(c.Add(std::string("\t2:1/1\0C:\\X Y.ZIP  ", 19)), "C:\\X Y.ZIP");
  EXPECT_EQ(c.Add("2:1/1  c:\\z.zip"), "C:\\Z.ZIP");
  EXPECT_EQ(c.Add("2:1/1 "), "2:1/1");
  EXPECT_EQ(c.Add("  "), "");
}

// A record is 64 bytes of path and a two byte count, low byte first. The path is cut to fit and
// 40000 becomes 32767, stored as FF 7F.
TEST(CountRecordBytes, PathPaddedAndCountCapped) {
  std::string r = CountRecordBytes({"C:\\a.zip", 3});
  ASSERT_EQ(r.size(), 66u);
  EXPECT_EQ(r.substr(0, 9), "C:\\A.ZIP ");
  EXPECT_EQ(r.substr(64), std::string("\x03\x00", 2));
  EXPECT_EQ(CountRecordBytes({std::string(70, 'P'), 40000}).substr(62),
            std::string("PP\xFF\x7F", 4));
}

}  // namespace
}  // namespace statistics
