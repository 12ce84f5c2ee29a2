// The dense text rules of zovindex: switches, task number, the screen
// lines and the password-list entries.
#include <gtest/gtest.h>

#include <array>

#include "formats/field.h"
#include "indexer/directory_lists.h"
#include "indexer/errors.h"
#include "indexer/startup.h"
#include "indexer/switches.h"
#include "indexer/text_routines.h"
#include "platform/dos_error.h"

namespace indexer {
namespace {

// HexToInt adds to the value it is given: 1 + 0x1F = 32, and "xZ" adds nothing, so v stays 32.
// Because v is a signed 16-bit number, 0x8000 does not fit and raises a DOS error instead of
// wrapping.
TEST(Helpers, HexToIntAndPadToEven) {
  int16_t v = 1;
  HexToInt("1F", v);
  EXPECT_EQ(v, 32);
  HexToInt("xZ", v);  // other characters count 0
  EXPECT_EQ(v, 32);
  EXPECT_THROW(HexToInt("8000", v), platform::DosError);
  std::string odd = "abc";
  PadToEven(odd);
  EXPECT_EQ(odd, "abc ");
}

// Only a dash at the start of the line or after a blank is rewritten, so CD-ROM keeps its own. A
// dash that opens the line also leaves a blank in front, which a line opening with a slash does
// not get.
TEST(Switches, DashesBecomeSlashesAtTheStartOfWords) {
  EXPECT_EQ(RewriteDashSwitches("-offline -more"), " /offline /more");
  EXPECT_EQ(RewriteDashSwitches("/BASEDIR=D:\\CD-ROM -MONO"), "/BASEDIR=D:\\CD-ROM /MONO");
  EXPECT_EQ(RewriteDashSwitches(""), "");
}

// Flags are found as parts of the text, not as whole words, so X/MONOY counts. Some bring others
// with them: /OFFLINE sets cdImport as well, and /OFFLINEONLY sets offline and cdImport. This is
// why a host path has to be left out of the search: /HOME would otherwise be taken for /H.
TEST(Switches, FlagsAnywhereInTheLine) {
  struct Case {
    const char* line;
    bool mono, cdImport, more, offline, offlineOnly, help;
  } cases[] = {
      {"", false, false, false, false, false, false},
      {"/MONO", true, false, false, false, false, false},
      {"/CDIMPORT", false, true, false, false, false, false},
      {"/OFFLINE /MORE", false, true, true, true, false, false},
      {"/OFFLINEONLY", false, true, false, true, true, false},
      {"X/MONOY", true, false, false, false, false, false},
      {"/H", false, false, false, false, false, true},
      {"/HELP", false, false, false, false, false, true},
      {"/?", false, false, false, false, false, true},
      // A host path after /BASEDIR= holds no switches; a DOS path still does.
      {"/BASEDIR=/SRV/FIDO/HOME", false, false, false, false, false, false},
      {"/BASEDIR=/MNT/OFFLINE/MORE /MONO", true, false, false, false, false, false},
      {"/CDIMPORT X/BASEDIR=/MNT/MORE", false, true, false, false, false, false},
      {"/BASEDIR=E:\\X/MORE", false, false, true, false, false, false},
  };
  for (const Case& c : cases) {
    Switches sw;
    ReadSwitchFlags(c.line, sw);
    EXPECT_EQ(sw.mono, c.mono) << c.line;
    EXPECT_EQ(sw.cdImport, c.cdImport) << c.line;
    EXPECT_EQ(sw.more, c.more) << c.line;
    EXPECT_EQ(sw.offline, c.offline) << c.line;
    EXPECT_EQ(sw.offlineOnly, c.offlineOnly) << c.line;
    EXPECT_EQ(sw.help, c.help) << c.line;
  }
  // Lower case and dashes after the command line is upper-cased and rewritten.
  Switches sw;
  ReadSwitchFlags(formats::UpperAscii(RewriteDashSwitches("-offline -more")), sw);
  EXPECT_TRUE(sw.offline && sw.more && sw.cdImport);
}

TEST(Switches, WordSwitches) {
  Switches sw;
  std::string line =
      formats::UpperAscii(RewriteDashSwitches("/basedir=e:\\pub -delreqX /BASEDIR=F:\\CD-ROM"));
  ReadWordSwitches(line, line, sw);
  EXPECT_EQ(sw.baseDir, "F:\\CD-ROM\\");  // the last such word wins
  EXPECT_EQ(sw.baseDrive, "F:");
  EXPECT_TRUE(sw.deleteReview);

  Switches one;
  ReadWordSwitches("/BASEDIR=E:\\", "/BASEDIR=E:\\", one);
  EXPECT_EQ(one.baseDir, "E:\\");
  EXPECT_FALSE(one.deleteReview);
}

// Only words that start with a slash or dash are judged, so "word" and X/DELREQ pass. Known
// switches match in either case and may have more text behind them, as in /DELREQ2. Unknown words
// are returned as they were typed, a lone dash among them.
TEST(Switches, WordsThatNameNoSwitch) {
  EXPECT_EQ(UnknownSwitchWords("/OFLINE -mono /cdimport -x word /BASEDIR=/srv/x /DELREQ2 "
                               "X/DELREQ /OFFLINEONLY/H /? -"),
            (std::vector<std::string>{"/OFLINE", "-x", "-"}));
  EXPECT_EQ(UnknownSwitchWords(""), std::vector<std::string>{});
}

// The number is read from the start of the value, and what follows it is dropped: " 12x" is 12.
// Unset, empty, zero or without a number means task 1. The text keeps a fraction while the number
// is rounded, halves to the even side: 2.5 gives 2, 3.5 gives 4.
TEST(Switches, TaskNumber) {
  struct Case {
    std::optional<std::string> value;
    const char* text;
    int16_t number;
  } cases[] = {
      {std::nullopt, "1", 1}, {"", "1", 1},      {"0", "1", 1},
      {"07", "7", 7},         {"abc", "1", 1},   {" 12x", "12", 12},
      {"2.5", "2.5", 2},      {"3.5", "3.5", 4}, {"255", "255", 255},
  };
  for (const Case& c : cases) {
    TaskId id = TaskFromValue(c.value);
    EXPECT_EQ(id.text, c.text) << c.value.value_or("(unset)");
    EXPECT_EQ(id.number, c.number) << c.value.value_or("(unset)");
  }
}

// A part whose value is 0 is left out of the line, blanks included. Under OS/2 the DOS version
// serves to name the system, 20.30 as Warp 3 and 20.11 as 2.11, and is not shown itself. The
// column is (80 - length) / 2, so a length of 30 gives 25.
TEST(Screen, SystemAndDeviceLines) {
  EXPECT_EQ(SystemLine(486, 387, 0, "6.22"), " CPU 80486  FPU 387  DOS 6.22 ");
  EXPECT_EQ(SystemLine(386, 0, 2, "6.22"), " CPU 80386  Multitasker Windows  DOS 6.22 ");
  EXPECT_EQ(SystemLine(486, 0, 3, "20.30"), " CPU 80486  Multitasker OS/2 Warp 3 (DOS) ");
  EXPECT_EQ(SystemLine(486, 0, 3, "20.11"), " CPU 80486  Multitasker OS/2 2.11 (DOS) ");
  EXPECT_EQ(SystemLine(486, 0, -1, "5.0"), " CPU 80486  Multitasker Desqview  DOS 5.0 ");
  EXPECT_EQ(DeviceLine(0, 0, 0), "");
  EXPECT_EQ(DeviceLine('R', 4000000, 'E'), " Ramdisk R: 4000000 Byte  CD-Rom E: detected ");
  EXPECT_EQ(DeviceLine(0, 0, 'F'), " CD-Rom F: detected ");
  EXPECT_EQ(shared::CentredColumn(31), 24);  // 24.5 rounds to the even 24
  EXPECT_EQ(shared::CentredColumn(33), 24);  // 23.5 rounds to the even 24
  EXPECT_EQ(shared::CentredColumn(30), 25);
}

TEST(Screen, HeaderText) {
  EXPECT_EQ(HeaderText("Saturday, 1st January 2000"),
            "\r\n----------  Saturday, 1st January 2000 ZOV_Index v1.18 working");
}

// Lays out one record: 41 bytes of path, then 18 of password, the rest zero. A path of 41
// characters fills its field and leaves no NUL, the case of the full name below.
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
  std::string full(41, 'A');
  EXPECT_FALSE(ParsePasswordEntry(Entry(full, "x")).usable);  // no NUL in the field
  // The password ends at the first control character, and blanks before that are cut. The length
  // is given so that the NUL and the junk behind it really are in the string.
  EXPECT_EQ(PasswordFromField(std::string("PW  \0junk", 9)), "PW");
  EXPECT_EQ(PasswordFromField(std::string("AB \x01"
                                          "CD",
                                          6)),
            "AB");
  // Exactly 18 characters: a password may fill its field without a NUL, unlike a path.
  EXPECT_EQ(PasswordFromField("EIGHTEEN-CHARS-PW!"), "EIGHTEEN-CHARS-PW!");
}

// The directory ends at the first blank and the run of blanks after it is skipped. A line without
// a second part gives no result, and a longer text is cut to 40 characters, here from 50.
TEST(ZoneLists, SplitLine) {
  auto z = SplitZoneLine("C:\\ZONE2   2:");
  ASSERT_TRUE(z);
  EXPECT_EQ(z->directory, "C:\\ZONE2");
  EXPECT_EQ(z->text, "2:");
  EXPECT_FALSE(SplitZoneLine("C:\\ALONE"));
  auto longText = SplitZoneLine("C:\\Z " + std::string(50, '9'));
  EXPECT_EQ(longText->text.size(), 40u);
}

}  // namespace
}  // namespace indexer
