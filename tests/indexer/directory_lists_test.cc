// The collection of the task's directory lists, with damaged and overlong
// lines, and the blocks of the mounted volumes in DIRS.ZOV.
#include "indexer/directory_lists.h"

#include "formats/field.h"
#include "formats/index_records.h"
#include "indexer/errors.h"
#include "indexer_fixture.h"
#include "support/fixtures.h"

namespace indexer {
namespace {

using formats::DirectoryRecord;

class HdDirsTest : public IndexerTest {
 protected:
  void SetUp() override {
    IndexerTest::SetUp();
    tmp_.MakeDir("c/AREA");
    tmp_.MakeDir("c/ZONE");
  }
  std::vector<std::string> Paths(const std::vector<DirectoryRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.Path() + "|" + r.Text());
    return out;
  }
};

TEST_F(HdDirsTest, DamagedAndOverlongLinesAreLeftOutWithALogLine) {
  // A directory of 64 characters: with its "\" the zone list's path would not
  // fit the record.
  std::string longDos = "C:\\AREA\\LLLLLLLL";
  std::string longHost = "c/AREA/LLLLLLLL";
  for (int i = 0; i < 5; ++i) {
    longDos += "\\SUBDIR0" + std::to_string(i);
    longHost += "/SUBDIR0" + std::to_string(i);
  }
  longDos += "\\XX";
  longHost += "/XX";
  ASSERT_EQ(longDos.size(), 64u);
  tmp_.MakeDir(longHost);
  Write("c/ZOV/IN.LST", "c:\\area\\\r\nC:\\AREA\x01junk\r\n\r\nC:\\NONE\r\n");
  Write("c/ZOV/ZONE.LST", "C:\\ZONE    2:246  \r\nC:\\ZONE\t1:\r\n" + longDos + " 2:\r\n");
  run_.setup.inboundList = formats::Fit("C:\\ZOV\\IN.LST", 80);
  run_.setup.zoneDirList = formats::Fit("C:\\ZOV\\ZONE.LST", 80, '\0');
  std::vector<DirectoryRecord> collected;
  BuildHdDirList(run_.work, run_.mailer, run_.setup, run_.dirs, run_.step.log, collected);
  EXPECT_EQ(Paths(collected), (std::vector<std::string>{"C:\\ZONE\\|2:246", "C:\\AREA|"}));
  std::vector<std::string> log = LogLines();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "+ 10:00:00  working on zone-specific dirs.",
                     "? 10:00:00  " + longDos + "\\ is longer than 64 characters, left out",
                     "? 10:00:00  C:\\ZOV\\ZONE.LST: 1 damaged lines left out",
                     "+ 10:00:00  working on unsecured inbound dirs.",
                     "? 10:00:00  C:\\NONE (listed in C:\\ZOV\\IN.LST) does not exist, left out",
                     "? 10:00:00  C:\\ZOV\\IN.LST: 1 damaged lines left out",
                 }));
  // $$$$DIRS.ZOV holds the collected records.
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/TMP/$$$$DIRS.ZOV")).size(), 2u * 110);
}

TEST_F(HdDirsTest, AMissingListFileIsLeftOutAfterItsLine) {
  run_.setup.securedInboundList = formats::Fit("C:\\ZOV\\NOFILE.LST", 80);
  std::vector<DirectoryRecord> collected;
  BuildHdDirList(run_.work, run_.mailer, run_.setup, run_.dirs, run_.step.log, collected);
  EXPECT_TRUE(collected.empty());
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{
                "+ 10:00:00  working on secured inbound dirs.",
                "? 10:00:00  C:\\ZOV\\NOFILE.LST does not exist, no directories from it"}));
}

TEST_F(HdDirsTest, VolumeBlocksFollowTheHardDiskDirectories) {
  std::vector<testsupport::DirEntry> cd(2);
  cd[0].path = "E:\\A\\";
  cd[1].path = "E:\\A\\B\\";
  testsupport::WriteCdDir(H("c/ZOV"), 2, cd);
  run_.slots[1].drive = "f:";
  run_.slots[1].volumeNumber = 2;
  run_.slots[4].drive = "G:";  // no registered disc
  std::vector<DirectoryRecord> hd = {
      DirectoryRecord::Make("C:\\AREA", 1, formats::DirectoryClass::Unrestricted),
      DirectoryRecord::Make("", 2, formats::DirectoryClass::Unrestricted),  // a removed duplicate
      DirectoryRecord::Make("C:\\ZONE\\", 3, formats::DirectoryClass::ZoneSpecific, "2:")};
  EXPECT_FALSE(WriteDirectoryList(run_.paths, run_.slots, run_.dirs, run_.step.log, hd));
  run_.dirs.file.Close();
  std::vector<testsupport::DirEntry> expected(4);
  expected[0].path = "C:\\AREA";
  expected[0].sequenceNumber = 1;
  expected[1].path = "C:\\ZONE\\";
  expected[1].sequenceNumber = 3;
  expected[1].directoryClass = formats::DirectoryClass::ZoneSpecific;
  expected[1].text = "2:";
  expected[2].path = "F:\\A\\";
  expected[2].sequenceNumber = 3;
  expected[3].path = "F:\\A\\B\\";
  expected[3].sequenceNumber = 4;
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/ZOV/DIRS.$$$")), testsupport::DirListBytes(expected));
  EXPECT_EQ(run_.slots[0].dirBase, 2);
  EXPECT_EQ(run_.slots[1].dirBase, 2);
  EXPECT_EQ(run_.slots[1].dirCount, 2);
  EXPECT_EQ(run_.slots[2].dirBase, 4);
  EXPECT_EQ(run_.slots[9].dirBase, 4);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"- 10:00:00  reading C:\\ZOV\\CD_DIR2.ZOV"});
}

TEST(HdDirsRules, PlausiblePathText) {
  EXPECT_TRUE(PlausiblePathText("C:\\FILES\\*.ZIP"));
  EXPECT_TRUE(PlausiblePathText(""));
  EXPECT_FALSE(PlausiblePathText("C:\\A\tB"));
  EXPECT_FALSE(PlausiblePathText("C:\\A|B"));
  EXPECT_FALSE(PlausiblePathText(std::string("C:\\\x1A", 4)));
}

}  // namespace
}  // namespace indexer
