// The volume key (media id and the checksum of the root listing), the
// lookup in VOLUMES.ZOV and the import of unknown discs.
#include "indexer/volumes.h"

#include <algorithm>

#include "formats/field.h"
#include "formats/index_records.h"
#include "formats/volume_line.h"
#include "indexer_fixture.h"
#include "platform/shell.h"
#include "support/fixtures.h"

namespace indexer {
namespace {

// One fixed time for all files of a disc: the root listing shows dates, and the checksum over it
// must come out the same for two copies.
constexpr int64_t kDiscTime = 825681600;  // 1996-03-01 12:00:00

class VolumesTest : public IndexerTest {
 protected:
  // A disc: files in the root and a small tree.
  void MakeDisc(const std::string& root, const std::string& flavour = "A") {
    // The flavour alters the length of this file, and so the size shown in the root listing. "A"
    // gives 6 bytes and "BB" gives 7.
    Write(root + "/ROOT.TXT", "root " + flavour);
    Write(root + "/PUB/P1.ZIP", "p1");
    Write(root + "/PUB/FILES.BBS", "P1.ZIP the first");
    Write(root + "/PUB/DEEP/D1.ZIP", "d1");
    Write(root + "/DOCS/MANUAL.DOC", "m");
    // The times are set after all files are written, because creating an entry changes the time of
    // the directory that holds it. The empty string is the root itself.
    for (const char* p : {"", "/ROOT.TXT", "/PUB", "/PUB/P1.ZIP", "/PUB/FILES.BBS", "/PUB/DEEP",
                          "/PUB/DEEP/D1.ZIP", "/DOCS", "/DOCS/MANUAL.DOC"})
      testsupport::SetMtime(H(root + p), kDiscTime);
  }
  // Sets only the slots named; the numbers are slot positions and need not follow on from each
  // other.
  void Slots(std::initializer_list<std::pair<int, const char*>> slots) {
    for (auto [k, drive] : slots) run_.slots[k].drive = drive;
  }
  // Builds a line of VOLUMES.ZOV from a slot's key: 29 characters of media id, then the checksum
  // right-aligned in 5, whose leading blanks std::stoi skips. With the line end it makes 52 bytes,
  // the length by which the lines are counted.
  static std::string KeyLine(const std::string& slotKey, int volume, std::string_view name = "") {
    return formats::VolumeLine::Make(slotKey.substr(0, 29), std::stoi(slotKey.substr(29, 5)),
                                     volume, name)
               .Format() +
           "\r\n";
  }
};

TEST_F(VolumesTest, RootListingChecksumReadsTheCapturedListingAndDeletesIt) {
  MakeDisc("e");
  Map("C:=@c;E:=@e,cdrom");
  EXPECT_EQ(RootListingChecksum(run_.work, run_.step.log, "E:"),
            formats::ListingChecksum(platform::RootListing('E')));
  // The listing is captured through a file in the work directory, which must be gone once the
  // checksum is made.
  EXPECT_FALSE(testsupport::FileExists(H("c/TMP/$$$$TEMP.ZOV")));
}

TEST_F(VolumesTest, LongRootListingsAreSummedWhole) {
  for (int i = 0; i < 900; ++i) Write("e/F" + std::to_string(i) + ".TXT", "x");
  Map("C:=@c;E:=@e,cdrom");
  std::string listing = platform::RootListing('E');
  // Makes sure that the listing really is longer than a signed 16-bit length can say; a shorter
  // one would prove nothing here.
  ASSERT_GT(listing.size(), 32767u);
  EXPECT_EQ(RootListingChecksum(run_.work, run_.step.log, "E:"), formats::ListingChecksum(listing));
}

TEST_F(VolumesTest, CopiesOfOneDiscInTwoDrivesGetOneKeyAndOneVolume) {
  MakeDisc("e");
  MakeDisc("f");
  Map("C:=@c;E:=@e,cdrom;F:=@f,cdrom");
  Slots({{0, "E:"}, {3, "F:"}});
  IdentifyDrives(run_.step, run_.work, run_.volumes, run_.slots);
  ASSERT_EQ(run_.slots[0].volumeKey.size(), 50u);
  EXPECT_EQ(run_.slots[0].volumeKey, run_.slots[3].volumeKey);
  EXPECT_EQ(run_.slots[0].volumeKey.substr(34), std::string(16, ' '));

  std::string other = std::string(29, ' ') + "  123" + std::string(16, ' ');
  Write("c/ZOV/VOLUMES.ZOV", KeyLine(other, 1) + KeyLine(run_.slots[0].volumeKey, 2) +
                                 KeyLine(run_.slots[0].volumeKey, 3));
  LookupVolumes(run_.step, run_.paths, run_.volumes, run_.slots);
  EXPECT_EQ(run_.slots[0].volumeNumber, 2);  // the earlier of two equal lines
  EXPECT_EQ(run_.slots[3].volumeNumber, 2);
  // The highest number covers all lines of the file, not just those that matched, since new discs
  // are numbered after it.
  EXPECT_EQ(run_.volumes.highestVolume, 3);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"- 10:00:00  checking CD-ROM E:",
                                                  "- 10:00:00  checking CD-ROM F:"}));
}

TEST_F(VolumesTest, AnotherDiscIsAnotherKey) {
  MakeDisc("e", "A");
  // The longer flavour changes the size of ROOT.TXT in the listing and through it the checksum;
  // the media id is not what tells these discs apart.
  MakeDisc("f", "BB");
  Map("C:=@c;E:=@e,cdrom;F:=@f,cdrom");
  Slots({{0, "E:"}, {1, "F:"}});
  IdentifyDrives(run_.step, run_.work, run_.volumes, run_.slots);
  EXPECT_NE(run_.slots[0].volumeKey, run_.slots[1].volumeKey);
}

TEST_F(VolumesTest, NulBytesOfTheMediaIdMatchBlanks) {
  MakeDisc("e");
  Map("C:=@c;E:=@e,cdrom");
  Slots({{0, "E:"}});
  IdentifyDrives(run_.step, run_.work, run_.volumes, run_.slots);
  std::string key = run_.slots[0].volumeKey;
  // The run's media-id block starts all zero: its label reads as blanks.
  EXPECT_EQ(key.substr(0, 11), std::string(11, ' '));
  // The key goes into a text line and is compared with one, so it must hold blanks where the media
  // id holds NUL bytes.
  EXPECT_EQ(key.find('\0'), std::string::npos);
  Write("c/ZOV/VOLUMES.ZOV", KeyLine(key, 1));
  LookupVolumes(run_.step, run_.paths, run_.volumes, run_.slots);
  EXPECT_EQ(run_.slots[0].volumeNumber, 1);
}

TEST_F(VolumesTest, UnmappedAndNotReadyDrives) {
  MakeDisc("e");
  // F: is in the map but its directory does not exist, which counts as a drive without a disc. G:
  // is not in the map at all. F: keeps its slot, G: loses it.
  Map("C:=@c;E:=@e,cdrom;F:=@nodisc,cdrom");
  Slots({{0, "G:"}, {1, "F:"}, {2, "E:"}});
  Write("c/ZOV/VOLUMES.ZOV", "");
  IdentifyDrives(run_.step, run_.work, run_.volumes, run_.slots);
  EXPECT_EQ(run_.slots[0].drive, "");  // no such drive: out of the run
  EXPECT_EQ(run_.slots[1].drive, "F:");
  EXPECT_FALSE(run_.slots[1].ready);
  EXPECT_TRUE(run_.slots[2].ready);
  std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "- 10:00:00  checking CD-ROM G:");
  EXPECT_EQ(log[1], "? 10:00:00  device not available: CD-ROM G:");
  EXPECT_EQ(log[2], "- 10:00:00  checking CD-ROM F:");
  EXPECT_EQ(log[3], "? 10:00:00  disk not ready");
  EXPECT_EQ(log[4], "- 10:00:00  checking CD-ROM E:");
}

TEST_F(VolumesTest, DamagedLinesOfVolumesZovAreLoggedOnce) {
  MakeDisc("e");
  // Both letters lead to the same directory, so both slots look for one key, and the damaged lines
  // must still be logged only once.
  Map("C:=@c;E:=@e,cdrom;F:=@e,cdrom");
  Slots({{0, "E:"}, {1, "F:"}});
  IdentifyDrives(run_.step, run_.work, run_.volumes, run_.slots);
  // Lines of the right length (the line count is the length / 52), wrong form.
  Write("c/ZOV/VOLUMES.ZOV", formats::Fit("garbage line", 50) + "\r\n" + std::string(50, '\xFF') +
                                 "\r\n" + KeyLine(run_.slots[0].volumeKey, 3));
  LookupVolumes(run_.step, run_.paths, run_.volumes, run_.slots);
  EXPECT_EQ(run_.slots[0].volumeNumber, 3);  // the line number counts, not its number field
  EXPECT_EQ(run_.slots[1].volumeNumber, 3);
  std::vector<std::string> log = LogLines();
  EXPECT_EQ(
      std::count(log.begin(), log.end(), "? 10:00:00  C:\\ZOV\\VOLUMES.ZOV holds damaged lines"),
      1);
  // The check takes the 50 characters without the line end, so that is cut off here.
  EXPECT_TRUE(PlausibleVolumeLine(KeyLine(run_.slots[0].volumeKey, 3).substr(0, 50)));
  EXPECT_FALSE(PlausibleVolumeLine(std::string(50, 'x')));
}

TEST_F(VolumesTest, WithoutVolumesZovNoDiscIsRegistered) {
  MakeDisc("e");
  Map("C:=@c;E:=@e,cdrom");
  Slots({{0, "E:"}});
  IdentifyDrives(run_.step, run_.work, run_.volumes, run_.slots);
  // Without the file the lookup finds nothing and does not fail: volume 0 means not known.
  LookupVolumes(run_.step, run_.paths, run_.volumes, run_.slots);
  EXPECT_EQ(run_.slots[0].volumeNumber, 0);
  EXPECT_EQ(run_.volumes.highestVolume, 0);
}

TEST_F(VolumesTest, FirstImportRegistersVolumeOneAndWritesItsLists) {
  MakeDisc("e");
  Map("C:=@c;E:=@e,cdrom");
  Slots({{0, "E:"}});
  run_.sw.cdImport = true;
  // Does the whole way in one call: it identifies the disc, looks it up and, with cdImport set,
  // registers it. With no VOLUMES.ZOV yet, the numbering starts at 1.
  CheckCdDrives(run_);
  EXPECT_EQ(run_.slots[0].volumeNumber, 1);
  std::string volumes = Read("c/ZOV/VOLUMES.ZOV");
  ASSERT_EQ(volumes.size(), 52u);
  EXPECT_EQ(volumes.substr(35, 2), "01");
  EXPECT_EQ(volumes.substr(0, 34), run_.slots[0].volumeKey.substr(0, 34));
  // Position 38 begins the 12 characters of the name, blank for an imported disc; the line end
  // fills the 52 bytes.
  EXPECT_EQ(volumes.substr(38), std::string(12, ' ') + "\r\n");

  std::vector<uint8_t> dirs = testsupport::ReadFileBytes(H("c/ZOV/CD_DIR1.ZOV"));
  // The place of a directory in this list, counted from 1, is the number each file below carries.
  // So MANUAL.DOC has 1 for DOCS, and D1.ZIP has 3 for DEEP.
  EXPECT_EQ(dirs, testsupport::DirListBytesFor({"E:\\DOCS\\", "E:\\PUB\\", "E:\\PUB\\DEEP\\"}));
  // The root's own files are not listed; FILES.BBS never is.
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/ZOV/CD_VOL1.ZOV")),
            testsupport::FileListBytes({{"MANUAL.DOC", 1}, {"P1.ZIP", 2}, {"D1.ZIP", 3}}));
}

TEST_F(VolumesTest, TwoUnknownDiscsAreNumberedInSlotOrder) {
  MakeDisc("e", "A");
  MakeDisc("f", "B");
  Map("C:=@c;E:=@e,cdrom;F:=@f,cdrom");
  Write("c/ZOV/VOLUMES.ZOV", KeyLine(std::string(29, ' ') + "    1" + std::string(16, ' '), 1));
  // The slots run against the drive letters: F: is in the earlier slot and gets volume 2, E: gets
  // 3. Volume 1 belongs to the line already in the file.
  Slots({{2, "F:"}, {5, "E:"}});
  run_.sw.cdImport = true;
  CheckCdDrives(run_);
  EXPECT_EQ(run_.slots[2].volumeNumber, 2);
  EXPECT_EQ(run_.slots[5].volumeNumber, 3);
  EXPECT_TRUE(testsupport::FileExists(H("c/ZOV/CD_VOL2.ZOV")));
  EXPECT_TRUE(testsupport::FileExists(H("c/ZOV/CD_DIR3.ZOV")));
  EXPECT_EQ(Read("c/ZOV/VOLUMES.ZOV").size(), 3u * 52);
}

TEST_F(VolumesTest, ADiscWithFilesOnlyGivesEmptyLists) {
  Write("e/ONLY.TXT", "x");
  Map("C:=@c;E:=@e,cdrom");
  Slots({{0, "E:"}});
  run_.sw.cdImport = true;
  CheckCdDrives(run_);
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/ZOV/CD_DIR1.ZOV")).size(), 0u);
  // The two lists differ when empty: the directory list has no bytes, while the file list still
  // has 16 zero bytes.
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/ZOV/CD_VOL1.ZOV")), std::vector<uint8_t>(16, 0));
}

TEST_F(VolumesTest, BaseDirServesOneDiscOnly) {
  MakeDisc("e");
  MakeDisc("f");
  Map("C:=@c;E:=@e,cdrom;F:=@f,cdrom");
  Slots({{0, "E:"}, {1, "F:"}});
  run_.sw.cdImport = true;
  run_.sw.baseDir = "E:\\PUB\\";
  run_.sw.baseDrive = "E:";
  IdentifyDrives(run_.step, run_.work, run_.volumes, run_.slots);
  // Called without a lookup before it, so both slots still have volume 0 and are imported as new,
  // as volumes 1 and 2.
  ImportCdVolume(run_);
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/ZOV/CD_DIR1.ZOV")),
            testsupport::DirListBytesFor({"E:\\PUB\\DEEP\\"}));
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/ZOV/CD_DIR2.ZOV")),
            testsupport::DirListBytesFor({"F:\\DOCS\\", "F:\\PUB\\", "F:\\PUB\\DEEP\\"}));
  // Emptied once its disc has been imported, so the base directory cannot be applied to another
  // disc.
  EXPECT_EQ(run_.sw.baseDrive, "");
}

TEST_F(VolumesTest, AMissingBaseDirFallsBackToTheRoot) {
  MakeDisc("e");
  Map("C:=@c;E:=@e,cdrom");
  Slots({{0, "E:"}});
  run_.sw.cdImport = true;
  // The drive exists but the directory does not. The import logs that and goes on, with the same
  // list as for a run without a base directory.
  run_.sw.baseDir = "E:\\NOWHERE\\";
  run_.sw.baseDrive = "E:";
  IdentifyDrives(run_.step, run_.work, run_.volumes, run_.slots);
  ImportCdVolume(run_);
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/ZOV/CD_DIR1.ZOV")),
            testsupport::DirListBytesFor({"E:\\DOCS\\", "E:\\PUB\\", "E:\\PUB\\DEEP\\"}));
  std::vector<std::string> log = LogLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], "? 10:00:00  E:\\NOWHERE\\ not found, CD-ROM E: is read from its root");
}

TEST_F(VolumesTest, DirectoriesBeyondSixtyFourCharactersAreLeftOut) {
  std::string deep = "e";
  // "E:\" takes 3 characters and each level 9: six levels make 57, seven make 66 and go over the
  // limit. The other six must still be listed, at 110 bytes each.
  for (int i = 0; i < 7; ++i) deep += "/DIRECTO" + std::to_string(i);
  Write(deep + "/X.ZIP", "x");
  Map("C:=@c;E:=@e,cdrom");
  Slots({{0, "E:"}});
  run_.sw.cdImport = true;
  IdentifyDrives(run_.step, run_.work, run_.volumes, run_.slots);
  ImportCdVolume(run_);
  std::vector<uint8_t> dirs = testsupport::ReadFileBytes(H("c/ZOV/CD_DIR1.ZOV"));
  // E:\DIRECTO0\ ... each level adds 9 characters: levels 1 to 6 fit 64.
  EXPECT_EQ(dirs.size(), 6u * 110);
  std::string log = LogText();
  EXPECT_NE(log.find("DIRECTO6\\ is longer than 64 characters, left out"), std::string::npos);
}

TEST_F(VolumesTest, MoreWithoutImportStillLooksTheDiscsUp) {
  MakeDisc("e");
  Map("C:=@c;E:=@e,cdrom");
  Slots({{0, "E:"}});
  // Run here only to learn the disc's key for the file below; CheckCdDrives identifies the drives
  // again.
  IdentifyDrives(run_.step, run_.work, run_.volumes, run_.slots);
  Write("c/ZOV/VOLUMES.ZOV", KeyLine(run_.slots[0].volumeKey, 1));
  run_.sw.more = true;
  // The key must be waiting before the call, because /MORE asks a question. The "n" declines the
  // import, but the lookup of the known disc must still take place.
  platform::testing::PushKeys("n");
  CheckCdDrives(run_);
  EXPECT_EQ(run_.slots[0].volumeNumber, 1);
  // One line is in the file, so an import would have made volume 2.
  EXPECT_FALSE(testsupport::FileExists(H("c/ZOV/CD_DIR2.ZOV")));
}

}  // namespace
}  // namespace indexer
