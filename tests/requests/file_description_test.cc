// FILES.BBS descriptions: the entry of a file, its fragments, and its lines
// for the report, the sent-files list and the TIC file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/testing.h"
#include "requests/file_description.h"
#include "requests/log.h"
#include "requests/session.h"
#include "shared/open_specs.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace requests {
namespace {

// Tests the description functions in two layers. FindDescription, WrapDescription and
// FormatDescription work on strings held in memory, so their exact output is compared directly.
// LookupDescription reads files.bbs from a mapped drive and hands its results back through the
// outputs and the TIC text, which the fixture keeps as members so that they can still be examined
// after a failure.
TEST(FindDescription, FirstWordMustBeTheName) {
  std::string d;
  std::vector<std::string> lines = {"A.ZIPX other file", "A.ZIP the right one",
                                    "A.ZIP second entry"};
  ASSERT_TRUE(FindDescription(lines, "A.ZIP", d));
  EXPECT_EQ(d, "the right one");
  // The name is compared without regard to case, and a tab ends the first word just as a blank
  // does.
  ASSERT_TRUE(FindDescription({"a.zip\tlower case"}, "A.ZIP", d));
  EXPECT_EQ(d, "lower case");
  EXPECT_FALSE(FindDescription({"A.ZIPX other file"}, "A.ZIP", d));
}

TEST(FindDescription, DownloadCounterNearTheStartIsRemoved) {
  std::string d;
  FindDescription({"FILE.ZIP [12] Great tool"}, "FILE.ZIP", d);
  EXPECT_EQ(d, "Great tool");
  FindDescription({"FILE.ZIP      [12] Great tool"}, "FILE.ZIP", d);
  EXPECT_EQ(d, "[12] Great tool");
  // Without a closing bracket there is no counter, and the text stays whole.
  FindDescription({"FILE.ZIP [12 Great tool"}, "FILE.ZIP", d);
  EXPECT_EQ(d, "[12 Great tool");
  FindDescription({"LONGNAME.ZIP  [7] x"}, "LONGNAME.ZIP", d);
  EXPECT_EQ(d, "x");
}

TEST(FindDescription, ContinuationLines) {
  std::string d;
  FindDescription({"F.ZIP one", " > two", "   + three", "    four  ", "-not part"}, "F.ZIP", d);
  EXPECT_EQ(d, "one two three four");
  // The G.ZIP line ends the entry of F.ZIP, so the continuation after it belongs to G.ZIP and must
  // not be added.
  FindDescription({"F.ZIP one", "G.ZIP x", " > two"}, "F.ZIP", d);
  EXPECT_EQ(d, "one");
}

TEST(WrapDescription, FiftyCharacterFragments) {
  // Fifty characters still fit into one fragment; the 51 of the next case are the first length
  // that has to be split.
  EXPECT_EQ(WrapDescription(std::string(50, 'x')).size(), 1u);
  std::string d = std::string(29, 'a') + " " + std::string(21, 'b');  // 51, blank at 30
  auto f = WrapDescription(d);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0], std::string(29, 'a') + " ");
  EXPECT_EQ(f[1], std::string(21, 'b'));
  f = WrapDescription(std::string(120, 'z'));
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].size(), 50u);
  EXPECT_EQ(f[2].size(), 20u);
  // Trailing blanks beyond 50 leave an empty last fragment.
  f = WrapDescription(std::string(45, 'q') + std::string(10, ' '));
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[1], "");
}

TEST(FormatDescription, ReportListAndTicLines) {
  std::string d = std::string(29, 'a') + " " + std::string(21, 'b');
  // The two fragments give two lines in each text: the TIC file opens the first with Desc and the
  // second with Ldesc, and the break blank remains before the line end.
  DescriptionOutput o = FormatDescription("F.ZIP", 1234, true, d, true, "none");
  EXPECT_EQ(o.report, "F.ZIP             1234 " + std::string(29, 'a') + " \r\n" +
                          std::string(23, ' ') + std::string(21, 'b') + "\r\n");
  EXPECT_EQ(o.sentList,
            "F.ZIP        " + std::string(29, 'a') + " \r\n >" + std::string(21, 'b') + "\r\n");
  EXPECT_EQ(o.tic, "Desc " + std::string(29, 'a') + " \r\nLdesc " + std::string(21, 'b') + "\r\n");
  o = FormatDescription("F.ZIP", 5, false, "", true, "none");
  EXPECT_EQ(o.report, "F.ZIP                5 none\r\n");
  EXPECT_EQ(o.sentList, "F.ZIP        \r\n");
  EXPECT_EQ(o.tic, "Desc none\r\n");
  // The fifth argument decides whether the sent-files list gets an entry; when false, its text is
  // empty even though a description exists.
  o = FormatDescription("F.ZIP", 5, true, "short", false, "none");
  EXPECT_EQ(o.sentList, "");
  // The 55 characters wrap into a full fragment and an empty one. The empty one still gets its own
  // line in all three texts, each with its usual lead-in.
  o = FormatDescription("F.ZIP", 5, true, std::string(45, 'q') + std::string(10, ' '), true, "");
  EXPECT_NE(o.report.find("\r\n" + std::string(23, ' ') + "\r\n"), std::string::npos);
  EXPECT_NE(o.tic.find("Ldesc \r\n"), std::string::npos);
  EXPECT_NE(o.sentList.find(" >\r\n"), std::string::npos);
}

// LookupDescription on drive C: of a temporary directory holding a files.bbs,
// with the sent-files list open.
class LookupDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    platform::testing::ResetAll();
    testsupport::WriteFileText(dir_ / "files.bbs", "A.ZIP A tool\r\n");
    out_.sentList = platform::File::Open("C:\\LIST.BBS", shared::kTextWriteShared);
    // This is the text the report shows in place of a missing description.
    texts_.byPosition[static_cast<int>(MessageId::kSentLineEnd)] = "no description";
  }
  // The environment belongs to the whole process, so the drive mapping is removed here lest later
  // tests inherit it.
  void TearDown() override {
    out_.sentList.Close();
    unsetenv("ZOVDRIVES");
    platform::testing::ResetAll();
  }
  void Lookup() { LookupDescription(log_, texts_, out_, "C:\\", "A.ZIP", 5, true, tic_); }

  testsupport::TempDir dir_;
  RunLog log_;
  Texts texts_;
  Outputs out_;
  std::string tic_;
};

// A files.bbs that cannot be read stands for a missing description.
TEST_F(LookupDescriptionTest, AnUnreadableFilesBbsIsAMissingDescription) {
  platform::testing::FailNext(platform::Op::Open, platform::kPermissionDenied);
  Lookup();
  EXPECT_EQ(out_.report, "A.ZIP                5 no description\r\n");
  // The replacement text goes to the report alone; the caller's TIC text stays empty.
  EXPECT_EQ(tic_, "");
}

// A sent-files list that cannot be written is an error of the run, which
// its handler reports; the report has the file's line all the same.
TEST_F(LookupDescriptionTest, AWriteErrorOfTheSentFilesListIsTheRunsError) {
  // Armed only now, so that writing files.bbs in SetUp cannot use up the failure.
  platform::testing::FailNext(platform::Op::Write, platform::kDiskFull);
  try {
    Lookup();
    FAIL() << "the write error must reach the run's handler";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, platform::kDiskFull);
  }
  EXPECT_EQ(out_.report, "A.ZIP                5 A tool\r\n");
  EXPECT_EQ(tic_, "Desc A tool\r\n");
}

}  // namespace
}  // namespace requests
