// The collection of the task's directory lists, with damaged and overlong
// lines, the entries of the password list and the lines of a zone list, the
// removal of duplicate directories (the one-pass grouping gives exactly the
// result of comparing every pair through the file), and the blocks of the
// mounted volumes in DIRS.ZOV.
#include "indexer/directory_lists.h"

#include <array>
#include <random>

#include "formats/field.h"
#include "formats/index_records.h"
#include "indexer/errors.h"
#include "indexer_fixture.h"
#include "support/fixtures.h"

namespace indexer {
namespace {

using formats::DirectoryClass;
using formats::DirectoryRecord;

// Writes small list files into a scratch drive, runs the collecting or writing step on them, and
// compares the records, the output bytes and the log lines. Both directories must exist before a
// test runs, because a listed directory that is not on the disk is left out. The tests after this
// fixture's own call the path, password, zone line and duplicate rules directly, without any
// files.
class HdDirsTest : public IndexerTest {
 protected:
  void SetUp() override {
    IndexerTest::SetUp();
    tmp_.MakeDir("c/AREA");
    tmp_.MakeDir("c/ZONE");
  }
  // Joins path and text with '|', so "C:\AREA|" shows a record whose text is empty.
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
  // The host path is built in step with the DOS path so that both name the same directory.
  std::string longHost = "c/AREA/LLLLLLLL";
  for (int i = 0; i < 5; ++i) {
    longDos += "\\SUBDIR0" + std::to_string(i);
    longHost += "/SUBDIR0" + std::to_string(i);
  }
  // The start has 16 characters, five subdirectories add 9 each and this adds 3: 16 + 45 + 3 = 64.
  longDos += "\\XX";
  longHost += "/XX";
  ASSERT_EQ(longDos.size(), 64u);
  // The directory really exists, so its length is the only reason left for refusing it.
  tmp_.MakeDir(longHost);
  // Four cases: a lower-case path with a trailing "\", which comes out as C:\AREA; a control
  // character, counted as damaged; an empty line, skipped without a log line; and a directory that
  // does not exist.
  Write("c/ZOV/IN.LST", "c:\\area\\\r\nC:\\AREA\x01junk\r\n\r\nC:\\NONE\r\n");
  // The first line is accepted with its text trimmed to 2:246 and a "\" added to its path. The tab
  // makes the second line damaged. The third reaches 65 characters once its "\" is added.
  Write("c/ZOV/ZONE.LST", "C:\\ZONE    2:246  \r\nC:\\ZONE\t1:\r\n" + longDos + " 2:\r\n");
  run_.setup.inboundList = formats::Fit("C:\\ZOV\\IN.LST", 80);
  run_.setup.zoneDirList = formats::Fit("C:\\ZOV\\ZONE.LST", 80, '\0');
  std::vector<DirectoryRecord> collected;
  BuildHdDirList(run_.work, run_.mailer, run_.setup, run_.dirs, run_.step.log, collected);
  // The zone record comes first because the zone list is worked through before the unsecured
  // inbound list, as the log order also shows.
  EXPECT_EQ(Paths(collected), (std::vector<std::string>{"C:\\ZONE\\|2:246", "C:\\AREA|"}));
  std::vector<std::string> log = LogLines();
  // Lines that are too long or name a missing directory are logged one by one, while damaged lines
  // are only counted, and that count follows once the list is finished.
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

// A list that cannot be found is no error for the run: its heading is still logged, one line
// reports the missing file, and nothing is collected.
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

// Two hard disk records are written, then the two of volume 2. The volume's paths were stored
// under E: and must come out under F:, the upper-case drive of the slot it is mounted in now.
TEST_F(HdDirsTest, VolumeBlocksFollowTheHardDiskDirectories) {
  std::vector<testsupport::DirEntry> cd(2);
  cd[0].path = "E:\\A\\";
  cd[1].path = "E:\\A\\B\\";
  testsupport::WriteCdDir(H("c/ZOV"), 2, cd);
  run_.slots[1].drive = "f:";
  run_.slots[1].volumeNumber = 2;
  // This slot has a drive but is given no volume number, so it must add no directories.
  run_.slots[4].drive = "G:";  // no registered disc
  // The blank record in the middle must be neither written nor counted, which leaves a base of 2
  // for the first volume.
  std::vector<DirectoryRecord> hd = {
      DirectoryRecord::Make("C:\\AREA", 1, formats::DirectoryClass::Unrestricted),
      DirectoryRecord::Make("", 2, formats::DirectoryClass::Unrestricted),  // a removed duplicate
      DirectoryRecord::Make("C:\\ZONE\\", 3, formats::DirectoryClass::ZoneSpecific, "2:")};
  EXPECT_FALSE(WriteDirectoryList(run_.paths, run_.slots, run_.dirs, run_.step.log, hd));
  // Closed first so that the comparison below reads the finished file.
  run_.dirs.file.Close();
  std::vector<testsupport::DirEntry> expected(4);
  expected[0].path = "C:\\AREA";
  expected[0].sequenceNumber = 1;
  expected[1].path = "C:\\ZONE\\";
  // Hard disk records keep the number they came with, even after a gap, while volume records are
  // numbered by their position in the file. That is why 3 appears twice here.
  expected[1].sequenceNumber = 3;
  expected[1].directoryClass = formats::DirectoryClass::ZoneSpecific;
  expected[1].text = "2:";
  expected[2].path = "F:\\A\\";
  expected[2].sequenceNumber = 3;
  expected[3].path = "F:\\A\\B\\";
  expected[3].sequenceNumber = 4;
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/ZOV/DIRS.$$$")), testsupport::DirListBytes(expected));
  // dirBase is the number of records written before the slot's own block. An empty slot gets the
  // running count too: 2 before the volume's block and 2 + 2 = 4 in the slots after it.
  EXPECT_EQ(run_.slots[0].dirBase, 2);
  EXPECT_EQ(run_.slots[1].dirBase, 2);
  EXPECT_EQ(run_.slots[1].dirCount, 2);
  EXPECT_EQ(run_.slots[2].dirBase, 4);
  EXPECT_EQ(run_.slots[9].dirBase, 4);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"- 10:00:00  reading C:\\ZOV\\CD_DIR2.ZOV"});
}

// Only the characters are judged: wildcards and even an empty text pass, while a tab, a '|' or
// another control character fails.
TEST(HdDirsRules, PlausiblePathText) {
  EXPECT_TRUE(PlausiblePathText("C:\\FILES\\*.ZIP"));
  EXPECT_TRUE(PlausiblePathText(""));
  EXPECT_FALSE(PlausiblePathText("C:\\A\tB"));
  EXPECT_FALSE(PlausiblePathText("C:\\A|B"));
  EXPECT_FALSE(PlausiblePathText(std::string("C:\\\x1A", 4)));
}

// Builds one entry of 41 path bytes followed by 18 password bytes, 59 in all. Unused bytes stay
// zero, so a path of up to 40 characters ends in a NUL, and longer input is cut to its field.
std::array<uint8_t, kPasswordEntrySize> Entry(std::string_view path, std::string_view pw) {
  std::array<uint8_t, kPasswordEntrySize> e{};
  for (size_t i = 0; i < path.size() && i < 41; ++i) e[i] = static_cast<uint8_t>(path[i]);
  for (size_t i = 0; i < pw.size() && i < 18; ++i) e[41 + i] = static_cast<uint8_t>(pw[i]);
  return e;
}

TEST(PasswordList, Entries) {
  PasswordEntry e = ParsePasswordEntry(Entry("c:\\priv\\secret.zip", "Geheim"));
  EXPECT_TRUE(e.usable);
  EXPECT_EQ(e.text, "c:\\priv\\secret.zip");
  EXPECT_EQ(e.password, "Geheim");
  EXPECT_FALSE(ParsePasswordEntry(Entry("", "x")).usable);  // empty
  // Filling all 41 bytes leaves no room for the ending NUL, which makes the entry unusable.
  std::string full(41, 'A');
  EXPECT_FALSE(ParsePasswordEntry(Entry(full, "x")).usable);  // no NUL in the field
  // The explicit length of 9 keeps the bytes after the NUL in the string. The field is cut at the
  // NUL, then the two spaces before it are dropped.
  EXPECT_EQ(PasswordFromField(std::string("PW  \0junk", 9)), "PW");
  // A control character ends the password just as a NUL does. The literal is split because C and D
  // are hex digits and would otherwise be read as part of the \x01 escape.
  EXPECT_EQ(PasswordFromField(std::string("AB \x01"
                                          "CD",
                                          6)),
            "AB");
  // Unlike the path, a password may fill its field to the last of the 18 bytes without a NUL.
  EXPECT_EQ(PasswordFromField("EIGHTEEN-CHARS-PW!"), "EIGHTEEN-CHARS-PW!");
}

// The directory ends at the first blank and the text starts after the run of blanks. A line with
// no text gives no result, and a text of 50 characters is cut to 40.
TEST(ZoneLists, SplitLine) {
  auto z = SplitZoneLine("C:\\ZONE2   2:");
  ASSERT_TRUE(z);
  EXPECT_EQ(z->directory, "C:\\ZONE2");
  EXPECT_EQ(z->text, "2:");
  EXPECT_FALSE(SplitZoneLine("C:\\ALONE"));
  auto longText = SplitZoneLine("C:\\Z " + std::string(50, '9'));
  EXPECT_EQ(longText->text.size(), 40u);
}

// The pairwise comparison as the records are read and written one by one.
void PairwiseReference(std::vector<DirectoryRecord>& file) {
  size_t n = file.size();
  // With an empty list n - 1 would wrap around, whereas i + 1 < n simply ends the loop.
  for (size_t i = 0; i + 1 < n; ++i) {
    // Changes to this copy carry over to later j, so once the record has class 0 it absorbs every
    // later record with the same path.
    DirectoryRecord a = file[i];
    if (BlankPath(a)) continue;
    for (size_t j = i + 1; j < n; ++j) {
      DirectoryRecord b = file[j];
      if (BlankPath(b)) continue;
      if (formats::UpperAscii(a.path) != formats::UpperAscii(b.path)) continue;
      // Without a class 0 on either side, both records stay, as their restrictions may differ.
      if (a.directoryClass == 0 || b.directoryClass == 0) {
        a.directoryClass = 0;
        // Blanking the path in place keeps every index valid for the comparison with the other
        // result.
        b.path = std::string(64, ' ');
        file[i] = a;
        file[j] = b;
      }
    }
  }
}

// The counter is shared by the tests here, so no expectation may depend on a record's sequence
// number.
DirectoryRecord R(std::string_view path, int cls, std::string_view text = {}) {
  static int16_t seq = 0;
  return DirectoryRecord::Make(path, ++seq, static_cast<DirectoryClass>(cls), text);
}

std::vector<std::string> Summary(const std::vector<DirectoryRecord>& records) {
  std::vector<std::string> out;
  for (const DirectoryRecord& r : records)
    out.push_back(BlankPath(r) ? "-"
                               : r.Path() + "/" + std::to_string(r.directoryClass) + "/" +
                                     r.Text().substr(0, 3));
  return out;
}

TEST(Dedup, CasesOfTheSources) {
  std::vector<DirectoryRecord> records = {
      R("C:\\PW", 1, "VER"),        // password list, as a directory
      R("C:\\SAME", 1, "PWX"),      // password list
      R("C:\\ZONE\\", 2, "2:"),     // zone-specific
      R("C:\\ZONE\\", 3, "2:246"),  // secured zone-specific
      R("C:\\SAME", 4),             // secured inbound
      R("C:\\PW", 0),               // unsecured inbound: merges into the first
      R("C:\\FILES\\", 2, "1:"),    // "\" at the end: another path
      R("C:\\FILES", 0),
  };
  // Only the two PW records merge. The SAME pair has classes 1 and 4 and the ZONE pair 2 and 3, so
  // neither holds a 0, and the trailing "\" keeps the FILES pair apart.
  std::vector<size_t> changed = DeduplicateDirectories(records);
  EXPECT_EQ(Summary(records),
            (std::vector<std::string>{"C:\\PW/0/VER", "C:\\SAME/1/PWX",
                                      "C:\\ZONE\\/2/2:", "C:\\ZONE\\/3/2:2", "C:\\SAME/4/", "-",
                                      "C:\\FILES\\/2/1:", "C:\\FILES/0/"}));
  EXPECT_EQ(changed, (std::vector<size_t>{0, 5}));
}

TEST(Dedup, CaseDoesNotMatterAndTheFirstSpellingStays) {
  std::vector<DirectoryRecord> records = {R("c:\\files", 4), R("C:\\FILES", 0), R("C:\\Files", 0)};
  DeduplicateDirectories(records);
  EXPECT_EQ(Summary(records), (std::vector<std::string>{"c:\\files/0/", "-", "-"}));
}

// The survivor is the first record of the path, not the unrestricted one: record 0 takes class 0
// from record 2 and then removes record 3. Record 1 was compared while record 0 still had class 4,
// so it stays.
TEST(Dedup, RecordsBeforeTheFirstUnrestrictedOneStay) {
  std::vector<DirectoryRecord> records = {R("C:\\A", 4), R("C:\\A", 2, "2:"), R("C:\\A", 0),
                                          R("C:\\A", 3, "3:")};
  DeduplicateDirectories(records);
  EXPECT_EQ(Summary(records), (std::vector<std::string>{"C:\\A/0/", "C:\\A/2/2:", "-", "-"}));
}

TEST(Dedup, SameResultAsEveryPairOnRandomLists) {
  std::mt19937 random(4711);
  const char* paths[] = {"C:\\A", "C:\\B", "c:\\a", "C:\\A\\", "D:\\X", "C:\\B"};
  for (int round = 0; round < 400; ++round) {
    std::vector<DirectoryRecord> records;
    // Lengths run from 0 to 13, so empty and single-record lists, where no pair exists, are tried
    // too.
    int n = static_cast<int>(random() % 14);
    for (int i = 0; i < n; ++i) {
      int p = static_cast<int>(random() % 7);
      int cls = static_cast<int>(random() % 5);
      if (p == 6)
        records.push_back(
            DirectoryRecord::Make("", static_cast<int16_t>(i + 1), DirectoryClass::Unrestricted));
      else
        records.push_back(DirectoryRecord::Make(paths[p], static_cast<int16_t>(i + 1),
                                                static_cast<DirectoryClass>(cls),
                                                std::to_string(i)));
    }
    // The copy must be taken before either routine runs, since both change their list in place.
    std::vector<DirectoryRecord> expected = records;
    PairwiseReference(expected);
    DeduplicateDirectories(records);
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i)
      ASSERT_EQ(records[i].Bytes(), expected[i].Bytes()) << "round " << round << " record " << i;
  }
}

}  // namespace
}  // namespace indexer
