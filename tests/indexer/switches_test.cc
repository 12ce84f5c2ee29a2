// The command line of zovindex: the switches and the task number.
#include "indexer/switches.h"

#include <gtest/gtest.h>

#include "formats/field.h"

namespace indexer {
namespace {

// Only a dash that begins a word is changed, so the one inside CD-ROM stays. A dash at the very
// start of the line comes back with a blank before the slash, so the result can be one character
// longer than the input.
TEST(Switches, DashesBecomeSlashesAtTheStartOfWords) {
  EXPECT_EQ(RewriteDashSwitches("-offline -more"), " /offline /more");
  EXPECT_EQ(RewriteDashSwitches("/BASEDIR=D:\\CD-ROM -MONO"), "/BASEDIR=D:\\CD-ROM /MONO");
  EXPECT_EQ(RewriteDashSwitches(""), "");
}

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
  // The flags are searched for as parts of the line, not as whole words: X/MONOY sets mono, and
  // /OFFLINEONLY sets offline too. Offline in turn sets cdImport. That is why host paths are left
  // out of the search: /HOME would otherwise count as /H.
  for (const Case& c : cases) {
    // A new object for each line, so that no flag is carried over from the case before.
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

TEST(Switches, WordsThatNameNoSwitch) {
  // The words go in as typed, in either case and with dash or slash, and come back as typed.
  // "word" is not reported since it bears no switch sign, while a lone dash is.
  EXPECT_EQ(UnknownSwitchWords("/OFLINE -mono /cdimport -x word /BASEDIR=/srv/x /DELREQ2 "
                               "X/DELREQ /OFFLINEONLY/H /? -"),
            (std::vector<std::string>{"/OFLINE", "-x", "-"}));
  EXPECT_EQ(UnknownSwitchWords(""), std::vector<std::string>{});
}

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

}  // namespace
}  // namespace indexer
