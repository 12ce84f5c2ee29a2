/*
 * Checks the screen and path helpers against tables of inputs and expected results: centring text,
 * testing for a directory, joining two bytes, drawing a frame and naming video modes. The
 * functions with pure results are called directly. The others run on an emulated machine that
 * Fresh resets first, and are judged by what they leave on the screen or in the current drive and
 * directories. Yes and no are -1 and 0 throughout.
 */
#include "shared/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/config.h"
#include "platform/dir.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "support/temp_dir.h"

namespace shared {
namespace {

// Starts from the environment's settings but clears screen output, dump, keys and trace, so
// outside variables cannot disturb a test. An empty drives string keeps the environment's drive
// map.
void Fresh(bool mono = false, const std::string& drives = "") {
  platform::Config c = platform::ConfigFromEnvironment();
  if (!drives.empty()) c.drives = platform::ParseDriveMap(drives);
  c.screenMode = "none";
  c.screenDump.clear();
  c.keyScript.clear();
  c.monoVideo = mono;
  c.trace.clear();
  platform::testing::ResetAll(c);
}

TEST(SharedScreen, CenterText) {
  // CenterText returns the padded text and also trims its argument in place; both are checked. An
  // odd blank goes to the right: "abc" in 8 gets 2 blanks before and 3 after. Text wider than the
  // width comes back uncut.
  struct {
    std::string text;
    int16_t width;
    std::string result, trimmed;
  } cases[] = {
      {"  abc ", 8, "  abc   ", "abc"},    {"ab", 5, " ab  ", "ab"}, {"abc", 3, "abc", "abc"},
      {" abcdef ", 4, "abcdef", "abcdef"}, {"   ", 4, "    ", ""},   {"x", 0, "x", "x"},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(CenterText(t, c.width), c.result) << "[" << c.text << "]";
    EXPECT_EQ(t, c.trimmed) << "[" << c.text << "]";
  }
}

class DirExistsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDir("c/TEMP");
    dir_.MakeDir("d/OTHER");
    dir_.MakeDir("d/SUB");
    // D: has a current directory other than its root, so a change that is not put back shows. E:
    // points to a directory that does not exist and acts as a drive without a disk.
    Fresh(false,
          "C:=" + (dir_ / "c") + ";D:=" + (dir_ / "d") + ",cwd=\\OTHER;E:=" + (dir_ / "missing"));
    // The relative path "TEMP" is looked up on the current drive.
    platform::ChDrive('C');
  }
  testsupport::TempDir dir_;
};

TEST_F(DirExistsTest, Cases) {
  struct {
    std::string path;
    int16_t result;
    std::string after;
  } cases[] = {
      {"C:\\", -1, "C:\\"},
      {"C:\\TEMP\\", -1, "C:\\TEMP"},
      {"c:\\temp", -1, "c:\\temp"},
      {"TEMP", -1, "TEMP"},
      {"", 0, ""},
      {"C:\\NOPE\\", 0, "C:\\NOPE"},
      {"E:\\", 0, "E:\\"},  // drive not ready
      {"Q:\\", 0, "Q:\\"},  // not mapped
      {"D:\\SUB", -1, "D:\\SUB"},
      {dir_ / "d/SUB", -1, dir_ / "d/SUB"},  // host form: D:'s directory is put back too
      {dir_ / "d/NOPE", 0, dir_ / "d/NOPE"},
  };
  for (const auto& c : cases) {
    std::string p = c.path;
    EXPECT_EQ(DirExists(p), c.result) << c.path;
    EXPECT_EQ(p, c.after) << c.path;
    // These three checks run after each row, so a search that fails must also restore both
    // directories and the drive.
    EXPECT_EQ(platform::CurDir('C'), "C:\\") << c.path;
    EXPECT_EQ(platform::CurDir('D'), "D:\\OTHER") << c.path;
    EXPECT_EQ(platform::CurrentDrive(), 'C') << c.path;
  }
}

TEST(SharedScreen, MakeWord) {
  EXPECT_EQ(MakeWord(1, 2), 0x0201);
  EXPECT_EQ(MakeWord(0x34, 0x12), 0x1234);
  // The second argument is the high byte: 128 * 256 = 32768, which wraps to -32768 in 16 bits.
  EXPECT_EQ(MakeWord(0, 128), -32768);
  // A negative low byte keeps its sign bits; cut to FFh it would give 255.
  EXPECT_EQ(MakeWord(-1, 0), -1);
  EXPECT_EQ(MakeWord(255, 255), -1);
}

TEST(SharedScreen, DrawFrameStyleSixIsDoubleWithTopAndLeftHighlighted) {
  Fresh();
  // Row 3, column 5, 4 rows high and 10 wide, so the frame covers rows 3 to 6 and columns 5 to 14.
  // Columns count from 1, hence substr(4, 10).
  DrawFrame(3, 5, 4, 10, 6, 0x17);
  EXPECT_EQ(platform::ScreenRow(3).substr(4, 10), "\xC9" + std::string(8, '\xCD') + "\xBB");
  EXPECT_EQ(platform::ScreenRow(4).substr(4, 10), "\xBA" + std::string(8, ' ') + "\xBA");
  EXPECT_EQ(platform::ScreenRow(6).substr(4, 10), "\xC8" + std::string(8, '\xCD') + "\xBC");
  // A cell holds the attribute in its high byte and the character in the low one.
  auto attr = [](int r, int c) { return platform::CellAt(0, r, c) >> 8; };
  EXPECT_EQ(attr(3, 5), 0x17);  // 17h | 07h
  EXPECT_EQ(attr(3, 13), 0x17);
  EXPECT_EQ(attr(4, 5), 0x17);
  // With bit 3 set the light attribute is OR 0Fh.
  Fresh();
  // 18h OR 0Fh gives 1Fh, so the highlighted cells now differ from the rest. With 17h both looked
  // the same.
  DrawFrame(3, 5, 4, 10, 6, 0x18);
  EXPECT_EQ(attr(3, 5), 0x1F);
  EXPECT_EQ(attr(3, 13), 0x1F);
  EXPECT_EQ(attr(3, 14), 0x18);  // top-right corner not highlighted
  EXPECT_EQ(attr(5, 5), 0x1F);   // left side
  EXPECT_EQ(attr(6, 5), 0x1F);   // bottom-left corner
  EXPECT_EQ(attr(6, 6), 0x18);
  EXPECT_EQ(attr(5, 14), 0x18);  // right side
  EXPECT_EQ(attr(4, 6), 0x18);   // inside blank in the attribute
}

TEST(SharedScreen, ScreenModes) {
  // Input is the BIOS number, not the result number: 18 gives 12, while 12 itself is unknown and
  // gives -1.
  struct {
    int bios;
    int16_t mode;
  } cases[] = {{3, 0}, {18, 12}, {12, -1}, {7, 0},   {4, 1},
               {8, 3}, {19, 13}, {66, 4},  {20, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(ScreenModeFor(c.bios), c.mode) << c.bios;
  Fresh();
  EXPECT_EQ(CurrentScreenMode(), 0);
  Fresh(true);
  EXPECT_EQ(CurrentScreenMode(), 0);
}

TEST(SharedScreen, VideoInfo) {
  // The low byte is the adapter. In the high byte, bit 7 means monochrome and the rest counts
  // units of 16 KB: 8806h is adapter 6, monochrome, 8 * 16 = 128 KB. The Hercules row is without
  // colour although its bit 7 is clear.
  struct {
    uint16_t word;
    int16_t colour, mode, kb;
  } cases[] = {
      {0x8401, 0, 0, 64},     // monochrome display adapter, 4 units
      {0x1008, -1, 13, 256},  // VGA, 16 units
      {0x0402, -1, 2, 64},    // CGA
      {0x0203, 0, 3, 32},     // Hercules
      {0x0806, -1, 9, 128},   // EGA, colour display
      {0x8806, 0, 10, 128},   // EGA, monochrome display
      {0x0409, -1, 13, 64},   // MCGA
      {0x040C, -1, 99, 64},   // unknown adapter: mode unchanged
  };
  for (const auto& c : cases) {
    // 5 and 99 are no valid answers, so it shows whether a value was written. The unknown adapter
    // must leave 99 in mode.
    int16_t colour = 5, mode = 99, kb = 0;
    VideoInfoFor(c.word, colour, mode, kb);
    EXPECT_EQ(colour, c.colour) << std::hex << c.word;
    EXPECT_EQ(mode, c.mode) << std::hex << c.word;
    EXPECT_EQ(kb, c.kb) << std::hex << c.word;
  }
  // The emulated monochrome machine answers like the first row of the table, the default one like
  // the VGA row.
  Fresh(true);
  int16_t colour, mode = 99, kb;
  GetVideoInfo(colour, mode, kb);
  EXPECT_EQ(colour, 0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(kb, 64);
  Fresh();
  GetVideoInfo(colour, mode, kb);
  EXPECT_EQ(colour, -1);
  EXPECT_EQ(mode, 13);
  EXPECT_EQ(kb, 256);
}

}  // namespace
}  // namespace shared
