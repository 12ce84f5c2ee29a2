// FindInIndex: plain names and DOS wildcard patterns in a sorted list.
#include "indexer/find_in_index.h"

#include "indexer_fixture.h"
#include "support/fixtures.h"

namespace indexer {
namespace {

// Writes small lists to CD_VOL1.ZOV and looks names and patterns up in them. List replaces the
// whole file, so a test can go through several lists, and Find runs FindInIndex on the current one
// and folds its three outputs into one string. On a hit the pattern is overwritten with the name
// found, which is how the tests see which record matched.
class FindTest : public IndexerTest {
 protected:
  void List(const std::vector<testsupport::FileEntry>& files) {
    testsupport::WriteFileList(H("c/ZOV/CD_VOL1.ZOV"), files);
  }
  // The matched name and directory number, or "-" for a miss.
  std::string Find(std::string pattern) {
    // No listed file has directory -7, so a miss that wrote to dir would be noticed; the copy does
    // the same for the pattern.
    int16_t found = 0, dir = -7;
    std::string given = pattern;
    FindInIndex(pattern, "C:\\ZOV\\CD_VOL1.ZOV", found, dir);
    if (!found) {
      EXPECT_EQ(pattern, given);  // a miss changes nothing
      EXPECT_EQ(dir, -7);
      return "-";
    }
    return pattern + "/" + std::to_string(dir);
  }
};

TEST_F(FindTest, PlainNamesAndPatterns) {
  List({{"A.ZIP", 1},
        {"AB.ZIP", 2},
        {"FILE1.ZIP", 3},
        {"FILEA.ZIP", 4},
        {"FOO.ZIP", 5},
        {"FOOBAR.ZIP", 6},
        {"README", 7},
        {"README.TXT", 8},
        {"ZZZ.ARJ", 9}});
  struct Case {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"A.ZIP", "A.ZIP/1"},
      {"AB.ZIP", "AB.ZIP/2"},
      {"ZZZ.ARJ", "ZZZ.ARJ/9"},
      {"README", "README/7"},
      {"README.TXT", "README.TXT/8"},
      {"FOO*.ZIP", "FOO.ZIP/5"},
      {"FOOB*.ZIP", "FOOBAR.ZIP/6"},
      {"FILE?.ZIP", "FILE1.ZIP/3"},
      {"FILEA.*", "FILEA.ZIP/4"},
      {"*.ARJ", "ZZZ.ARJ/9"},
      {"README.*", "README/7"},
      {"readme.txt", "README.TXT/8"},
      {"NOTHERE.ZIP", "-"},
      {"FILE?.ARJ", "-"},
      {"", "-"},
      {"B*.*", "-"},
  };
  // Where several names fit, the first in list order wins: FOO*.ZIP gives FOO.ZIP, its star
  // standing for nothing, and FILE?.ZIP gives FILE1.ZIP before FILEA.ZIP. README.* also takes the
  // name without extension.
  for (const Case& c : cases) EXPECT_EQ(Find(c.pattern), c.expected) << c.pattern;
}

// Each pattern alone with the one name it must find: a "*" that stands for
// characters, a "?" for a letter, and a name without extension.
TEST_F(FindTest, WildcardsStandForTheCharactersOfLongerNames) {
  List({{"FILEA.ZIP", 4}, {"FOOBAR.ZIP", 6}, {"NOEXT", 2}});
  EXPECT_EQ(Find("FOO*.ZIP"), "FOOBAR.ZIP/6");
  EXPECT_EQ(Find("FILE?.ZIP"), "FILEA.ZIP/4");
  EXPECT_EQ(Find("NOEXT"), "NOEXT/2");
  EXPECT_EQ(Find("NO*"), "NOEXT/2");
  // A written extension must be present in the name, so NOEXT fits NO* but not NO*.ZIP.
  EXPECT_EQ(Find("NO*.ZIP"), "-");
}

// An offline request is served only with a file the request processor would
// have given for the same name: characters after a "*" still count.
TEST_F(FindTest, PatternsMatchAsTheRequestProcessorMatches) {
  List({{"AB.ZIP", 1}, {"FAR.ZIP", 2}, {"FILE.ZIP", 3}, {"FOO.ZI", 4}, {"FOO.ZIP", 5}});
  // A matcher that stopped comparing at the star would take AB.ZIP here.
  EXPECT_EQ(Find("*A.ZIP"), "-");
  EXPECT_EQ(Find("F*R.ZIP"), "FAR.ZIP/2");
  EXPECT_EQ(Find("FOO.Z*P"), "FOO.ZIP/5");
  EXPECT_EQ(Find("*B.ZIP"), "AB.ZIP/1");
  // A question mark needs a character to stand for, and FILE.ZIP has none in that place.
  EXPECT_EQ(Find("FILE?.ZIP"), "-");
}

TEST_F(FindTest, OneFileAndEmptyAndMissingLists) {
  List({{"ONLY.ZIP", 3}});
  EXPECT_EQ(Find("ONLY.ZIP"), "ONLY.ZIP/3");
  List({});
  EXPECT_EQ(Find("ONLY.ZIP"), "-");
  // A file of no bytes, then no file at all: both count as a miss and raise nothing.
  testsupport::WriteFileText(H("c/ZOV/CD_VOL1.ZOV"), "");
  EXPECT_EQ(Find("ONLY.ZIP"), "-");
  std::remove(H("c/ZOV/CD_VOL1.ZOV").c_str());
  EXPECT_EQ(Find("ONLY.ZIP"), "-");
}

TEST_F(FindTest, EveryNameOfALargeListIsFound) {
  std::vector<testsupport::FileEntry> files;
  for (int i = 0; i < 40000; ++i) {
    char name[13];
    // Five digits with leading zeros make name order equal number order.
    std::snprintf(name, sizeof name, "N%05d.ZIP", i);
    files.push_back({name, static_cast<int16_t>(1 + i % 300)});
  }
  List(files);
  // Both ends of the list and the records around 16384 and 32767, the largest int16_t, where a
  // record number held too narrowly would go wrong.
  for (int i : {0, 1, 16383, 16384, 32765, 32766, 32767, 39998, 39999}) {
    char name[13];
    std::snprintf(name, sizeof name, "N%05d.ZIP", i);
    EXPECT_EQ(Find(name), std::string(name) + "/" + std::to_string(1 + i % 300));
  }
  EXPECT_EQ(Find("N3999?.ZIP"), "N39990.ZIP/" + std::to_string(1 + 39990 % 300));
}

TEST_F(FindTest, DamagedRecordsAreNeverAHit) {
  std::vector<uint8_t> bytes = testsupport::FileListBytes({{"GOOD.ZIP", 1}}, true, false);
  std::string bad = "..\\EVIL.ZIP\r\n";
  std::vector<uint8_t> rec(16, ' ');
  // Only the name is bad; directory number and line end are well formed. The record goes in front
  // of GOOD.ZIP, so the search has to pass over it and still find the good one.
  for (size_t i = 0; i < 12 && i < bad.size(); ++i) rec[i] = static_cast<uint8_t>(bad[i]);
  rec[12] = 1;
  rec[13] = 0;
  rec[14] = '\r';
  rec[15] = '\n';
  bytes.insert(bytes.begin(), rec.begin(), rec.end());
  bytes.insert(bytes.end(), 16, 0);
  testsupport::WriteFileBytes(H("c/ZOV/CD_VOL1.ZOV"), bytes);
  EXPECT_EQ(Find("*.ZIP"), "GOOD.ZIP/1");
  EXPECT_EQ(Find("GOOD.ZIP"), "GOOD.ZIP/1");
}

TEST(WildcardMatch, ResultOnlyOnAMatch) {
  std::string result = "kept";
  formats::WildcardMatch("FOO*.ZIP", "FOOBAR.ZIP", result);
  EXPECT_EQ(result, "FOOBAR.ZIP");
  // The old text shows that a miss leaves the result alone, so a caller cannot take a filled
  // result for a match.
  result = "kept";
  formats::WildcardMatch("FOO*.ZIP", "FOOBAR.ARJ", result);
  EXPECT_EQ(result, "kept");
}

}  // namespace
}  // namespace indexer
