// zovindex end to end with simulated CD-ROM drives: a disc imported under
// /CDIMPORT and mounted on later runs (in another drive too), the /MORE
// dialogue with scripted keys, and the offline switches with an empty queue
// or without the offline mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "formats/index_records.h"
#include "formats/volume_line.h"
#include "support/files.h"
#include "support/hexdiff.h"
#include "support/zovindex_install.h"

namespace {

using formats::DirectoryRecord;
using testsupport::FileEntry;

// Runs zovindex against host directories that stand in for CD-ROM discs and compares the lists,
// the index and the log it writes with expected bytes. The tests build a disc with MakeDisc, map a
// drive letter to it with AddCdDrive, name the drives in the setup with WriteTaskSetup and then
// call Run. State passes from run to run through the files of inst_, so a disc registered by one
// run is known to the next. A disc is changed by renaming host directories or by a disc entry in
// the key script.
constexpr int64_t kDiscTime = 825681600;  // 1996-03-01 12:00:00

// Cuts the list into fixed records of 52 bytes, 50 of content and a CR LF, so a file of 104 bytes
// gives two lines. The loop bound keeps substr inside the text; a partial record at the end is not
// returned but makes the last check fail.
std::vector<std::string> VolumeLines(const std::string& path) {
  std::string text = testsupport::ReadFileText(path);
  std::vector<std::string> lines;
  for (size_t i = 0; i + 52 <= text.size(); i += 52) {
    EXPECT_EQ(text.substr(i + 50, 2), "\r\n");
    lines.push_back(text.substr(i, 50));
  }
  EXPECT_EQ(text.size() % 52, 0u);
  return lines;
}

class CdromE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // HD.ZIP is the one file on the hard disk. Its directory takes number 1 in DIRS.ZOV, which is
    // why the directories of a disc start at 2 in the expected indexes.
    inst_.MakeDir("c/AREA");
    testsupport::WriteFileText(inst_.C("AREA/HD.ZIP"), "hd");
    testsupport::WriteFileText(inst_.C("ZOV/INBOUND.LST"), "C:\\AREA\r\n");
  }
  // A disc below <tmp>/<root> with fixed dates, so its listing is the same
  // in every run.
  void MakeDisc(const std::string& root, const std::string& tag) {
    std::string base = inst_.Host(root);
    auto put = [&](const std::string& rel, const std::string& text) {
      testsupport::WriteFileText(base + "/" + rel, text);
    };
    put("README.TXT", "disc " + tag);
    put(tag + ".TXT", "the root of disc " + tag);  // tells the discs apart
    put("PUB/" + tag + "1.ZIP", "one");
    put("PUB/FILES.BBS", "list");
    put("PUB/DEEP/" + tag + "2.ZIP", "two");
    put("DOCS/" + tag + "3.DOC", "three");
    // This name is the same on both discs, as are README.TXT and FILES.BBS, so two discs have to
    // be told apart by something other than these.
    put("DOCS/A.ZIP", "common");
    // The times are set after the whole tree is written, because creating an entry in a directory
    // changes the modification time of that directory. The empty name in the loop below stands for
    // the root of the disc.
    testsupport::SetMtime(base + "/" + tag + ".TXT", kDiscTime);
    for (const char* rel :
         {"", "/README.TXT", "/PUB", "/PUB/FILES.BBS", "/PUB/DEEP", "/DOCS", "/DOCS/A.ZIP"})
      testsupport::SetMtime(base + rel, kDiscTime);
    for (const std::string& rel :
         {"/PUB/" + tag + "1.ZIP", "/PUB/DEEP/" + tag + "2.ZIP", "/DOCS/" + tag + "3.DOC"})
      testsupport::SetMtime(base + rel, kDiscTime);
  }
  void WriteTaskSetup(std::initializer_list<std::pair<int, const char*>> drives,
                      int16_t offline = 0) {
    // The setup names its list by the DOS path, while SetUp wrote the same file through its host
    // path. Drive slots count from 0.
    auto setup = inst_.DefaultSetup().InboundList("C:\\ZOV\\INBOUND.LST").OfflineMode(offline);
    for (auto [slot, drive] : drives) setup.CdDrive(slot, drive);
    inst_.WriteSetup({setup});
  }
  std::vector<uint8_t> Bytes(const std::string& rel) {
    return testsupport::ReadFileBytes(inst_.C(rel));
  }

  // googletest makes a new fixture object for each test, so no volume registered in one test is
  // seen by another, while the runs inside a test share this installation.
  testsupport::ZovindexInstall inst_{ZOVINDEX_EXE};
};

// A registered volume is followed by what the disc is, not by the drive it was imported in. The
// three runs build on each other: import in E:, find the disc again in F:, then leave it out once
// it is in no drive.
TEST_F(CdromE2e, ImportedDiscJoinsTheIndexWhereverItIsMounted) {
  MakeDisc("disc1", "Q");
  inst_.AddCdDrive('E', "disc1");
  inst_.AddCdDrive('F', "nodisc");  // mapped, nothing in it: not ready
  WriteTaskSetup({{0, "E:"}, {1, "F:"}});

  // Run 1: the unknown disc is imported.
  testsupport::RunResult r = inst_.Run({"/cdimport"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> volumes = VolumeLines(inst_.C("ZOV/VOLUMES.ZOV"));
  ASSERT_EQ(volumes.size(), 1u);
  // From column 34 on a line holds a space, the two-digit volume number, another space and a name
  // of 12 characters. The name is blank here because this import asked for none.
  EXPECT_EQ(volumes[0].substr(34), " 01             ");
  // The root of the disc is not among the directories, so README.TXT and Q.TXT are missing from
  // the file list too, and so is FILES.BBS.
  EXPECT_TRUE(testsupport::SameBytes(
      testsupport::DirListBytesFor({"E:\\DOCS\\", "E:\\PUB\\", "E:\\PUB\\DEEP\\"}),
      Bytes("ZOV/CD_DIR1.ZOV")));
  EXPECT_TRUE(testsupport::SameBytes(
      testsupport::FileListBytes({{"Q3.DOC", 1}, {"A.ZIP", 1}, {"Q1.ZIP", 2}, {"Q2.ZIP", 3}}),
      Bytes("ZOV/CD_VOL1.ZOV")));
  // DIRS.ZOV: the hard-disk directory, then the volume's block.
  std::vector<DirectoryRecord> dirs = testsupport::ReadDirList(inst_.C("ZOV/DIRS.ZOV"));
  ASSERT_EQ(dirs.size(), 4u);
  EXPECT_EQ(dirs[0].Path(), "C:\\AREA");
  EXPECT_EQ(dirs[1].Path(), "E:\\DOCS\\");
  EXPECT_EQ(dirs[1].sequenceNumber, 2);
  EXPECT_EQ(dirs[3].Path(), "E:\\PUB\\DEEP\\");
  EXPECT_EQ(dirs[3].sequenceNumber, 4);
  // The volume counts its directories from 1, the index goes on after the hard disk. Q1.ZIP has
  // directory 2 in CD_VOL1.ZOV and, with one hard-disk directory before it, directory 3 here.
  std::vector<uint8_t> filesRun1 = Bytes("ZOV/FILES.ZOV");
  EXPECT_TRUE(testsupport::SameBytes(
      testsupport::FileListBytes(
          {{"HD.ZIP", 1}, {"Q3.DOC", 2}, {"A.ZIP", 2}, {"Q1.ZIP", 3}, {"Q2.ZIP", 4}}),
      filesRun1));
  std::vector<std::string> log = inst_.RunLogLines();
  // The opening lines fix the order: both drives are looked at before the import starts, and the
  // empty drive F: is reported without ending the run.
  std::vector<std::string> head(log.begin(), log.begin() + 7);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "----------  Friday, 1st March 1996 ZOV_Index v1.18 working",
                      "- 10:00:00  checking CD-ROM E:",
                      "- 10:00:00  checking CD-ROM F:",
                      "? 10:00:00  disk not ready",
                      "- 10:00:00  working on CD-ROM E:",
                      "+ 10:00:00  Sorting all",
                      "+ 10:00:00  checking existance of C:\\ZOV\\CD_VOL1.ZOV",
                  }));

  // Run 2: the disc has moved to F:; E: holds another (unknown) disc.
  std::rename(inst_.Host("disc1").c_str(), inst_.Host("nodisc").c_str());
  // The rename has to come first. It puts the old disc behind F: and frees the directory behind
  // E:; otherwise the files of R would land in the tree of disc Q.
  MakeDisc("disc1", "R");
  r = inst_.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(VolumeLines(inst_.C("ZOV/VOLUMES.ZOV")).size(), 1u);  // nothing imported
  dirs = testsupport::ReadDirList(inst_.C("ZOV/DIRS.ZOV"));
  ASSERT_EQ(dirs.size(), 4u);
  EXPECT_EQ(dirs[1].Path(), "F:\\DOCS\\");  // served from the drive it is in now
  EXPECT_EQ(dirs[3].Path(), "F:\\PUB\\DEEP\\");
  // The index refers to directories by number, so a change of drive letter shows in DIRS.ZOV and
  // leaves these bytes as they were.
  EXPECT_TRUE(testsupport::SameBytes(filesRun1, Bytes("ZOV/FILES.ZOV")));
  // The volume's own list keeps the drive of the import.
  EXPECT_EQ(testsupport::ReadDirList(inst_.C("ZOV/CD_DIR1.ZOV"))[0].Path(), "E:\\DOCS\\");

  // Run 3: no registered disc in a drive: the hard disk alone.
  std::rename(inst_.Host("nodisc").c_str(), inst_.Host("away").c_str());
  r = inst_.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(testsupport::ReadDirList(inst_.C("ZOV/DIRS.ZOV")).size(), 1u);
  EXPECT_TRUE(
      testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}}), Bytes("ZOV/FILES.ZOV")));
}

TEST_F(CdromE2e, MoreDialogueImportsOneDiscAfterAnother) {
  MakeDisc("disc1", "Q");
  MakeDisc("disc2", "S");
  inst_.AddCdDrive('E', "disc1");
  WriteTaskSetup({{0, "E:"}});
  // A round is a yes, a further key, the name and a closing Enter. In round 2 the disc entry
  // stands before that Enter, so disc2 is in the drive when the round goes on. Both y and Y are
  // tried as the yes.
  std::string keys =
      "y"
      "x"
      "firstdisc{Enter}"
      "{Enter}"  // round 1
      "Y"
      "x"
      "second-disc-long{Enter}"
      "{disc E: " +
      inst_.Host("disc2") +
      "}{Enter}"  // round 2
      "n";
  testsupport::RunResult r = inst_.Run({"/CDIMPORT", "/MORE"}, {{"ZOVKEYS", keys}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> volumes = VolumeLines(inst_.C("ZOV/VOLUMES.ZOV"));
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].substr(34), " 01 firstdisc   ");
  EXPECT_EQ(volumes[1].substr(34), " 02 second-disc-");  // cut to 12
  // The first 34 characters must differ between the two discs although their layout, dates and
  // several file names agree.
  EXPECT_NE(volumes[0].substr(0, 34), volumes[1].substr(0, 34));
  // The disc in the drive at the end is the second one.
  EXPECT_TRUE(testsupport::SameBytes(
      testsupport::FileListBytes(
          {{"HD.ZIP", 1}, {"S3.DOC", 2}, {"A.ZIP", 2}, {"S1.ZIP", 3}, {"S2.ZIP", 4}}),
      Bytes("ZOV/FILES.ZOV")));
  std::vector<std::string> log = inst_.RunLogLines();
  int checks = 0, imports = 0;
  for (const std::string& line : log) {
    // Each comparison adds 0 or 1. Two checks and two imports mean one of each per round, with no
    // extra look at the drive after the final no.
    checks += line == "- 10:00:00  checking CD-ROM E:";
    imports += line == "- 10:00:00  working on CD-ROM E:";
  }
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(imports, 2);
}

TEST_F(CdromE2e, MoreAnsweredNoKeepsTheRegisteredDiscInTheIndex) {
  MakeDisc("disc1", "Q");
  inst_.AddCdDrive('E', "disc1");
  WriteTaskSetup({{0, "E:"}});
  ASSERT_EQ(inst_.Run({"/CDIMPORT"}).exitCode, 0);
  std::vector<uint8_t> files = Bytes("ZOV/FILES.ZOV");
  // No answer within 15 seconds counts as no.
  testsupport::RunResult r = inst_.Run({"/MORE"}, {{"ZOVKEYS", "{idle 20}"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(testsupport::SameBytes(files, Bytes("ZOV/FILES.ZOV")));
  EXPECT_EQ(VolumeLines(inst_.C("ZOV/VOLUMES.ZOV")).size(), 1u);
}

TEST_F(CdromE2e, MoreWithoutImportIdentifiesTheNextDiscWithoutRegisteringIt) {
  MakeDisc("disc1", "Q");
  MakeDisc("disc2", "S");
  inst_.AddCdDrive('E', "disc1");
  WriteTaskSetup({{0, "E:"}});
  // The script goes through one round with an empty name and swaps in disc2. Without /CDIMPORT
  // this must leave no VOLUMES.ZOV and no file of either disc in the index.
  std::string keys = "yx{Enter}{disc E: " + inst_.Host("disc2") + "}{Enter}";
  testsupport::RunResult r = inst_.Run({"/MORE"}, {{"ZOVKEYS", keys}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/VOLUMES.ZOV")));
  EXPECT_TRUE(
      testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}}), Bytes("ZOV/FILES.ZOV")));
}

TEST_F(CdromE2e, OfflineOnlyEndsAfterTheVolumePhase) {
  MakeDisc("disc1", "Q");
  inst_.AddCdDrive('E', "disc1");
  WriteTaskSetup({{0, "E:"}}, /*offline=*/1);
  // The two texts are markers: an index build would overwrite them, so finding them unchanged
  // shows that the run ended before that phase.
  testsupport::WriteFileText(inst_.C("ZOV/FILES.ZOV"), "previous files");
  testsupport::WriteFileText(inst_.C("ZOV/DIRS.ZOV"), "previous dirs");
  testsupport::RunResult r = inst_.Run({"/OFFLINEONLY"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(VolumeLines(inst_.C("ZOV/VOLUMES.ZOV")).size(), 1u);  // /OFFLINEONLY imports
  EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/FILES.ZOV")), "previous files");
  EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/DIRS.ZOV")), "previous dirs");
  // With an empty queue no message is written, and the run leaves no semaphore behind.
  EXPECT_EQ(testsupport::ListDir(inst_.C("SEMA")), std::vector<std::string>{});
}

TEST_F(CdromE2e, OfflineWithoutOfflineModeIsReportedAndTheIndexIsBuilt) {
  MakeDisc("disc1", "Q");
  inst_.AddCdDrive('E', "disc1");
  WriteTaskSetup({{0, "E:"}}, /*offline=*/0);
  testsupport::RunResult r = inst_.Run({"-offline"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> log = inst_.RunLogLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1], "? 10:00:00  you didn't activate offline-request-support in ZOVSETUP");
  EXPECT_EQ(log[2], "- 10:00:00  checking CD-ROM E:");
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/VOLUMES.ZOV")));  // no import
  EXPECT_TRUE(
      testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}}), Bytes("ZOV/FILES.ZOV")));

  // /OFFLINEONLY without the mode: the line, no import, and the run still
  // ends without an index.
  testsupport::WriteFileText(inst_.C("ZOV/FILES.ZOV"), "kept");
  r = inst_.Run({"/OFFLINEONLY"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/FILES.ZOV")), "kept");
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/VOLUMES.ZOV")));
}

// A host path after /BASEDIR= is a directory, not a row of switches: its
// /home neither shows the help text nor does its /offline serve requests.
TEST_F(CdromE2e, AHostPathAfterBaseDirHoldsNoSwitches) {
  MakeDisc("disc1", "Q");
  testsupport::WriteFileText(inst_.Host("disc1/home/offline/H1.ZIP"), "h");
  inst_.AddCdDrive('E', "disc1");
  WriteTaskSetup({{0, "E:"}}, /*offline=*/1);
  testsupport::RunResult r = inst_.Run({"/CDIMPORT", "/BASEDIR=" + inst_.Host("disc1/home")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("possible switches"), std::string::npos);
  EXPECT_TRUE(testsupport::SameBytes(testsupport::DirListBytesFor({"E:\\HOME\\OFFLINE\\"}),
                                     Bytes("ZOV/CD_DIR1.ZOV")));
  EXPECT_TRUE(testsupport::SameBytes(testsupport::FileListBytes({{"H1.ZIP", 1}}),
                                     Bytes("ZOV/CD_VOL1.ZOV")));
  EXPECT_EQ(inst_.Log().find("servicing offline-requests"), std::string::npos);
}

// Too little room on the work drive and "No" to sorting on disk: the disc's
// file list cannot be sorted.  The disc is not registered (no line, no
// lists), the run says so, builds the index without it and ends through its
// way out; the next run imports it.
TEST_F(CdromE2e, ADiscWhoseFilesCannotBeSortedIsNotRegistered) {
  MakeDisc("disc1", "Q");
  inst_.AddCdDrive('E', "disc1");
  WriteTaskSetup({{0, "E:"}});
  const std::string cramped = "C:=" + inst_.C("") + ",free=20;E:=" + inst_.Host("disc1") + ",cdrom";
  testsupport::RunResult r = inst_.Run({"/CDIMPORT"}, {{"ZOVDRIVES", cramped}, {"ZOVKEYS", "N"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "zovindex: CD-ROM E: not imported: C:\\TMP\\$$files.001 could not be sorted\n");
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/VOLUMES.ZOV")));
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/CD_DIR1.ZOV")));
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/CD_VOL1.ZOV")));
  std::vector<std::string> log = inst_.RunLogLines();
  auto has = [&](const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  };
  EXPECT_TRUE(
      has("? 10:00:00  C:\\TMP\\$$files.001 could not be sorted, C:\\ZOV\\CD_VOL1.ZOV "
          "not rebuilt !"));
  EXPECT_TRUE(has("? 10:00:00  CD-ROM E: not imported !"));
  // The index is built from the hard disk; the way out is taken.
  EXPECT_TRUE(
      testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}}), Bytes("ZOV/FILES.ZOV")));
  EXPECT_EQ(testsupport::ListDir(inst_.C("SEMA")), std::vector<std::string>{});
  EXPECT_EQ(testsupport::ListDir(inst_.C("TMP")), std::vector<std::string>{});

  // With room again the disc is imported as volume 1.
  r = inst_.Run({"/CDIMPORT"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(VolumeLines(inst_.C("ZOV/VOLUMES.ZOV")).size(), 1u);
  EXPECT_TRUE(testsupport::SameBytes(
      testsupport::FileListBytes({{"Q3.DOC", 1}, {"A.ZIP", 1}, {"Q1.ZIP", 2}, {"Q2.ZIP", 3}}),
      Bytes("ZOV/CD_VOL1.ZOV")));
}

// VOLUMES.ZOV cannot take the disc's line: its lists are removed again, the
// run builds the index without it and ends with the error's number.
TEST_F(CdromE2e, ADiscThatCannotBeRegisteredLeavesNoListsAndGivesTheExitCode) {
  MakeDisc("disc1", "Q");
  inst_.AddCdDrive('E', "disc1");
  WriteTaskSetup({{0, "E:"}});
  testsupport::WriteFileText(inst_.C("ZOV/VOLUMES.ZOV"), "");
  ::chmod(inst_.C("ZOV/VOLUMES.ZOV").c_str(), 0444);
  testsupport::RunResult r = inst_.Run({"/CDIMPORT"});
  ::chmod(inst_.C("ZOV/VOLUMES.ZOV").c_str(), 0644);
  EXPECT_EQ(r.exitCode, 75);
  EXPECT_EQ(r.err,
            "zovindex: CD-ROM E: not imported: error 75 (file-access-error) on "
            "C:\\ZOV\\VOLUMES.ZOV\n");
  EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/VOLUMES.ZOV")), "");
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/CD_DIR1.ZOV")));
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/CD_VOL1.ZOV")));
  EXPECT_TRUE(
      testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}}), Bytes("ZOV/FILES.ZOV")));
  EXPECT_EQ(testsupport::ListDir(inst_.C("SEMA")), std::vector<std::string>{});
}

// The offline service finds no VOLUMES.ZOV for the disc in the drive (no
// disc was imported: /MORE answered no): the error line names the file, the
// service goes on without the drive, and the run ends with the number.
TEST_F(CdromE2e, TheServiceWithoutVolumesZovLogsTheMissingFile) {
  MakeDisc("disc1", "Q");
  inst_.AddCdDrive('E', "disc1");
  inst_.MakeDir("c/HOLD");
  auto setup = inst_.DefaultSetup().OfflineMode(1).HoldDir("C:\\HOLD").CdDrive(0, "E:");
  inst_.WriteSetup({setup});
  testsupport::RunResult r = inst_.Run({"/OFFLINEONLY", "/MORE"}, {{"ZOVKEYS", "n"}});
  EXPECT_EQ(r.exitCode, 53);
  EXPECT_EQ(r.err, "zovindex: error 53 (does not exist) on C:\\ZOV\\VOLUMES.ZOV\n");
  std::vector<std::string> log = inst_.RunLogLines();
  auto at = std::find(log.begin(), log.end(), "- 10:00:00  servicing offline-requests");
  ASSERT_NE(at, log.end());
  ASSERT_NE(at + 1, log.end());
  EXPECT_EQ(at[1], "? 10:00:00  C:\\ZOV\\VOLUMES.ZOV does not exist");
  EXPECT_EQ(testsupport::ListDir(inst_.C("SEMA")), std::vector<std::string>{});
}

TEST_F(CdromE2e, DamagedVolumeListsAreLeftOutWithALogLine) {
  MakeDisc("disc1", "Q");
  inst_.AddCdDrive('E', "disc1");
  WriteTaskSetup({{0, "E:"}});
  // A proper import comes first, so VOLUMES.ZOV and CD_DIR1.ZOV are valid and the damage is
  // confined to the list written next.
  ASSERT_EQ(inst_.Run({"/CDIMPORT"}).exitCode, 0);
  // A CD_VOL list with records that point past its CD_DIR list and garbage.
  std::vector<uint8_t> vol =
      testsupport::FileListBytes({{"Q1.ZIP", 2}, {"BAD.ZIP", 9}}, true, false);
  std::string junk = "\x01\x02garbage!!\xFF\xFF\x00\x00zz";
  vol.insert(vol.end(), junk.begin(), junk.begin() + 16);
  // Sixteen zero bytes close the list, the same record that makes up the whole of an index without
  // files.
  vol.insert(vol.end(), 16, 0);
  testsupport::WriteFileBytes(inst_.C("ZOV/CD_VOL1.ZOV"), vol);
  testsupport::RunResult r = inst_.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The good record survives its damaged neighbours. Its directory 2 of the volume becomes 3 in
  // the index, while BAD.ZIP names directory 9 of a volume that has three.
  EXPECT_TRUE(testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}, {"Q1.ZIP", 3}}),
                                     Bytes("ZOV/FILES.ZOV")));
  EXPECT_NE(inst_.Log().find("? 10:00:00  C:\\ZOV\\CD_VOL1.ZOV: 2 damaged records left out"),
            std::string::npos);

  // A CD_DIR list that is garbage: the volume contributes nothing.
  testsupport::WriteFileText(inst_.C("ZOV/CD_DIR1.ZOV"), std::string(110, 'x'));
  r = inst_.Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(testsupport::ReadDirList(inst_.C("ZOV/DIRS.ZOV")).size(), 1u);
  EXPECT_TRUE(
      testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}}), Bytes("ZOV/FILES.ZOV")));
  EXPECT_NE(inst_.Log().find("? 10:00:00  C:\\ZOV\\CD_DIR1.ZOV is damaged, volume 1 left out"),
            std::string::npos);
}

}  // namespace
