/*
 * Pins the bytes of two index records, a 16-byte file entry and a 110-byte directory entry, by
 * comparing them with images laid out by hand, both when parsing and when writing. Raw fields keep
 * their padding, while accessors such as Name() and Path() return trimmed text. The other tests
 * cover volume file names in hex, the fixture builders that produce whole lists, and two wildcard
 * matchers that treat name and extension apart.
 */
#include "formats/index_records.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "support/hexdiff.h"
#include "test_bytes.h"

namespace formats {
namespace {

using formats_test::Image;

// The name takes 12 bytes, followed by the directory number as a little-endian 16-bit value at 12
// and CR LF at 14. Padding with NUL instead of blanks would change the stored bytes even though
// Name() might look the same.
TEST(FileListRecord, ShortNameIsBlankPaddedNeverNul) {
  Image expected(16);
  expected.Text(0, "A.ZIP       ").At(12, {0x05, 0x00}).At(14, {0x0D, 0x0A});
  auto r = FileListRecord::Make("A.ZIP", 5);
  EXPECT_TRUE(testsupport::SameBytes(expected.b, r.Bytes()));
  EXPECT_EQ(r.Name(), "A.ZIP");
  EXPECT_FALSE(r.IsTerminator());
}

TEST(FileListRecord, ReadsAndWritesTheHandMadeRecord) {
  Image img(16);
  img.Text(0, "README.TXT  ").At(12, {0x2C, 0x01}).At(14, {0x0D, 0x0A});
  auto r = FileListRecord::Parse(img.b);
  EXPECT_EQ(r.name, "README.TXT  ");
  EXPECT_EQ(r.Name(), "README.TXT");
  // Bytes 2C 01 are 0x012C, which is 300.
  EXPECT_EQ(r.directoryNumber, 300);
  EXPECT_TRUE(testsupport::SameBytes(img.b, r.Bytes()));
  // A negative directory number is the signed field as stored.
  img.At(12, {0xFF, 0xFF});
  EXPECT_EQ(FileListRecord::Parse(img.b).directoryNumber, -1);
}

// The end mark must be written without the blank padding and CR LF of an ordinary record, and it
// must survive Parse followed by Bytes; otherwise a copied list would lose its end.
TEST(FileListRecord, TerminatorIsSixteenZeroBytes) {
  auto t = FileListRecord::Terminator();
  EXPECT_TRUE(t.IsTerminator());
  for (uint8_t b : t.Bytes()) EXPECT_EQ(b, 0);
  Image zero(16);
  EXPECT_TRUE(FileListRecord::Parse(zero.b).IsTerminator());
  EXPECT_TRUE(testsupport::SameBytes(zero.b, FileListRecord::Parse(zero.b).Bytes()));
}

// The line end is carried as data from Parse to Bytes, so 00 0A is not replaced by CR LF.
TEST(FileListRecord, OddLineEndBytesComeBackAsRead) {
  Image img(16);
  img.Text(0, "X           ").At(12, {0x01, 0x00}).At(14, {0x00, 0x0A});
  EXPECT_TRUE(testsupport::SameBytes(img.b, FileListRecord::Parse(img.b).Bytes()));
}

// A key is exactly as wide as the name field, 12 characters, so the 13-character name loses its
// last X.
TEST(FileListKey, PadsAndCuts) {
  EXPECT_EQ(FileListKey("AB.ZIP"), "AB.ZIP      ");
  EXPECT_EQ(FileListKey("ABCDEFGH.ZIPX"), "ABCDEFGH.ZIP");
}

// The layout is a 64-byte path, the number at 64, the class at 66, a 40-byte text at 68 and CR LF
// at 108. Make with the same values must give the same image as the parsed record.
TEST(DirectoryRecord, ReadsAndWritesTheHandMadeRecord) {
  Image img(110);
  img.Fill(0, 64, ' ').Text(0, "C:\\FILES\\UTIL\\");
  img.At(64, {0x07, 0x00});
  img.At(66, {0x02, 0x00});
  img.Fill(68, 40, ' ').Text(68, "2:240/");
  img.At(108, {0x0D, 0x0A});
  auto r = DirectoryRecord::Parse(img.b);
  EXPECT_EQ(r.Path(), "C:\\FILES\\UTIL\\");
  EXPECT_EQ(r.path.size(), 64u);
  EXPECT_EQ(r.sequenceNumber, 7);
  EXPECT_EQ(r.Class(), DirectoryClass::ZoneSpecific);
  EXPECT_EQ(r.Text(), "2:240/");
  EXPECT_TRUE(testsupport::SameBytes(img.b, r.Bytes()));
  EXPECT_TRUE(testsupport::SameBytes(
      img.b, DirectoryRecord::Make("C:\\FILES\\UTIL\\", 7, DirectoryClass::ZoneSpecific, "2:240/")
                 .Bytes()));
}

TEST(DirectoryRecord, ClassZeroHasABlankText) {
  Image img(110);
  img.Fill(0, 64, ' ').Text(0, "E:\\");
  img.At(64, {0x01, 0x00});
  img.At(66, {0x00, 0x00});
  img.Fill(68, 40, ' ');
  img.At(108, {0x0D, 0x0A});
  // The text argument is left out, and its 40 bytes must still be blanks, not NULs.
  EXPECT_TRUE(testsupport::SameBytes(
      img.b, DirectoryRecord::Make("E:\\", 1, DirectoryClass::Unrestricted).Bytes()));
  // An unknown class value is kept as stored.
  img.At(66, {0x09, 0x00});
  // The raw number is compared here, so the check does not depend on what Class() makes of a value
  // it does not know.
  EXPECT_EQ(DirectoryRecord::Parse(img.b).directoryClass, 9);
  EXPECT_TRUE(testsupport::SameBytes(img.b, DirectoryRecord::Parse(img.b).Bytes()));
}

// Volume numbers become hex digits without padding, so the names vary in length: 10 gives A, 31
// gives 1F and 256 gives 100. A caller can pass its own extension, whose case is kept.
TEST(PerVolumeNames, UpperHexWithoutLeadingZeros) {
  struct Case {
    int volume;
    const char* dir;
    const char* vol;
  } cases[] = {
      {1, "CD_DIR1.ZOV", "CD_VOL1.ZOV"},       {10, "CD_DIRA.ZOV", "CD_VOLA.ZOV"},
      {31, "CD_DIR1F.ZOV", "CD_VOL1F.ZOV"},    {255, "CD_DIRFF.ZOV", "CD_VOLFF.ZOV"},
      {256, "CD_DIR100.ZOV", "CD_VOL100.ZOV"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CdDirFileName(c.volume), c.dir);
    EXPECT_EQ(CdVolFileName(c.volume), c.vol);
  }
  EXPECT_EQ(CdVolFileName(26, ".zov"), "CD_VOL1A.zov");
  EXPECT_EQ(VolumeHex(0), "0");
}

TEST(FileListFixture, SortsByUnsignedNameBytesAndEndsWithTerminator) {
  // "." is 0x2E and "B" is 0x42, so A.ZIP comes before AB.ZIP. The byte 0x84 has to be compared as
  // unsigned; as a signed char it would be negative and sort first.
  auto bytes = testsupport::FileListBytes({{"AB.ZIP", 1}, {"A.ZIP", 2}, {"\x84X.ZIP", 3}});
  // Three records and the terminator make 64 bytes. The assertion ends the test on a shorter
  // result, because subspan must not reach past the buffer.
  ASSERT_EQ(bytes.size(), 64u);
  EXPECT_EQ(FileListRecord::Parse(std::span(bytes).subspan(0, 16)).Name(), "A.ZIP");
  EXPECT_EQ(FileListRecord::Parse(std::span(bytes).subspan(16, 16)).Name(), "AB.ZIP");
  EXPECT_EQ(FileListRecord::Parse(std::span(bytes).subspan(32, 16)).Name(), "\x84X.ZIP");
  EXPECT_TRUE(FileListRecord::Parse(std::span(bytes).subspan(48, 16)).IsTerminator());
  // An empty list is the terminator alone.
  EXPECT_EQ(testsupport::FileListBytes({}).size(), 16u);
  // One file: 32 bytes.
  EXPECT_EQ(testsupport::FileListBytes({{"ONE.TXT", 1}}).size(), 32u);
}

// The last value of each entry is its sequence number. Zero stands for the position in the list,
// counted from one, so the first two become 1 and 2, while 9 is taken as given.
TEST(DirListFixture, NumbersRecordsInOrder) {
  auto bytes = testsupport::DirListBytes({{"C:\\A\\", DirectoryClass::Unrestricted, "", 0},
                                          {"C:\\B\\", DirectoryClass::SecuredInbound, "", 0},
                                          {"C:\\C\\", DirectoryClass::Unrestricted, "", 9}});
  ASSERT_EQ(bytes.size(), 330u);
  EXPECT_EQ(DirectoryRecord::Parse(std::span(bytes).subspan(0, 110)).sequenceNumber, 1);
  auto second = DirectoryRecord::Parse(std::span(bytes).subspan(110, 110));
  EXPECT_EQ(second.sequenceNumber, 2);
  EXPECT_EQ(second.Class(), DirectoryClass::SecuredInbound);
  EXPECT_EQ(DirectoryRecord::Parse(std::span(bytes).subspan(220, 110)).sequenceNumber, 9);
}

// Name and extension are matched separately. "*" therefore misses README.TXT, whose extension has
// no counterpart in the pattern, while "FOO.*" accepts FOO because a star may stand for nothing. A
// "?" needs exactly one character, and text after a star still counts: "A*B.ZIP" rejects AXY.ZIP.
// Case matters, so "readme.txt" does not match README.TXT.
TEST(RequestedNameMatches, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"README.TXT", "README.TXT", true},
      {"README", "README", true},
      {"README", "README.TXT", false},
      {"README.TXT", "README", false},
      {"FILE?.ZIP", "FILE1.ZIP", true},
      {"FILE?.ZIP", "FILEA.ZIP", true},
      {"FILE?.ZIP", "FILE.ZIP", false},
      {"FILE?.ZIP", "FILE10.ZIP", false},
      {"FOO*.ZIP", "FOOBAR.ZIP", true},
      {"FOO*.ZIP", "FOO.ZIP", true},
      {"A*B.ZIP", "AB.ZIP", true},
      {"A*B.ZIP", "AXYB.ZIP", true},
      {"A*B.ZIP", "AXY.ZIP", false},
      {"*A.ZIP", "FILE.ZIP", false},
      {"*A.ZIP", "BA.ZIP", true},
      {"*.ZIP", "X.ZIP", true},
      {"*.ZIP", "X.ARJ", false},
      {"FOO.*", "FOO", true},
      {"FOO.*", "FOO.TXT", true},
      {"FOO.Z*P", "FOO.ZI", false},
      {"FOO.Z*P", "FOO.ZAP", true},
      {"F?L?.ZIP", "FOOB.ZIP", false},
      {"F?L?.ZIP", "FILE.ZIP", true},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"*.*", "README.TXT", true},
      {"*.*", "", false},
      {"readme.txt", "README.TXT", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RequestedNameMatches(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

// The whole part must be used up: "*.ZIP" rejects X.ZIPX, and "FILE?.ZIP" rejects FILE10.ZIP.
TEST(WildcardMatch, DosRulesPerNamePart) {
  struct Case {
    std::string pattern, name;
    bool match;
  } cases[] = {
      {"FILE?.ZIP", "FILE1.ZIP", true},
      {"FILE?.ZIP", "FILEA.ZIP", true},
      {"FILE?.ZIP", "FILE10.ZIP", false},
      {"FILE?.ZIP", "FILE1.ARJ", false},
      {"F?L?.ZIP", "FILE.ZIP", true},
      {"F?L?.ZIP", "FOOB.ZIP", false},
      {"A*B.ZIP", "AXYB.ZIP", true},
      {"A*B.ZIP", "AB.ZIP", true},
      {"A*B.ZIP", "AXYC.ZIP", false},
      {"*.ZIP", "X.ZIP", true},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"README", "README", true},
      {"README", "README.TXT", false},
      {"README.TXT", "README.TXT", true},
      {"README.TX?", "README.TXT", true},
      {"R*.T*", "README.TXT", true},
      {"*.ZIP", "X.ZIPX", false},
  };
  for (const auto& c : cases) {
    // WildcardMatch reports through its third argument: it stores the name on a match and leaves
    // the string alone otherwise. The starting text equals no name in the table, so the two
    // outcomes can be told apart.
    std::string result = "unchanged";
    WildcardMatch(c.pattern, c.name, result);
    EXPECT_EQ(result == c.name, c.match) << c.pattern << " " << c.name;
    if (!c.match) {
      EXPECT_EQ(result, "unchanged");
    }
  }
}

}  // namespace
}  // namespace formats
