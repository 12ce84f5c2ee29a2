// zovstat YF and DL: zovix.rq counted into zovixreq.all, the count file and
// the files bulletin, and the download counters of the FILES.BBS lists.
#include <sys/stat.h>

#include "support/crashmail.h"
#include "zovstat_e2e.h"

namespace zovstate2e {
namespace {

using formats::Fit;

// One byte per call keeps a code above 127 apart from the text after it; inside a literal, a \x
// escape would take following hex digits as part of itself.
std::string C(int code) { return std::string(1, static_cast<char>(code)); }

// One table row is 53 bytes: two borders and 51 between them (1 + 2 + 1 + 20 + 5 + 8 + 14), the
// width of the frame lines below. Change one field and another has to make up for it. A count of 0
// leaves the count column blank but still prints the rank, as the unfilled rows need.
std::string FilesRow(int rank, const std::string& name, long count) {
  std::string countText =
      count > 0 ? formats::FitRight(" " + std::to_string(count), 8) : std::string(8, ' ');
  return C(179) + " " + formats::FitRight(std::to_string(rank), 2) + " " + Fit(name, 20) +
         std::string(5, ' ') + countText + std::string(14, ' ') + C(179);
}

// Requests go in through Rq and the lists are written and read through WriteBbs and Bbs. `dir` is
// a DOS path below C:\FILES and may have several levels, such as PUB\SUB.
class ZovstatFiles : public ZovstatTest {
 protected:
  void Rq(const std::string& lines) { z.Write("C:\\ZOV\\zovix.rq", lines); }
  std::string Bbs(const std::string& dir) const {
    return Read("C:\\FILES\\" + dir + "\\FILES.BBS");
  }
  void WriteBbs(const std::string& dir, const std::string& text) const {
    z.Write("C:\\FILES\\" + dir + "\\FILES.BBS", text);
  }
};

TEST_F(ZovstatFiles, CountsOnePathWhateverItsCaseMostRequestedFirst) {
  // Seven lines, five of them requests. A.ZIP comes three times: in capitals, in small letters,
  // and after a tab with trailing blanks. The empty line and the one of blanks and a tab must
  // count as nothing. B.ZIP and C.ZIP tie at 1 and are expected in that order.
  Rq("2:5020/2 C:\\FILES\\PUB\\A.ZIP\r\n"
     "2:5020/3 C:\\FILES\\PUB\\B.ZIP\r\n"
     "2:5020/2 c:\\files\\pub\\a.zip\r\n"
     "2:5020/4 C:\\FILES\\PUB\\C.ZIP\r\n"
     "\r\n"
     " \t \r\n"
     "2:5020/2\tC:\\FILES\\PUB\\A.ZIP  \r\n");
  // The run is dated five minutes into 21 May, so the bulletin's heading must give the day before,
  // 20.05.1995.
  auto r = Stat({"YF"}, "1995-05-21 00:05:00");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The archive gets one line per request, not per path: five lines in the order of the log,
  // without the address, with the lower-case path in capitals and the trailing blanks gone.
  EXPECT_EQ(Read("C:\\ZOV\\zovixreq.all"),
            "C:\\FILES\\PUB\\A.ZIP\r\nC:\\FILES\\PUB\\B.ZIP\r\nC:\\FILES\\PUB\\A.ZIP\r\n"
            "C:\\FILES\\PUB\\C.ZIP\r\nC:\\FILES\\PUB\\A.ZIP\r\n");
  EXPECT_FALSE(Exists("C:\\ZOV\\zovix.rq")) << "consumed";

  std::string plain = "\x0C" + C(213) + std::string(51, '\xCD') + C(184) + "\r\n" + C(179) +
                      " ZOVIX's TOP-requested files yesterday, 20.05.1995 " + C(179) + "\r\n" +
                      C(195) + std::string(51, '\xC4') + C(180) + "\r\n" + C(179) +
                      std::string(51, ' ') + C(179) + "\r\n" + C(179) +
                      "  # Filename            times requested            " + C(179) + "\r\n" +
                      C(179) + std::string(51, ' ') + C(179) + "\r\n" + FilesRow(1, "A.ZIP", 3) +
                      "\r\n" + FilesRow(2, "B.ZIP", 1) + "\r\n" + FilesRow(3, "C.ZIP", 1) + "\r\n";
  // The table has ten rows however few files were requested; here 4 to 10 hold a rank and nothing
  // else.
  for (int i = 4; i <= 10; ++i) plain += FilesRow(i, "", 0) + "\r\n";
  // The three NUL bytes need the counted constructor, since a literal passed without a length
  // would end at its first NUL.
  plain += C(212) + std::string(51, '\xCD') + C(190) + "\r\n" + std::string(3, '\0') + "\r\n";
  EXPECT_EQ(Read("C:\\ZOV\\zovtop_f.asc"), plain);

  std::vector<std::string> ansiRows = {ansi::FilesRow(1, "A.ZIP", 3), ansi::FilesRow(2, "B.ZIP", 1),
                                       ansi::FilesRow(3, "C.ZIP", 1)};
  for (int i = 4; i <= 10; ++i) ansiRows.push_back(ansi::FilesRow(i, "", 0));
  EXPECT_EQ(
      Read("C:\\ZOV\\zovtop_f.ans"),
      ansi::File(true,
                 ansi::B + C(179) + ansi::Col(33) + ansi::kBanner +
                     " Best requested files yesterday" + ansi::Col(37) + " " + C(179) + ansi::K,
                 ansiRows));
  // With the escapes stripped, the widths seen on the screen can be checked. Row 4 has 64 bytes
  // and the later ones 66, because those carry two more bytes at the right edge, the pair of \xB0
  // that row 8 ends with.
  std::vector<std::string> ans = CrLfLines(StripAnsi(Read("C:\\ZOV\\zovtop_f.ans")));
  ASSERT_EQ(ans.size(), 20u);
  EXPECT_EQ(ans[4].size(), 64u);
  for (size_t i = 5; i < ans.size(); ++i) EXPECT_EQ(ans[i].size(), 66u) << i << ": " << ans[i];
  EXPECT_EQ(ans[8], C(179) + "      1 " + C(179) + " " + Fit("A.ZIP", 20) + "          3" +
                        std::string(13, ' ') + " " + std::string(7, ' ') + C(179) +
                        std::string(2, '\xB0'));

  // The count file keeps its 66-byte records: path and count.
  std::string counts = Read("C:\\WORK\\TMP\\reqftmp1.zov");
  // YF alone leaves the count file behind for DL, so it can be read here. Three different paths
  // give 3 * 66 = 198 bytes.
  ASSERT_EQ(counts.size(), 3u * 66);
  EXPECT_EQ(counts.substr(0, 64), Fit("C:\\FILES\\PUB\\A.ZIP", 64));
  // The count follows the 64-byte path, low byte first: 3 is 03 00. The length 2 is needed because
  // the second byte is NUL.
  EXPECT_EQ(counts.substr(64, 2), std::string("\x03\x00", 2));
  // The third record starts at 2 * 66 = 132, so its count lies at 196 and 197; it is C.ZIP's 1.
  EXPECT_EQ(counts.substr(132 + 64, 2), std::string("\x01\x00", 2));
}

// An archive that a DOS tool left with its end-of-file byte: the new lines
// take that byte's place, so every reader sees them.
TEST_F(ZovstatFiles, TheArchivesEndOfFileByteGivesWayToTheNewLines) {
  z.Write("C:\\ZOV\\zovixreq.all", "C:\\OLD.ZIP\r\n\x1A");
  Rq("2:1/1 C:\\FILES\\PUB\\A.ZIP\r\n");
  ASSERT_EQ(Stat({"YF"}, "1995-05-21 00:05:00").exitCode, 0);
  EXPECT_EQ(Read("C:\\ZOV\\zovixreq.all"), "C:\\OLD.ZIP\r\nC:\\FILES\\PUB\\A.ZIP\r\n");
}

TEST_F(ZovstatFiles, ElevenFilesListTheTopTen) {
  std::string rq;
  // Counts 11 down to 1 in a shuffled order of first appearance.
  const int order[] = {4, 9, 1, 11, 6, 2, 8, 10, 3, 7, 5};
  // FILEn is requested n times, 66 lines in all. Counts of 10 and 11 would also show up a ranking
  // by text, which puts 9 before them.
  for (int n : order)
    for (int i = 0; i < n; ++i) rq += "2:1/1 C:\\F\\FILE" + std::to_string(n) + ".ZIP\r\n";
  Rq(rq);
  ASSERT_EQ(Stat({"YF"}, "1995-05-21 00:05:00").exitCode, 0);
  std::string asc = Read("C:\\ZOV\\zovtop_f.asc");
  // Rank r must hold the file with 12 - r requests: FILE11 with 11 at rank 1, FILE2 with 2 at rank
  // 10. FILE1 would be eleventh and is left out.
  for (int rank = 1; rank <= 10; ++rank)
    EXPECT_NE(asc.find(FilesRow(rank, "FILE" + std::to_string(12 - rank) + ".ZIP", 12 - rank)),
              std::string::npos)
        << rank;
  EXPECT_EQ(asc.find("FILE1.ZIP "), std::string::npos);
}

// A log without a single request is no error: it is consumed like any other, but no bulletin is
// made, and DL in the same run has nothing to raise.
TEST_F(ZovstatFiles, EmptyLogWritesNoBulletin) {
  Rq("\r\n   \r\n");
  ASSERT_EQ(Stat({"YF", "DL"}, "1995-05-21 00:05:00").exitCode, 0);
  EXPECT_FALSE(Exists("C:\\ZOV\\zovtop_f.asc"));
  EXPECT_FALSE(Exists("C:\\ZOV\\zovix.rq"));
  EXPECT_EQ(Read("C:\\ZOV\\zovixreq.all"), "");
}

// Here the log comes from calls instead of Rq, so the lines that a call leaves and the lines that
// YF reads have to agree.
TEST_F(ZovstatFiles, RealCallsRaiseTheCountersOfTheirEntries) {
  z.AddFile(area, "BIG.ZIP", std::string(20480, 'b'), "BIG.ZIP Big file");
  z.AddFile(area, "SMALL.ZIP", std::string(5120, 's'), "SMALL.ZIP      [9] Small file");
  Call(kJohn, "BIG.ZIP\r\nSMALL.ZIP\r\n", "1995-05-20 10:00:00");
  Call(kJane, "SMALL.ZIP\r\n", "1995-05-20 11:00:00");
  ASSERT_EQ(Stat({"YF", "DL"}, "1995-05-21 00:05:00").exitCode, 0);
  // BIG.ZIP had no counter and gets [1] before its description. SMALL.ZIP was fetched in both
  // calls, so 9 + 2 gives 11. The spacing before each counter stays as the entry had it.
  EXPECT_EQ(Bbs("PUB"), "BIG.ZIP [1] Big file\r\nSMALL.ZIP      [11] Small file\r\n");
  std::string asc = Read("C:\\ZOV\\zovtop_f.asc");
  EXPECT_NE(asc.find(FilesRow(1, "SMALL.ZIP", 2)), std::string::npos);
  EXPECT_NE(asc.find(FilesRow(2, "BIG.ZIP", 1)), std::string::npos);
  EXPECT_FALSE(Exists("C:\\WORK\\TMP\\reqftmp1.zov")) << "DL removes the count file";
}

TEST_F(ZovstatFiles, DownloadCountersInEveryKindOfFilesBbs) {
  for (const char* d : {"PUB", "PUB/SUB", "RO", "NOBBS", "BIG"})
    testsupport::WriteFileText(Host("C:\\FILES\\" + std::string(d) + "\\.keep"), "");
  testsupport::WriteFileText(Host("C:\\CD\\PUB\\.keep"), "");
  // Each line is a trap of its own: BA.ZIP ends in the name A.ZIP, [ 5] is a padded counter, the
  // continuation line has a bracketed number that belongs to no file, B.ZIP has no description,
  // [DOS] is text and not a counter, and the last line has no line end.
  WriteBbs("PUB",
           "BA.ZIP         [3] longer name\r\n"
           "C.ZIP          C file\r\n"
           "A.ZIP          [ 5] A file\r\n"
           " continuation [1]\r\n"
           "B.ZIP\r\n"
           "D.ZIP          [DOS] tool\r\n"
           "X.ZIP          the parent's X");
  ::chmod(Host("C:\\FILES\\PUB\\FILES.BBS").c_str(), 0640);
  WriteBbs("PUB\\SUB", "Y.ZIP Y file\r\n");
  WriteBbs("RO", "R.ZIP          read only\r\n");
  ::chmod(Host("C:\\FILES\\RO\\FILES.BBS").c_str(), 0444);
  testsupport::WriteFileText(Host("C:\\CD\\PUB\\FILES.BBS"), "E.ZIP          on the disc\r\n");
  // A list of more than 40,000 bytes with a counted entry at each end, the last without a line
  // end, so a reader that stops early or loses the tail fails.
  std::string big = "FIRST.ZIP      first\r\n";
  while (big.size() < 40000) big += "FILLER" + std::to_string(big.size()) + ".ZIP  filler line\r\n";
  big += "LAST.ZIP       last";
  WriteBbs("BIG", big);

  std::string rq;
  auto add = [&](const std::string& path, int n) {
    for (int i = 0; i < n; ++i) rq += "2:1/1 " + path + "\r\n";
  };
  add("C:\\FILES\\PUB\\A.ZIP", 2);
  add("C:\\FILES\\PUB\\B.ZIP", 1);
  add("C:\\FILES\\PUB\\C.ZIP", 3);
  add("C:\\FILES\\PUB\\D.ZIP", 1);
  // SUB's own list has no X.ZIP, while its parent's list has one. These four requests must not
  // raise the parent's entry.
  add("C:\\FILES\\PUB\\SUB\\X.ZIP", 4);
  add("C:\\FILES\\PUB\\SUB\\Y.ZIP", 1);
  add("C:\\FILES\\RO\\R.ZIP", 1);
  add("C:\\FILES\\NOBBS\\N.ZIP", 1);
  add("E:\\PUB\\E.ZIP", 1);
  add("C:\\FILES\\BIG\\LAST.ZIP", 2);
  add("C:\\FILES\\BIG\\FIRST.ZIP", 1);
  Rq(rq);
  // E: is set up as a CD drive and mapped to the CD directory under the root, so E:\PUB is the
  // C:\CD\PUB written above. Its list must stay unchanged.
  z.Setup().CdDrive(0, "E:");
  auto r = Stat({"YF", "DL"}, "1995-05-21 00:05:00",
                {{"ZOVDRIVES", "C:=" + z.Root() + ";E:=" + z.Root() + "/CD,cdrom"}});
  ASSERT_EQ(r.exitCode, 75) << "the read-only list is told of: " << r.err;
  // A.ZIP goes from 5 to 7 and loses the padding blank. D.ZIP gets a new counter in front of
  // [DOS]. B.ZIP's counter stands one column further left than those of entries with a
  // description.
  EXPECT_EQ(Bbs("PUB"),
            "BA.ZIP         [3] longer name\r\n"
            "C.ZIP          [3] C file\r\n"
            "A.ZIP          [7] A file\r\n"
            " continuation [1]\r\n"
            "B.ZIP         [1]\r\n"
            "D.ZIP          [1] [DOS] tool\r\n"
            "X.ZIP          the parent's X");
  struct stat st {};
  ::stat(Host("C:\\FILES\\PUB\\FILES.BBS").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the permissions stay";
  EXPECT_EQ(Bbs("PUB\\SUB"), "Y.ZIP [1] Y file\r\n");
  EXPECT_EQ(Bbs("RO"), "R.ZIP          read only\r\n");
  EXPECT_EQ(testsupport::ReadFileText(Host("C:\\CD\\PUB\\FILES.BBS")),
            "E.ZIP          on the disc\r\n");
  std::string newBig = Bbs("BIG");
  EXPECT_EQ(newBig.substr(0, 26), "FIRST.ZIP      [1] first\r\n");
  EXPECT_EQ(newBig.substr(newBig.size() - 23), "LAST.ZIP       [2] last");
  // Two new counters of four bytes each, "[1] " and "[2] ", account for the 8; the filler lines in
  // between must not gain or lose a byte.
  EXPECT_EQ(newBig.size(), big.size() + 8);
  EXPECT_TRUE(testsupport::NamesEndingIn(Host("C:\\FILES\\PUB"), ".$$$").empty());
}

// A FILES.BBS that can be read but not replaced stays as it is, is named in
// the log and on standard error, and the other lists are still updated; the
// run ends with the error.  The counts stay in zovixreq.all.
TEST_F(ZovstatFiles, AListThatCannotBeReplacedIsToldOfAndTheOthersAreUpdated) {
  WriteBbs("LOCKED", "L.ZIP          l\r\n");
  // A work file of the list that cannot be deleted: the new list has no place.
  z.Write("C:\\FILES\\LOCKED\\FILES.$$$", "");
  ::chmod(Host("C:\\FILES\\LOCKED\\FILES.$$$").c_str(), 0444);
  WriteBbs("PUB", "P.ZIP          p\r\n");
  WriteBbs("RO", "R.ZIP          r\r\n");
  ::chmod(Host("C:\\FILES\\RO\\FILES.BBS").c_str(), 0444);
  // In path order PUB lies between the two lists that fail, so its update shows that the run goes
  // on after the first failure.
  Rq("2:1/1 C:\\FILES\\LOCKED\\L.ZIP\r\n2:1/1 C:\\FILES\\PUB\\P.ZIP\r\n"
     "2:1/1 C:\\FILES\\RO\\R.ZIP\r\n");
  auto r = Stat({"YF", "DL"}, "1995-05-21 00:05:00");
  EXPECT_EQ(r.exitCode, 75);
  EXPECT_EQ(Bbs("LOCKED"), "L.ZIP          l\r\n");
  EXPECT_EQ(Bbs("RO"), "R.ZIP          r\r\n");
  EXPECT_EQ(Bbs("PUB"), "P.ZIP          [1] p\r\n");
  std::string log = Read("C:\\ZOV\\ZOVIX.LOG");
  for (const char* dir : {"LOCKED", "RO"}) {
    std::string list = std::string("C:\\FILES\\") + dir + "\\FILES.BBS";
    EXPECT_NE(log.find("? 00:05:00  file-access-error (" + list + ")\r\n"), std::string::npos)
        << log;
    EXPECT_NE(r.err.find("zovstat: the download counters in " + list +
                         " are left as they were: error 75 (file-access-error)"),
              std::string::npos)
        << r.err;
  }
  // The log is consumed in spite of the error, so PUB's counter is not raised a second time from
  // the same lines.
  EXPECT_EQ(Read("C:\\ZOV\\zovixreq.all"),
            "C:\\FILES\\LOCKED\\L.ZIP\r\nC:\\FILES\\PUB\\P.ZIP\r\nC:\\FILES\\RO\\R.ZIP\r\n");
  EXPECT_FALSE(Exists("C:\\ZOV\\zovix.rq"));
}

// The screen of YF and DL as the run leaves it: the copy phase showed every
// line's number, the count pass each path's count, DL the number of the
// count record it looked at last beside the directory's number.
TEST_F(ZovstatFiles, ProgressOfTheCountAndTheDownloadCounters) {
  // Cuts the dump into the 25 screen rows without their newlines. The first 24 must end in one;
  // the last may lack it.
  auto rows = [&](const std::string& dump) {
    std::vector<std::string> out;
    for (size_t pos = 0, i = 0; i < 25; ++i) {
      size_t end = dump.find('\n', pos);
      out.push_back(dump.substr(pos, end - pos));
      pos = end + 1;
    }
    return out;
  };
  // 1 + 3 + 12 = 16 lines, which is the line number expected on row 15. C.ZIP is counted last, so
  // its 12 is what stays on row 13.
  std::string rq = "2:1/1 C:\\FILES\\PUB\\B.ZIP\r\n";
  for (int i = 0; i < 3; ++i) rq += "2:1/1 C:\\FILES\\PUB\\A.ZIP\r\n";
  for (int i = 0; i < 12; ++i) rq += "2:1/1 C:\\FILES\\NEW\\C.ZIP\r\n";
  Rq(rq);
  std::string dump = Host("C:\\WORK\\screen.dump");
  ASSERT_EQ(Stat({"YF"}, "1995-05-21 00:05:00", {{"ZOVSCREENDUMP", dump}}).exitCode, 0);
  std::vector<std::string> screen = rows(testsupport::ReadFileText(dump));
  EXPECT_EQ(screen[15].substr(15, 5), "   16") << "the number of the last line";
  EXPECT_EQ(screen[13].substr(15, 47), std::string(45, ' ') + "12")
      << "the count of the last path counted, beyond what the end blanks";

  WriteBbs("PUB", "A.ZIP          a\r\nB.ZIP          b\r\n");
  WriteBbs("NEW", "C.ZIP          c\r\n");
  // The first run consumed the log, so the same lines are written again for DL's turn.
  Rq(rq);
  ASSERT_EQ(Stat({"YF", "DL"}, "1995-05-21 00:05:00", {{"ZOVSCREENDUMP", dump}}).exitCode, 0);
  screen = rows(testsupport::ReadFileText(dump));
  // Directories in path order: NEW (its C.ZIP is count record 1), then PUB
  // (A.ZIP 2, B.ZIP 3).
  EXPECT_EQ(screen[11].substr(15, 45), "updating download-counters" + std::string(4, ' ') +
                                           "    3" + std::string(5, ' ') + "    2");
}

TEST_F(ZovstatFiles, UnchangedFilesBbsIsNotRewritten) {
  testsupport::WriteFileText(Host("C:\\FILES\\PUB\\.keep"), "");
  WriteBbs("PUB", "OTHER.ZIP  other\r\n");
  // The old time must be set after the list is written. A rewrite, even with the same text, would
  // replace it with the present time.
  testsupport::SetMtime(Host("C:\\FILES\\PUB\\FILES.BBS"), 799000000);
  Rq("2:1/1 C:\\FILES\\PUB\\A.ZIP\r\n");
  ASSERT_EQ(Stat({"YF", "DL"}, "1995-05-21 00:05:00").exitCode, 0);
  EXPECT_EQ(testsupport::GetMtime(Host("C:\\FILES\\PUB\\FILES.BBS")), 799000000);
}

// DL works from the count file that YF makes. Without one it ends with 0, raises nothing and
// leaves the log for a later YF.
TEST_F(ZovstatFiles, DlWithoutYfChangesNothing) {
  testsupport::WriteFileText(Host("C:\\FILES\\PUB\\.keep"), "");
  WriteBbs("PUB", "A.ZIP  a\r\n");
  Rq("2:1/1 C:\\FILES\\PUB\\A.ZIP\r\n");
  ASSERT_EQ(Stat({"DL"}, "1995-05-21 00:05:00").exitCode, 0);
  EXPECT_EQ(Bbs("PUB"), "A.ZIP  a\r\n");
  EXPECT_TRUE(Exists("C:\\ZOV\\zovix.rq"));
}

}  // namespace
}  // namespace zovstate2e
