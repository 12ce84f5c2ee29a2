// FILES.BBS descriptions, the TIC file, CRC-32 and file stamps.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/testing.h"
#include "requests/crc32.h"
#include "requests/file_description.h"
#include "requests/file_stamp.h"
#include "requests/log.h"
#include "requests/session.h"
#include "requests/tic_file.h"
#include "shared/open_specs.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace requests {
namespace {

// Follows a description from the lines of FILES.BBS to its finished texts: FindDescription picks
// the entry, WrapDescription cuts it into fragments, and FormatDescription sets out the lines for
// the report, the sent-files list and the TIC file. LookupDescription is then run against a
// files.bbs on a mapped drive, with an open or write failure armed just before the call. The last
// tests fix the name and text of the TIC file, the CRC-32 text and the date stamp.
TEST(FindDescription, FirstWordMustBeTheName) {
  std::string d;
  // A.ZIPX begins with the wanted name, so a plain prefix match would return "other file". Of the
  // two A.ZIP entries the first one wins.
  std::vector<std::string> lines = {"A.ZIPX other file", "A.ZIP the right one",
                                    "A.ZIP second entry"};
  ASSERT_TRUE(FindDescription(lines, "A.ZIP", d));
  EXPECT_EQ(d, "the right one");
  ASSERT_TRUE(FindDescription({"a.zip\tlower case"}, "A.ZIP", d));
  EXPECT_EQ(d, "lower case");
  EXPECT_FALSE(FindDescription({"A.ZIPX other file"}, "A.ZIP", d));
}

TEST(FindDescription, DownloadCounterNearTheStartIsRemoved) {
  std::string d;
  FindDescription({"FILE.ZIP [12] Great tool"}, "FILE.ZIP", d);
  EXPECT_EQ(d, "Great tool");
  // The bracket opens at column 15 here and in the LONGNAME.ZIP line below, yet only that one
  // loses its counter. The column of the opening bracket alone therefore does not decide; six
  // blanks precede it here and two there.
  FindDescription({"FILE.ZIP      [12] Great tool"}, "FILE.ZIP", d);
  EXPECT_EQ(d, "[12] Great tool");
  FindDescription({"FILE.ZIP [12 Great tool"}, "FILE.ZIP", d);
  EXPECT_EQ(d, "[12 Great tool");
  FindDescription({"LONGNAME.ZIP  [7] x"}, "LONGNAME.ZIP", d);
  EXPECT_EQ(d, "x");
}

TEST(FindDescription, ContinuationLines) {
  std::string d;
  // A continuation line starts with a blank. Its leading blanks and a ">" or "+" mark are dropped
  // and the rest is joined on with one blank; "-not part" starts in column one and so ends the
  // entry.
  FindDescription({"F.ZIP one", " > two", "   + three", "    four  ", "-not part"}, "F.ZIP", d);
  EXPECT_EQ(d, "one two three four");
  FindDescription({"F.ZIP one", "G.ZIP x", " > two"}, "F.ZIP", d);
  EXPECT_EQ(d, "one");
}

TEST(WrapDescription, FiftyCharacterFragments) {
  EXPECT_EQ(WrapDescription(std::string(50, 'x')).size(), 1u);
  std::string d = std::string(29, 'a') + " " + std::string(21, 'b');  // 51, blank at 30
  // The cut falls after the blank at position 30, which stays with the first fragment, so 51
  // characters become 30 and 21.
  auto f = WrapDescription(d);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0], std::string(29, 'a') + " ");
  EXPECT_EQ(f[1], std::string(21, 'b'));
  // Without a blank to break at, the text is cut hard at 50, giving 50, 50 and 20.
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
  // The size ends in column 22 and a blank follows, so later fragments are indented by 23 blanks
  // to stand under the first. In the sent-files list the name takes 13 columns and later fragments
  // start with " >".
  DescriptionOutput o = FormatDescription("F.ZIP", 1234, true, d, true, "none");
  EXPECT_EQ(o.report, "F.ZIP             1234 " + std::string(29, 'a') + " \r\n" +
                          std::string(23, ' ') + std::string(21, 'b') + "\r\n");
  EXPECT_EQ(o.sentList,
            "F.ZIP        " + std::string(29, 'a') + " \r\n >" + std::string(21, 'b') + "\r\n");
  EXPECT_EQ(o.tic, "Desc " + std::string(29, 'a') + " \r\nLdesc " + std::string(21, 'b') + "\r\n");
  // With no description found, the replacement text goes to the report and the TIC lines, while
  // the sent-files list keeps the bare name.
  o = FormatDescription("F.ZIP", 5, false, "", true, "none");
  EXPECT_EQ(o.report, "F.ZIP                5 none\r\n");
  EXPECT_EQ(o.sentList, "F.ZIP        \r\n");
  EXPECT_EQ(o.tic, "Desc none\r\n");
  o = FormatDescription("F.ZIP", 5, true, "short", false, "none");
  EXPECT_EQ(o.sentList, "");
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
    // The path is a DOS one, so the drive must be mapped before this open.
    out_.sentList = platform::File::Open("C:\\LIST.BBS", shared::kTextWriteShared);
    texts_.byPosition[static_cast<int>(MessageId::kSentLineEnd)] = "no description";
  }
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
  // Armed after SetUp has opened the sent-files list, so the failure meets the next open, made
  // within Lookup.
  platform::testing::FailNext(platform::Op::Open, platform::kPermissionDenied);
  Lookup();
  EXPECT_EQ(out_.report, "A.ZIP                5 no description\r\n");
  EXPECT_EQ(tic_, "");
}

// A sent-files list that cannot be written is an error of the run, which
// its handler reports; the report has the file's line all the same.
TEST_F(LookupDescriptionTest, AWriteErrorOfTheSentFilesListIsTheRunsError) {
  platform::testing::FailNext(platform::Op::Write, platform::kDiskFull);
  try {
    Lookup();
    FAIL() << "the write error must reach the run's handler";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, platform::kDiskFull);
  }
  // The report and the TIC lines are there although the call ended in an exception, so
  // LookupDescription has to fill both before the failing write.
  EXPECT_EQ(out_.report, "A.ZIP                5 A tool\r\n");
  EXPECT_EQ(tic_, "Desc A tool\r\n");
}

TEST(TicFile, NamesFromTaskAndCounter) {
  // The second character of the task follows RQ, or 0 when there is none, and the counter fills
  // the other five digits: task 12 and counter 1 give 2 and 00001.
  EXPECT_EQ(TicFileName("12", 1), "RQ200001.TIC");
  EXPECT_EQ(TicFileName("1", 1), "RQ000001.TIC");
  EXPECT_EQ(TicFileName("", 25), "RQ000025.TIC");
  EXPECT_EQ(TicFileName("1", 2), "RQ000002.TIC");
}

TEST(TicFile, LinesInOrderWithFromEndedByCr) {
  TicData d;
  d.crc = "CBF43926";
  d.versionText = "Zovix v1.18";
  d.callerAddress = "2:5020/2";
  d.ourAddress = "2:5020/1";
  d.description = "Desc A tool\r\n";
  d.password = "NOPW";
  d.area = "REQUEST";
  d.callerSysop = "John Smith";
  d.fileName = "A.ZIP";
  EXPECT_EQ(TicText(d),
            "Origin 2:5020/1\r\nFrom 2:5020/1\rTo John Smith, 2:5020/2\r\nFile A.ZIP\r\n"
            "Desc A tool\r\nCRC CBF43926\r\nCreated by Zovix v1.18\r\nPath 2:5020/1\r\n"
            "Seen-By 2:5020/1\r\nSeen-By 2:5020/2\r\nArea REQUEST\r\nPw NOPW\r\n");
  // An empty CRC drops the whole line, not just its value.
  d.crc.clear();
  EXPECT_EQ(TicText(d).find("CRC"), std::string::npos);
}

TEST(Crc32, StandardValues) {
  EXPECT_EQ(CrcText(Crc32Update(0, "123456789")), "CBF43926");
  EXPECT_EQ(CrcText(Crc32Update(0, "abc")), "352441C2");
  // CrcText writes no leading zeros, so a zero CRC is a single digit and 0x0ABC1234 has seven.
  EXPECT_EQ(CrcText(Crc32Update(0, "")), "0");
  EXPECT_EQ(CrcText(0x0ABC1234u), "ABC1234");
  // Blockwise equals whole.
  EXPECT_EQ(Crc32Update(Crc32Update(0, "12345"), "6789"), Crc32Update(0, "123456789"));
}

TEST(FileStamp, DateAndTimeWords) {
  // 3 February 1995, 09:05:58.
  uint16_t date = static_cast<uint16_t>(((1995 - 1980) << 9) | (2 << 5) | 3);
  // The time word counts seconds in steps of two, so 29 stands for 58; the stamp ends at the
  // minutes.
  uint16_t time = static_cast<uint16_t>((9 << 11) | (5 << 5) | 29);
  EXPECT_EQ(StampOf(date, time), "199502030905");
  EXPECT_EQ(UnsignedWord(-1), 65535);
  EXPECT_EQ(TwoDigitText(7), "07");
  // Two digits are the least width, not a limit: longer numbers are not cut.
  EXPECT_EQ(TwoDigitText(123), "123");
}

}  // namespace
}  // namespace requests
