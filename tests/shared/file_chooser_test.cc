/*
 * Runs FindFile on a small file tree mapped to drives C: and D:, with scripted keys in place of a
 * user. FindFile takes the file spec by reference, writes it back as a full upper-case path and
 * returns the match, or an empty string when nothing is found or chosen. Several matches open a
 * list box, whose screen is checked from a dump taken in the middle of the key script.
 */
#include "shared/file_chooser.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/config.h"
#include "platform/dir.h"
#include "platform/kit.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace shared {
namespace {

class FindFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // B.TXT is written before A.TXT, so a sorted listing differs from the order of creation.
    for (const char* f : {"c/B.TXT", "c/A.TXT", "c/C.DOC", "c/SUB/X.TXT", "c/SUB/Y.TXT",
                          "c/SUB/Z.ZIP", "d/ONLY.DAT"})
      testsupport::WriteFileText(dir_ / f, "x");
    platform::Config c = platform::ConfigFromEnvironment();
    c.drives = platform::ParseDriveMap("C:=" + (dir_ / "c") + ";D:=" + (dir_ / "d"));
    c.screenMode = "none";
    c.screenDump.clear();
    c.keyScript.clear();
    c.trace.clear();
    c.clockStart = "1995-05-20 10:00:00";
    platform::testing::ResetAll(c);
    // Specs without a drive letter, such as "\SUB\Z.*", are completed from the current drive.
    platform::ChDrive('C');
  }
  testsupport::TempDir dir_;
};

TEST_F(FindFileTest, OneMatchIsTheResult) {
  std::string spec = "C:\\*.DOC";
  EXPECT_EQ(FindFile(spec, 0, 0), "C:\\C.DOC");
  EXPECT_EQ(spec, "C:\\*.DOC");
  // The blanks are trimmed and the bare drive becomes "D:\*.*", which matches one file, so no key
  // is needed.
  spec = " d: ";
  EXPECT_EQ(FindFile(spec, 0, 0), "D:\\ONLY.DAT");
  EXPECT_EQ(spec, "D:\\*.*");
}

TEST_F(FindFileTest, SpecForms) {
  struct {
    std::string spec, after, result;
  } cases[] = {
      {"c:sub\\*.zip", "C:\\SUB\\*.ZIP", "C:\\SUB\\Z.ZIP"},
      {"C:\\SUB", "C:\\SUB\\*.*", ""},  // a directory gets "\*.*" (three files: no key, cancelled)
      {"C:\\SUB\\", "C:\\SUB\\*.*", ""},
      {"\\SUB\\Z.*", "C:\\SUB\\Z.*", "C:\\SUB\\Z.ZIP"},
      {"SUB\\z.zip", "C:\\SUB\\Z.ZIP",
       "C:\\SUB\\Z.ZIP"},  // relative: through the current directory
  };
  for (const auto& c : cases) {
    std::string spec = c.spec;
    EXPECT_EQ(FindFile(spec, 0, 0), c.result) << c.spec;
    EXPECT_EQ(spec, c.after) << c.spec;
  }
  platform::ChDir("C:\\SUB");
  std::string spec = "";
  // The list holds X.TXT, Y.TXT and Z.ZIP, so one Down from the top reaches Y.TXT.
  platform::testing::PushKeys("{Down}{Enter}");
  EXPECT_EQ(FindFile(spec, 0, 0), "C:\\SUB\\Y.TXT");
  EXPECT_EQ(spec, "C:\\SUB\\*.*");
}

TEST_F(FindFileTest, NoMatch) {
  std::string d = dir_ / "d.dump";
  // The dump runs while the message is still on the screen; Enter then dismisses it.
  platform::testing::PushKeys("{dump " + d + "}{Enter}");
  std::string spec = "C:\\*.ZZZ";
  EXPECT_EQ(FindFile(spec, 0, 0), "");
  EXPECT_NE(testsupport::ReadFileText(d).find("No match found"), std::string::npos);
  spec = "Q:\\*.*";  // not mapped
  EXPECT_EQ(FindFile(spec, 0, 0), "");
  spec = "C:\\NODIR\\*.*";
  EXPECT_EQ(FindFile(spec, 0, 0), "");
}

TEST_F(FindFileTest, ChooserListsTheMatchesSorted) {
  std::string d = dir_ / "d.dump";
  platform::PrintAt(10, 1, std::string(80, '.'), 0x07);
  platform::testing::PushKeys("{dump " + d + "}{Down}{Enter}");
  std::string spec = "C:\\*.TXT";
  EXPECT_EQ(FindFile(spec, 0, 0), "C:\\B.TXT");
  // A dumped row takes 81 bytes, 80 characters and one more, so row 7 starts at offset 486. The
  // substr offsets below count from 0: offset 22 is column 23.
  auto row = [&](int r) { return testsupport::ReadFileText(d).substr((r - 1) * 81, 80); };
  EXPECT_EQ(row(6).substr(35, 10), " FindFile ");
  EXPECT_EQ(row(6).substr(22, 1), "\xC9");
  EXPECT_EQ(row(6).substr(57, 1), "\xBB");
  EXPECT_EQ(row(7).substr(24, 9), "Path: C:\\");
  EXPECT_EQ(row(10).substr(25, 12), "A.TXT       ");
  EXPECT_EQ(row(11).substr(25, 12), "B.TXT       ");
  EXPECT_NE(row(11).find("OK"), std::string::npos);
  EXPECT_NE(row(17).find("Cancel"), std::string::npos);
  EXPECT_EQ(platform::ScreenRow(10), std::string(80, '.'));

  platform::testing::PushKeys("{Esc}");
  EXPECT_EQ(FindFile(spec, 0, 0), "");
  EXPECT_EQ(FindFile(spec, 0, 0), "");  // no input left: cancelled
}

// "Path: " and the 34 characters of the full directory make 40, more than the 34 columns inside
// the frame, so the middle directories give way to "...".
TEST_F(FindFileTest, LongPathIsShortened) {
  std::string deep = "c/ALPHA/BRAVO/CHARLIE/DELTA/ECHO";
  testsupport::WriteFileText(dir_ / (deep + "/ONE.TXT"), "1");
  testsupport::WriteFileText(dir_ / (deep + "/TWO.TXT"), "2");
  std::string d = dir_ / "d.dump";
  platform::testing::PushKeys("{dump " + d + "}{Esc}");
  std::string spec = "C:\\ALPHA\\BRAVO\\CHARLIE\\DELTA\\ECHO\\*.TXT";
  EXPECT_EQ(FindFile(spec, 0, 0), "");
  std::string path = testsupport::ReadFileText(d).substr(6 * 81 + 24, 32);
  EXPECT_EQ(path.substr(0, 6), "Path: ");
  EXPECT_NE(path.find("C:\\...\\"), std::string::npos) << path;
  EXPECT_NE(path.find("ECHO\\"), std::string::npos) << path;
}

}  // namespace
}  // namespace shared
