/*
 * Exercises the text-mode building blocks: windows, frames, painting, scrolling, message boxes,
 * prompts, help and word splitting. Drawing is checked by reading cells back from page 0. A box
 * that waits for a key is gone by the time its call returns, so those tests push a dump action
 * among the keys and examine the file it wrote while the box was up. Windows form a stack, and
 * CloseWindow returning 1 serves as proof that none was left open.
 */
#include "platform/kit.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/config.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/quiet_platform.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

void Fresh() { testsupport::ResetQuietPlatform(); }

// A cell is 16 bits with the attribute in the high byte and the character in the low byte: 0x1F20
// is a blank in attribute 0x1F. Rows and columns count from 1.
uint8_t AttrAt(int row, int col) { return static_cast<uint8_t>(CellAt(0, row, col) >> 8); }
char CharAt(int row, int col) { return static_cast<char>(CellAt(0, row, col) & 0xFF); }

// The page-0 rows of a dump taken by the key script while a box waits.
std::string DumpRows(const std::string& dump) { return dump.substr(0, 25 * 81); }

TEST(Kit, WindowSavesFramesShadowsAndRestores) {
  Fresh();
  for (int r = 1; r <= 25; ++r) PrintAt(r, 1, std::string(80, '.'), 0x17);
  // Row 5, column 10, 4 rows by 20 columns: the window covers rows 5 to 8 and columns 10 to 29,
  // which gives the four corners checked below.
  ASSERT_EQ(OpenWindow(5, 10, 4, 20, 0x70, 2, 1, 0), 0);
  EXPECT_EQ(CharAt(5, 10), '\xC9');
  EXPECT_EQ(CharAt(5, 29), '\xBB');
  EXPECT_EQ(CharAt(8, 10), '\xC8');
  EXPECT_EQ(CharAt(8, 29), '\xBC');
  EXPECT_EQ(CharAt(6, 10), '\xBA');
  EXPECT_EQ(CharAt(6, 11), ' ');
  EXPECT_EQ(AttrAt(6, 11), 0x70);
  // Shadow: two columns on the right (rows 6-9) and the row below (cols 12-31).
  EXPECT_EQ(CellAt(0, 6, 30), 0x082E);
  // The shadow keeps the character below it, here the dot 0x2E, and changes only its attribute to
  // 0x08.
  EXPECT_EQ(CellAt(0, 9, 31), 0x082E);
  EXPECT_EQ(CellAt(0, 9, 12), 0x082E);
  // The lower shadow starts two columns in from the left edge, so column 11 keeps its old
  // attribute.
  EXPECT_EQ(CellAt(0, 9, 11), 0x172E);
  // The right shadow starts one row below the top, so row 5 is untouched.
  EXPECT_EQ(CellAt(0, 5, 30), 0x172E);

  ASSERT_EQ(OpenWindow(6, 12, 3, 5, 0x1F, 0, 0, 0), 0);
  EXPECT_EQ(CellAt(0, 7, 13), 0x1F20);
  // The window opened last closes first, which uncovers the outer frame again.
  EXPECT_EQ(CloseWindow(0), 0);
  EXPECT_EQ(CharAt(5, 10), '\xC9');
  EXPECT_EQ(CloseWindow(0), 0);
  // Each window gives back what it covered, shadow included, so the dots are complete again after
  // both are closed.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ScreenRow(r), std::string(80, '.'));
  EXPECT_EQ(AttrAt(9, 31), 0x17);
  EXPECT_EQ(CloseWindow(0), 1);
}

TEST(Kit, WindowThatDoesNotFitIsRefused) {
  Fresh();
  // The last row would be 22 + 5 - 1 = 26, beyond 25. The next call would end in column 75 + 10 -
  // 1 = 84, beyond 80, and the third starts in row 0.
  EXPECT_NE(OpenWindow(22, 10, 5, 10, 0x70, 1, 0, 0), 0);
  EXPECT_NE(OpenWindow(1, 75, 3, 10, 0x70, 1, 0, 0), 0);
  EXPECT_NE(OpenWindow(0, 1, 3, 10, 0x70, 1, 0, 0), 0);
  // A refused window is not put on the stack, so there is nothing to close.
  EXPECT_EQ(CloseWindow(0), 1);
  EXPECT_EQ(ScreenRow(22), std::string(80, ' '));
  // A shadow may run off the screen.
  EXPECT_EQ(OpenWindow(21, 70, 5, 11, 0x70, 1, 1, 0), 0);
  EXPECT_EQ(CloseWindow(0), 0);
}

TEST(Kit, FrameSets) {
  // The frames are 3 by 3, so the three strings are the whole picture. Styles 4 and 8 draw the
  // same characters, and style 0 draws blanks.
  struct {
    int style;
    std::string top, side, bottom;
  } cases[] = {
      {1, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"},
      {2, "\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"},
      {3, "\xD6\xC4\xB7", "\xBA \xBA", "\xD3\xC4\xBD"},
      {4, "\xD5\xCD\xB8", "\xB3 \xB3", "\xD4\xCD\xBE"},
      {8, "\xD5\xCD\xB8", "\xB3 \xB3", "\xD4\xCD\xBE"},
      {0, "   ", "   ", "   "},
  };
  for (const auto& c : cases) {
    Fresh();
    // These marks lie where the middle row of the frame goes; the expected blank between the sides
    // shows that a frame clears its inside.
    PrintAt(10, 1, "###", 0x07);
    DrawFrame(9, 1, 3, 3, c.style, 0x1E);
    EXPECT_EQ(ScreenRow(9).substr(0, 3), c.top) << c.style;
    EXPECT_EQ(ScreenRow(10).substr(0, 3), c.side) << c.style;
    EXPECT_EQ(ScreenRow(11).substr(0, 3), c.bottom) << c.style;
  }
  Fresh();
  DrawFrame(1, 1, 5, 2, 1, 0x70);  // too narrow
  DrawFrame(1, 1, 1, 9, 1, 0x70);  // too low
  EXPECT_EQ(ScreenRow(1), std::string(80, ' '));
}

TEST(Kit, FrameHighlightsLightenTwoSides) {
  // Style 6: set 2, top and left lighter.
  Fresh();
  DrawFrame(2, 2, 4, 6, 6, 0x17);
  EXPECT_EQ(CharAt(2, 2), '\xC9');
  // 0x17 already has its three low bits set, so OR 07h leaves it as it is. The same frame in 0x70
  // below tells the sides apart, 0x7F against 0x70.
  EXPECT_EQ(AttrAt(2, 2), 0x17 | 0x07);
  EXPECT_EQ(AttrAt(2, 6), 0x17);  // the top line without its last character
  EXPECT_EQ(AttrAt(2, 7), 0x17);
  EXPECT_EQ(AttrAt(2, 5), 0x17 | 0x07);
  Fresh();
  DrawFrame(2, 2, 4, 6, 6, 0x70);
  EXPECT_EQ(AttrAt(2, 2), 0x7F);
  EXPECT_EQ(AttrAt(3, 2), 0x7F);  // left side
  // The two shared corners are split: the bottom-left one goes with the left side and is
  // lightened, the top-right one goes with the right side and is not.
  EXPECT_EQ(AttrAt(5, 2), 0x7F);  // bottom-left corner
  EXPECT_EQ(AttrAt(5, 3), 0x70);  // rest of the bottom
  EXPECT_EQ(AttrAt(3, 7), 0x70);  // right side
  EXPECT_EQ(AttrAt(2, 7), 0x70);  // top-right corner
  // Style 10: set 2, right and bottom lighter (attribute with bit 3: OR 0Fh).
  Fresh();
  DrawFrame(2, 2, 4, 6, 10, 0x18);
  // The mirror image of style 6: now the top-right corner is lightened and the bottom-left one
  // keeps 0x18.
  EXPECT_EQ(AttrAt(2, 7), 0x1F);
  EXPECT_EQ(AttrAt(3, 7), 0x1F);
  EXPECT_EQ(AttrAt(5, 3), 0x1F);
  EXPECT_EQ(AttrAt(5, 2), 0x18);
  EXPECT_EQ(AttrAt(2, 2), 0x18);
}

TEST(Kit, PaintAndScroll) {
  Fresh();
  for (int r = 1; r <= 5; ++r) PrintAt(r, 1, std::string(5, static_cast<char>('0' + r)), 0x07);
  // Covers rows 2 and 3, columns 2 to 4. Only attributes change: the digit 2 stays 0x32 in a cell
  // that becomes 0x4E32, and column 5 keeps 0x07.
  PaintBox(2, 2, 2, 3, 0x4E);
  EXPECT_EQ(CellAt(0, 2, 2), 0x4E32);
  EXPECT_EQ(CellAt(0, 3, 4), 0x4E33);
  EXPECT_EQ(CellAt(0, 3, 5), 0x0733);

  ScrollBox(0, 1, 1, 5, 5, 1, 0x1F);  // up
  EXPECT_EQ(ScreenRow(1).substr(0, 6), "22222 ");
  EXPECT_EQ(ScreenRow(4).substr(0, 5), "55555");
  // The row that becomes free is filled with blanks in the attribute passed to the call.
  EXPECT_EQ(CellAt(0, 5, 1), 0x1F20);
  ScrollBox(1, 1, 1, 5, 5, 2, 0x07);  // down
  EXPECT_EQ(ScreenRow(1).substr(0, 5), "     ");
  // The steps build on each other: after the scroll up the rows hold 2, 3, 4, 5 and blank, so two
  // lines down bring the twos to row 3.
  EXPECT_EQ(ScreenRow(3).substr(0, 5), "22222");
  ScrollBox(2, 3, 1, 3, 5, 2, 0x07);  // left
  EXPECT_EQ(ScreenRow(3).substr(0, 5), "222  ");
  ScrollBox(3, 3, 1, 3, 5, 1, 0x07);  // right
  EXPECT_EQ(ScreenRow(3).substr(0, 5), " 222 ");
  ScrollBox(0, 1, 1, 5, 5, 0, 0x07);  // 0 lines: blank
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(ScreenRow(r).substr(0, 5), "     ");
}

TEST(Kit, ErrorBoxWithoutInputReturnsAtOnce) {
  Fresh();
  ErrorBox(9, "File not found!", 0, 0);
  EXPECT_EQ(ScreenRow(9), std::string(80, ' '));
  EXPECT_EQ(CloseWindow(0), 1);
  // A made-up Enter would show as synth in the trace, so its absence proves that the box did not
  // ask for a key at all.
  for (const auto& e : testing::TraceEvents()) EXPECT_EQ(e.find("synth"), std::string::npos);
}

TEST(Kit, ErrorBoxShowsTitleMessageAndButtonUntilConfirmed) {
  Fresh();
  testsupport::TempDir dir;
  // The x does not confirm the box: the dump that follows it still finds the box on the screen.
  testing::PushKeys("x{dump " + (dir / "d") + "}{Enter}z");
  ErrorBox(9, "Bad record length!", 0, 0);
  std::string rows = DumpRows(testsupport::ReadFileText(dir / "d"));
  EXPECT_NE(rows.find("Error"), std::string::npos);
  EXPECT_NE(rows.find("Bad record length!"), std::string::npos);
  EXPECT_NE(rows.find("Okay"), std::string::npos);
  EXPECT_EQ(ScreenRow(9), std::string(80, ' '));
  EXPECT_EQ(GetKey(), 'z');  // Enter confirmed the box; the next key is left
}

TEST(Kit, VerifyBoxAnswers) {
  // -1 stands for Yes and 0 for No. Without input, or on Enter, the selected button counts, which
  // is the default at first. The letters answer at once in either case, Esc means No even if Yes
  // is the default, Right and Tab change the button, and other keys are ignored.
  struct {
    int deflt;
    std::string keys;
    int answer;
  } cases[] = {
      {-1, "", -1},
      {0, "", 0},
      {-1, "{Enter}", -1},
      {0, "{Enter}", 0},
      {0, "y", -1},
      {-1, "N", 0},
      {-1, "{Esc}", 0},
      {-1, "{Right}{Enter}", 0},
      {0, "q{Tab}{Enter}", -1},
  };
  for (const auto& c : cases) {
    Fresh();
    testing::PushKeys(c.keys);
    EXPECT_EQ(VerifyBox(c.deflt, 9, "Unable to sort in Memory, use Disk", 0, 0), c.answer)
        << c.deflt << " " << c.keys;
    EXPECT_TRUE(KeysExhausted());
    EXPECT_EQ(ScreenRow(10), std::string(80, ' '));
  }
  Fresh();
  testsupport::TempDir dir;
  testing::PushKeys("{dump " + (dir / "d") + "}y");
  VerifyBox(-1, 9, "Unable to sort in Memory, use Disk", 0, 0);
  std::string rows = DumpRows(testsupport::ReadFileText(dir / "d"));
  // The question mark is added by the box; the caller passes the text without it.
  EXPECT_NE(rows.find("Unable to sort in Memory, use Disk?"), std::string::npos);
  EXPECT_NE(rows.find("Yes"), std::string::npos);
  EXPECT_NE(rows.find(" No "), std::string::npos);
}

TEST(Kit, KeyPromptShowsTheMessageOnTheBottomRow) {
  Fresh();
  PrintAt(25, 1, "status", 0x1F);
  testsupport::TempDir dir;
  testing::PushKeys("{dump " + (dir / "d") + "}{Esc}{F1}");
  EXPECT_EQ(KeyPrompt("Printer NOT Ready"), 27);
  std::string rows = DumpRows(testsupport::ReadFileText(dir / "d"));
  // A dumped row is 80 characters and a line end, so row 25 starts at 24 * 81.
  EXPECT_EQ(rows.substr(24 * 81, 17), "Printer NOT Ready");
  EXPECT_EQ(ScreenRow(25).substr(0, 7), "status ");
  // The prompt puts back the attributes of the row as well as its text.
  EXPECT_EQ(AttrAt(25, 1), 0x1F);
  EXPECT_EQ(KeyPrompt("again"), 0);  // an extended key has no character code
  // With no input left the prompt gets the made-up Enter, character 13.
  EXPECT_EQ(KeyPrompt("none left"), 13);
}

TEST(Kit, HelpTopicShowsTheFirstLinesOfTheFile) {
  Fresh();
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "help/INDEXER.HLP", "How the indexer works\r\nsecond line\r\n");
  // HELP names the directory in which a topic is looked up as a file with the extension HLP.
  setenv("HELP", (dir / "help").c_str(), 1);
  testing::PushKeys("{dump " + (dir / "d") + "}{Enter}");
  ShowHelpTopic(0, "", 1, "INDEXER");
  std::string rows = DumpRows(testsupport::ReadFileText(dir / "d"));
  EXPECT_NE(rows.find("How the indexer works"), std::string::npos);
  EXPECT_NE(rows.find("second line"), std::string::npos);
  EXPECT_EQ(CloseWindow(0), 1);

  testing::PushKeys("{dump " + (dir / "e") + "}{Enter}");
  ShowHelpTopic(0, "Help", 1, "MISSING");
  rows = DumpRows(testsupport::ReadFileText(dir / "e"));
  // A topic without a file still opens a box, with a message in place of the text.
  EXPECT_NE(rows.find("No help for MISSING"), std::string::npos);

  // No topic given: the topics to choose from; Enter opens the one chosen.
  testsupport::WriteFileText(dir / "help/ZOVIX.HLP", "Request processor\r\n");
  // Down moves from INDEXER to ZOVIX. The first dump catches the list and the second the opened
  // topic.
  testing::PushKeys("{dump " + (dir / "f") + "}{Down}{Enter}{dump " + (dir / "g") + "}{Esc}");
  ShowHelpTopic(0, "", 0, "");
  rows = DumpRows(testsupport::ReadFileText(dir / "f"));
  EXPECT_NE(rows.find("INDEXER"), std::string::npos);
  EXPECT_NE(rows.find("ZOVIX"), std::string::npos);
  rows = DumpRows(testsupport::ReadFileText(dir / "g"));
  EXPECT_NE(rows.find("Request processor"), std::string::npos);
  EXPECT_TRUE(KeysExhausted());
  EXPECT_EQ(CloseWindow(0), 1);
  // The variable belongs to the whole process, so it would otherwise still point to this directory
  // in later tests.
  unsetenv("HELP");
}

TEST(Kit, TakeWords) {
  struct {
    // The text is cut in place. Taking the first word also drops the blanks on both sides of it
    // but keeps those at the end; taking the last word does the reverse and keeps the blanks at
    // the start.
    std::string text, first, restFirst, last, restLast;
  } cases[] = {
      {"ZOVIX.EXE /T1 /X", "ZOVIX.EXE", "/T1 /X", "/X", "ZOVIX.EXE /T1"},
      {"  one   two  ", "one", "two  ", "two", "  one"},
      {"single", "single", "", "single", ""},
      {"   ", "", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(TakeFirstWord(t), c.first) << c.text;
    EXPECT_EQ(t, c.restFirst) << c.text;
    t = c.text;
    EXPECT_EQ(TakeLastWord(t), c.last) << c.text;
    EXPECT_EQ(t, c.restLast) << c.text;
  }
}

TEST(Kit, BitsAndMouse) {
  EXPECT_TRUE(BitIsSet(0x8000, 15));
  EXPECT_FALSE(BitIsSet(0x7FFF, 15));
  EXPECT_TRUE(BitIsSet(1, 0));
  // Bit numbers outside 0 to 15 answer false.
  EXPECT_FALSE(BitIsSet(0xFFFF, 16));
  EXPECT_FALSE(BitIsSet(1, -1));
  EXPECT_EQ(MouseReset(), 0);
  // Starting values other than 0 show that the call really writes all three.
  int b = 9, x = 9, y = 9;
  MouseState(b, x, y);
  EXPECT_EQ(b + x + y, 0);
}

}  // namespace
}  // namespace platform
