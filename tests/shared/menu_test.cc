/*
 * Drives the horizontal MenuBar and the PullDownMenu with scripted keys and checks the choice and
 * the screen. Both take a vector whose element 0 holds one hot letter per item and whose later
 * elements are the labels, with "&" before the marked letter. Choices count from 1, and 0 means
 * that nothing was chosen. The arguments passed by reference also return adjusted values, such as
 * the item count or the menu's position.
 */
#include "shared/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/kit.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/quiet_platform.h"
#include "support/temp_dir.h"

namespace shared {
namespace {

void Fresh() { testsupport::ResetQuietPlatform(); }

// The high byte of a screen cell is its attribute, the low byte its character.
int AttrAt(int row, int col) { return platform::CellAt(0, row, col) >> 8; }

// File (F), Save (disabled), Edit (E).
const std::vector<std::string> kBar = {"F E", "&File", "&Save", "&Edit"};

// The blank in "F E" disables Save. The choice 9 lies outside the bar and comes back as 1. With -1
// as the sixth argument the bar is drawn without waiting for keys; the key tests pass 0 there.
TEST(MenuBar, DrawsItemsAndAddsHelp) {
  Fresh();
  int16_t count = 3, choice = 9;
  MenuBar(1, 0x70, count, kBar, choice, -1, 0, "", 0, 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(choice, 1);
  std::string row = platform::ScreenRow(1);
  EXPECT_EQ(row.substr(0, 20), "  File  Save  Edit  ");
  EXPECT_EQ(row.substr(74, 4), "Help");
  EXPECT_EQ(AttrAt(1, 1), 0x70);
  EXPECT_EQ(AttrAt(1, 3), 0x0E);  // the current item
  EXPECT_EQ(AttrAt(1, 6), 0x0E);
  EXPECT_EQ(AttrAt(1, 9), 0x78);   // disabled: dark grey
  EXPECT_EQ(AttrAt(1, 15), 0x7F);  // the marked letter in bright white
  EXPECT_EQ(AttrAt(1, 16), 0x70);
  EXPECT_EQ(AttrAt(1, 75), 0x7F);  // H of Help
}

// Help takes columns 75 to 78, and the last item must end by column 73 to leave a gap. Items start
// at column 3 with two blanks between them, so widths 35 and 34 give 3-37 and 40-73, which just
// fits.
TEST(MenuBar, NoHelpWhenTheItemsReachColumn74) {
  Fresh();
  std::vector<std::string> items = {"AB", std::string(36, 'a'), std::string(36, 'b')};
  int16_t count = 2, choice = 1;
  MenuBar(1, 0x70, count, items, choice, -1, 0, "", 0, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(platform::ScreenRow(1).substr(74, 4), "bb  ");  // columns 3-38 and 41-76
  Fresh();
  items = {"AB", std::string(35, 'a'), std::string(35, 'b')};  // ends in column 74
  MenuBar(1, 0x70, count, items, choice, -1, 0, "", 0, 0);
  EXPECT_EQ(count, 2);
  Fresh();
  items = {"AB", std::string(35, 'a'), std::string(34, 'b')};  // ends in column 73
  MenuBar(1, 0x70, count, items, choice, -1, 0, "", 0, 0);
  EXPECT_EQ(count, 3);
}

// The arrows do stop on a disabled item, and Help counts as item 4: two Lefts from item 1 go to 4
// and then to 3. PgUp, PgDn and Del end the bar with -1, -2 and -3.
TEST(MenuBar, Keys) {
  struct {
    std::string keys;
    int16_t autoSelect, choice;
  } cases[] = {
      {"{Enter}", 0, 1},
      {"{Down}", 0, 1},
      {"{Right}{Right}{Enter}", 0, 3},
      {"{Right}{Enter}", 0, 0},       // Save is disabled: Enter does nothing, then no input
      {"{Left}{Left}{Enter}", 0, 3},  // wraps over Help
      {"e", 0, 0},                    // selects without choosing
      {"e{Enter}", 0, 3},
      {"E", -1, 3},  // AutoSelect chooses at once
      {"s", -1, 0},  // a disabled item has no hot letter
      {"{Esc}", 0, 0},
      {"{PgUp}", 0, -1},
      {"{PgDn}", 0, -2},
      {"{Del}", 0, -3},
  };
  for (const auto& c : cases) {
    Fresh();
    platform::testing::PushKeys(c.keys);
    // The count is set anew for each case because MenuBar writes back the total with Help
    // included.
    int16_t count = 3, choice = 1;
    MenuBar(2, 0x70, count, kBar, choice, 0, 0, "", 0, c.autoSelect);
    EXPECT_EQ(choice, c.choice) << c.keys;
  }
}

TEST(MenuBar, HelpItemAndF1ShowHelp) {
  Fresh();
  testsupport::TempDir dir;
  // The help file's name is the base name "MAIN" followed by the number of the current item, here
  // 3 for Edit.
  testsupport::WriteFileText(dir / "MAIN3.HLP", "Edit menu help\r\n");
  setenv("HELP", dir.path().c_str(), 1);
  std::string d1 = dir / "d1", d2 = dir / "d2";
  platform::testing::PushKeys("{Right}{Right}{F1}{dump " + d1 + "}{Esc}{Right}{Enter}{dump " + d2 +
                              "}{Esc}{Esc}");
  int16_t count = 3, choice = 1;
  MenuBar(1, 0x70, count, kBar, choice, 0, -1, "MAIN", 0, 0);
  EXPECT_EQ(choice, 0);
  EXPECT_NE(testsupport::ReadFileText(d1).find("Edit menu help"), std::string::npos);
  EXPECT_NE(testsupport::ReadFileText(d2).find("MAIN3"), std::string::npos);  // the topic list
  // The environment belongs to the whole process, so the variable would otherwise stay set for
  // later tests.
  unsetenv("HELP");
}

// Alpha, Beta, a separator, Cut.
const std::vector<std::string> kMenu = {"AB#C", "&Alpha", "&Beta", "-", "&Cut"};

// The separator has a number too, marked by "#" in the letters, so Cut is choice 4. Left and Right
// end the menu with choice 0, set sideways to -1 and move menuNumber by one, which tells the
// caller which menu comes next.
TEST(PullDownMenu, Keys) {
  struct {
    std::string keys;
    int16_t autoSelect, choice, sideways, menuNumber;
  } cases[] = {
      {"{Enter}", 0, 1, 0, 3},
      {"{Down}{Down}{Enter}", 0, 4, 0, 3},        // the separator is skipped
      {"{Down}{Down}{Down}{Enter}", 0, 1, 0, 3},  // Down wraps to the first item
      {"{Down}{Down}{Up}{Enter}", 0, 2, 0, 3},
      {"{Up}", 0, 0, 0, 3},  // Up on the first item ends the menu
      {"{Right}", 0, 0, -1, 4},
      {"{Left}", 0, 0, -1, 2},
      {"c{Enter}", 0, 4, 0, 3},
      {"c", -1, 4, 0, 3},
      {"{Esc}", 0, 0, 0, 3},
      {"", 0, 0, 0, 3},
  };
  for (const auto& c : cases) {
    Fresh();
    platform::PrintAt(2, 1, std::string(80, '.'), 0x07);
    platform::testing::PushKeys(c.keys);
    // Sideways starts at 5 so that a returned 0 proves it was written.
    int16_t row = 2, col = 10, count = 4, choice = 1, sideways = 5, menuNumber = 3;
    PullDownMenu(row, col, 0x70, 1, count, "", kMenu, choice, sideways, menuNumber, 0, "", 0,
                 c.autoSelect);
    EXPECT_EQ(choice, c.choice) << c.keys;
    EXPECT_EQ(sideways, c.sideways) << c.keys;
    EXPECT_EQ(menuNumber, c.menuNumber) << c.keys;
    EXPECT_EQ(platform::ScreenRow(2), std::string(80, '.')) << c.keys;  // closed
    EXPECT_EQ(platform::CloseWindow(0), 1);
  }
}

TEST(PullDownMenu, LayoutWithTitleAndSeparators) {
  Fresh();
  testsupport::TempDir dir;
  std::string d = dir / "d";
  platform::testing::PushKeys("{dump " + d + "}{Esc}");
  int16_t row = 2, col = 78, count = 4, choice = 0, sideways = 0, menuNumber = 1;
  PullDownMenu(row, col, 0x70, 2, count, "Edit", kMenu, choice, sideways, menuNumber, 0, "", 0, 0);
  // Width: "Alpha" 5 + 4 = 9 columns, kept inside 80: from column 72.
  EXPECT_EQ(col, 72);
  EXPECT_EQ(row, 2);
  auto line = [&](int r) { return testsupport::ReadFileText(d).substr((r - 1) * 81 + 71, 9); };
  EXPECT_EQ(line(2), "\xC9" + std::string(7, '\xCD') + "\xBB");
  EXPECT_EQ(line(3), "\xBA Edit  \xBA");
  EXPECT_EQ(line(4), "\xCC" + std::string(7, '\xCD') + "\xB9");
  EXPECT_EQ(line(5), "\xBA Alpha \xBA");
  EXPECT_EQ(line(6), "\xBA Beta  \xBA");
  EXPECT_EQ(line(7), "\xCC" + std::string(7, '\xCD') + "\xB9");
  EXPECT_EQ(line(8), "\xBA Cut   \xBA");
  EXPECT_EQ(line(9), "\xC8" + std::string(7, '\xCD') + "\xBC");
  // The first item is current.
  EXPECT_EQ(testsupport::ReadFileText(d).substr(25 * 81 + 4 * 161 + 73 * 2, 2), "0E");

  Fresh();
  row = 24;
  col = 1;
  PullDownMenu(row, col, 0x70, 1, count, "", kMenu, choice, sideways, menuNumber, 0, "", 0, 0);
  EXPECT_EQ(col, 2);   // at column 2 or more
  // Four items and two frame lines make six rows, and 25 - 6 + 1 = 20.
  EXPECT_EQ(row, 20);  // six rows fit from row 20
}

}  // namespace
}  // namespace shared
