/*
 * Checks the one-line editor InputField, its drawing routine ShowInputField and the list box
 * PickList. Keys are queued before the call, which then consumes them; running out of keys acts as
 * Enter in a field and as cancel in a list. Results come back through the return value and the
 * reference arguments, while the picture is read from the live screen or from a dump made by a key
 * in the script. Each case resets the platform first, so that keys, screen and trace do not carry
 * over.
 */
#include "shared/input_field.h"

#include <gtest/gtest.h>

#include <algorithm>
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

void Fresh(bool mono = false) { testsupport::ResetQuietPlatform(mono); }

// Counts the beeps in the trace. Fresh starts the count again: the second half of
// AllowedCharactersOnly expects 1, not 2.
int Beeps() {
  auto ev = platform::testing::TraceEvents();
  return static_cast<int>(std::count(ev.begin(), ev.end(), "beep"));
}

// The rows of a dump file (page 0 characters).
std::string DumpRow(const std::string& path, int row) {
  // Rows count from 1 and take 81 bytes each, 80 characters and one more; row 16 starts at offset
  // 1215.
  return testsupport::ReadFileText(path).substr(static_cast<size_t>(row - 1) * 81, 80);
}

// Arguments for one InputField call. The window, allowed and exitCode members are also outputs, so
// a test can read them after the call.
struct Edit {
  int16_t length = 6, window = 0;
  std::string deflt, allowed, keys;
  int16_t password = 0, exitCode = 0;
};

// Places the field at row 16, column 16, which is why the screen checks start at offset 15. The
// reference lets the caller see what InputField writes back.
std::string Type(Edit& e) {
  platform::Locate(16, 16);
  platform::testing::PushKeys(e.keys);
  return InputField(e.length, e.window, e.deflt, e.allowed, 0, "", e.password, e.exitCode);
}

// Results are padded with blanks to the field length. Del pulls the rest of the text to the left,
// but Backspace blanks the character before the cursor and leaves the others in place: "ABC" with
// the cursor on C gives "A C". In insert mode a full field loses its last character. A cursor key
// or Ins pressed first keeps the default from being blanked by the next letter.
TEST(InputField, Editing) {
  struct {
    std::string deflt, keys, result;
    int16_t exitCode;
  } cases[] = {
      {"ABC", "{Enter}", "ABC   ", 0},
      {"ABC", "X{Enter}", "X     ", 0},  // the first key blanks the field
      {"ABC", "{Right}X{Enter}", "AXC   ", 0},
      {"ABCDEF", "{Ins}X{Enter}", "XABCDE", 0},
      {"ABCDEF", "{Del}{Enter}", "BCDEF ", 0},
      {"ABCDEF", "{Right}{Right}{C-End}{Enter}", "AB    ", 0},
      {"ABC", "{Right}{Right}{BS}{Enter}", "A C   ", 0},
      {"AB", "{End}X{Enter}", "ABX   ", 0},
      {"ABCDEF", "{End}{End}Z{Enter}", "ABCDEZ", 0},  // a full field: End is the last position
      {"", "{End}Q{Enter}", "Q     ", 0},
      {"ABC", "{Right}{Home}Z{Enter}", "ZBC   ", 0},
      {"ABC", "{Right}{Right}{Right}{Right}{Right}{Right}{Right}Z{Enter}", "ABC  Z", 0},
      {"ABC", "{Right}ZZZZZZZ{Enter}", "AZZZZZ", 0},  // the cursor stays on the last position
      {"ABCDEFGH", "{Enter}", "ABCDEF", 0},           // the default is cut to the length
      {"ABC", "{Right}X{Esc}", "ABC   ", 1},
      {"ABC", "{F2}", "ABC   ", 2},
      {"ABC", "{Up}", "ABC   ", 3},
      {"ABC", "{S-Tab}", "ABC   ", 3},
      {"ABC", "{Down}", "ABC   ", 4},
      {"ABC", "{Tab}", "ABC   ", 4},
      {"ABC", "{PgUp}", "ABC   ", 5},
      {"ABC", "{PgDn}", "ABC   ", 6},
      {"ABC", "", "ABC   ", 0},  // no input: Enter takes the default
  };
  for (const auto& c : cases) {
    Fresh();
    Edit e;
    e.deflt = c.deflt;
    e.keys = c.keys;
    EXPECT_EQ(Type(e), c.result) << c.deflt << " " << c.keys;
    EXPECT_EQ(e.exitCode, c.exitCode) << c.deflt << " " << c.keys;
    EXPECT_EQ(platform::ScreenRow(16).substr(15, 6), c.result) << c.keys;
  }
}

// X blanks the default and the later keys change the text further, so the original must be kept
// apart from the edited copy for Esc to bring it back. The field's cells keep attribute 0x70
// although the current attribute is 0x07 again.
TEST(InputField, EscRestoresTheDefaultAfterEdits) {
  Fresh();
  Edit e;
  e.deflt = "ABC";
  e.keys = "XYZ{Del}{Ins}Q{Esc}";
  EXPECT_EQ(Type(e), "ABC   ");
  EXPECT_EQ(e.exitCode, 1);
  EXPECT_FALSE(platform::CursorVisible());
  EXPECT_EQ(platform::CurrentAttribute(), 0x07);
  EXPECT_EQ(platform::CellAt(0, 16, 16) >> 8, 0x70);
}

// The exit code also carries a request into the call: with -68 coming in, F10 ends the field with
// code 7 and keeps the typed text. With 0 coming in F10 just beeps, as OtherKeysBeep shows.
TEST(InputField, HotKeyEndsWithSeven) {
  Fresh();
  Edit e;
  e.deflt = "ABC";
  e.keys = "X{F10}";
  e.exitCode = -68;
  EXPECT_EQ(Type(e), "X     ");
  EXPECT_EQ(e.exitCode, 7);
  Fresh();
  Edit f;  // Enter leaves the code as it came in
  f.keys = "{Enter}";
  f.exitCode = -68;
  Type(f);
  EXPECT_EQ(f.exitCode, -68);
}

TEST(InputField, PasswordShowsStars) {
  Fresh();
  testsupport::TempDir dir;
  Edit e;
  e.deflt = "SECRET";
  e.password = -1;
  e.keys = "{dump " + (dir / "a") + "}{End}{End}{Right}{Enter}";
  EXPECT_EQ(Type(e), "SECRET");
  EXPECT_EQ(DumpRow(dir / "a", 16).substr(15, 6), "******");
  Fresh();
  Edit f;  // stars up to the position before the cursor when that is further
  f.length = 8;
  f.deflt = "AB";
  f.password = -1;
  // Four Rights put the cursor on position 5, so four stars are shown although the text has two
  // characters.
  f.keys = "{Right}{Right}{Right}{Right}{dump " + (dir / "b") + "}{Enter}";
  Type(f);
  EXPECT_EQ(DumpRow(dir / "b", 16).substr(15, 8), "****    ");
}

TEST(InputField, AllowedCharactersOnly) {
  Fresh();
  Edit e;
  e.deflt = "123";
  e.allowed = "  0123456789 ";
  // The refused "a" beeps and leaves the cursor on position 4, where the 4 then goes.
  e.keys = "{End}a4{Enter}";
  EXPECT_EQ(Type(e), "1234  ");
  EXPECT_EQ(e.allowed, "0123456789");  // trimmed, written back
  EXPECT_EQ(Beeps(), 1);
  Fresh();
  Edit f;  // a refused first key still blanks the field
  f.deflt = "123";
  f.allowed = "0123456789";
  f.keys = "a{Enter}";
  EXPECT_EQ(Type(f), "      ");
  EXPECT_EQ(Beeps(), 1);
}

// Backspace on the first position, F10 without a hot key and a control character give one beep
// each, and none of them blanks the default.
TEST(InputField, OtherKeysBeep) {
  Fresh();
  Edit e;
  e.deflt = "AB";
  e.keys = "{BS}{F10}\x01{Enter}";
  EXPECT_EQ(Type(e), "AB    ");
  EXPECT_EQ(Beeps(), 3);
}

TEST(InputField, WindowScrolls) {
  Fresh();
  testsupport::TempDir dir;
  Edit e;
  e.length = 40;
  e.window = 10;
  e.keys = "ABCDEFGHIJ{dump " + (dir / "a") + "}KL{dump " + (dir / "b") + "}{Home}{dump " +
           (dir / "c") + "}{Enter}";
  EXPECT_EQ(Type(e), "ABCDEFGHIJKL" + std::string(28, ' '));
  EXPECT_EQ(e.window, 10);
  // Ten characters typed: the cursor sits on position 11, one past the window.
  EXPECT_EQ(DumpRow(dir / "a", 16).substr(15, 11), "BCDEFGHIJ  ");
  // The cursor is now on position 13, so the window of ten shows positions 4 to 13: D to L and a
  // blank. The eleventh character compared lies outside the window.
  EXPECT_EQ(DumpRow(dir / "b", 16).substr(15, 11), "DEFGHIJKL  ");
  EXPECT_EQ(DumpRow(dir / "c", 16).substr(15, 11), "ABCDEFGHIJ ");
  EXPECT_EQ(platform::ScreenRow(16).substr(15, 11), "ABCDEFGHIJ ");

  // A window of 0, or one as wide as the field or wider, means no scrolling: all 40 characters are
  // drawn and the width comes back as 0. The extra blank in the comparison shows that drawing
  // stops at the field's end.
  for (int16_t w : {0, 40, 50}) {
    Fresh();
    Edit f;
    f.length = 40;
    f.window = w;
    f.deflt = std::string(40, 'x');
    Type(f);
    EXPECT_EQ(f.window, 0) << w;
    EXPECT_EQ(platform::ScreenRow(16).substr(15, 41), std::string(40, 'x') + " ") << w;
  }
}

TEST(InputField, CursorIsHiddenWithItsNormalShapeAfterwards) {
  Fresh();
  Edit e;
  // Ins switches to insert mode before the field ends, so the checks show that the overwrite shape
  // is restored on leaving.
  e.keys = "{Ins}{Enter}";
  Type(e);
  // Neither VGA nor mono is screen mode 2: overwrite shape 11-12.
  EXPECT_FALSE(platform::CursorVisible());
  EXPECT_EQ(platform::CursorShapeFirst(), 11);
  EXPECT_EQ(platform::CursorShapeLast(), 12);
  EXPECT_EQ(platform::CursorRow(), 16);
  EXPECT_EQ(platform::CursorCol(), 16);
}

// The state keeps the visible range between calls, and the range moves just far enough to hold the
// cursor. Position 6 with width 4 gives 3 to 6 and column 5 + 6 - 3 = 8; position 2 then gives 2
// to 5 and column 5.
TEST(ShowInputField, KeepsTheCursorInsideTheVisiblePart) {
  Fresh();
  InputFieldState st;
  st.row = 3;
  st.startCol = 5;
  st.firstVisible = 1;
  st.lastVisible = 4;
  st.shapeFirst = 1;
  st.shapeLast = 12;
  const std::string field = "ABCDEFGHIJ";
  ShowInputField(st, 0, 6, field, 4);  // past the end: the window follows
  EXPECT_EQ(st.firstVisible, 3);
  EXPECT_EQ(st.lastVisible, 6);
  EXPECT_EQ(platform::ScreenRow(3).substr(4, 5), "CDEF ");
  EXPECT_EQ(platform::CursorCol(), 8);
  EXPECT_EQ(platform::CursorShapeFirst(), 1);
  ShowInputField(st, 0, 2, field, 4);  // before the start
  EXPECT_EQ(st.firstVisible, 2);
  EXPECT_EQ(st.lastVisible, 5);
  EXPECT_EQ(platform::ScreenRow(3).substr(4, 4), "BCDE");
  EXPECT_EQ(platform::CursorCol(), 5);
  // Position 3 is already inside 2 to 5, so the range stays. Stars cover positions 1 and 2, of
  // which position 2 is visible.
  ShowInputField(st, -1, 3, "AB        ", 4);  // stars up to the cursor - 1
  EXPECT_EQ(platform::ScreenRow(3).substr(4, 4), "*   ");
  EXPECT_EQ(platform::CellAt(0, 3, 5) >> 8, 0x70);
}

// The choice counts from 0, and -1 means cancelled. Up and Down stop at the ends of the list: four
// Downs stay on item 2, and Up then gives 1. Tab goes from the list to OK and then to Cancel.
TEST(PickList, ChoosesAndCancels) {
  const std::vector<std::string> items = {"alpha", "beta", "gamma"};
  struct {
    std::string keys;
    int16_t choice;
  } cases[] = {
      {"{Enter}", 0},
      {"{Down}{Enter}", 1},
      {"{Down}{Down}{Down}{Down}{Up}{Enter}", 1},
      {"{Up}{Enter}", 0},
      {"{Esc}", -1},
      {"{Tab}{Enter}", 0},                     // OK takes the current item
      {"{Down}{Tab}{Tab}{Enter}", -1},         // Cancel
      {"{S-Tab}{Enter}", -1},                  // Shift+Tab goes to Cancel
      {"{Tab}{Down}{S-Tab}{Down}{Enter}", 1},  // Down works only while the list has the focus
      {"", -1},                                // no input: cancelled
  };
  for (const auto& c : cases) {
    Fresh();
    platform::PrintAt(10, 1, std::string(80, '.'), 0x07);
    platform::testing::PushKeys(c.keys);
    int16_t choice = 99, attr = 0, mouse = -1;
    PickList(choice, "Pick one", items, attr, mouse);
    EXPECT_EQ(choice, c.choice) << c.keys;
    EXPECT_EQ(attr, 0x70);
    EXPECT_EQ(mouse, 0);
    EXPECT_EQ(platform::ScreenRow(10), std::string(80, '.'));
    EXPECT_EQ(platform::CloseWindow(0), 1);
  }
}

TEST(PickList, Layout) {
  Fresh();
  testsupport::TempDir dir;
  std::vector<std::string> items;
  for (int i = 0; i < 12; ++i) items.push_back("item " + std::to_string(i));
  items[3] = std::string(40, 'w');  // longer than 36: cut
  std::string d1 = dir / "d1", d2 = dir / "d2";
  platform::testing::PushKeys("{dump " + d1 +
                              "}{Down}{Down}{Down}{Down}{Down}{Down}{Down}"
                              "{Down}{Down}{Down}{dump " +
                              d2 + "}{Enter}");
  int16_t choice = 0, attr = 0x1F, mouse = 0;
  PickList(choice, "Choose an item", items, attr, mouse);
  EXPECT_EQ(choice, 10);
  // 36 + 24 = 60 columns, centred: columns 11-70, rows 5-20.
  EXPECT_EQ(DumpRow(d1, 5).substr(10, 1), "\xC9");
  EXPECT_EQ(DumpRow(d1, 5).substr(69, 1), "\xBB");
  EXPECT_EQ(DumpRow(d1, 20).substr(10, 1), "\xC8");
  EXPECT_EQ(DumpRow(d1, 5).substr(35, 10), " PickList ");
  EXPECT_NE(DumpRow(d1, 7).find("Choose an item"), std::string::npos);
  EXPECT_EQ(DumpRow(d1, 10).substr(13, 36), "item 0" + std::string(30, ' '));
  EXPECT_EQ(DumpRow(d1, 13).substr(13, 36), std::string(36, 'w'));
  EXPECT_EQ(DumpRow(d1, 18).substr(13, 6), "item 8");
  // The scroll bar stands right after the 36 item columns: 13 + 36 = 49.
  EXPECT_EQ(DumpRow(d1, 10).substr(49, 1), "\x18");
  EXPECT_EQ(DumpRow(d1, 11).substr(49, 1), "\xDB");  // the thumb at the top
  EXPECT_EQ(DumpRow(d1, 12).substr(49, 1), "\xB0");
  EXPECT_EQ(DumpRow(d1, 18).substr(49, 1), "\x19");
  EXPECT_NE(DumpRow(d1, 11).find("OK"), std::string::npos);
  EXPECT_NE(DumpRow(d1, 17).find("Cancel"), std::string::npos);
  // After ten Downs the list has scrolled: item 10 is on the last list row.
  EXPECT_EQ(DumpRow(d2, 18).substr(13, 7), "item 10");
  // Rows 10 to 18 show nine items, so with item 10 at the bottom the top one is 10 - 8 = 2.
  EXPECT_EQ(DumpRow(d2, 10).substr(13, 6), "item 2");
  // After 25 character rows of 81 bytes the dump holds attribute rows of 161 bytes, two hex digits
  // per column and one more byte. This reads row 18, column 14.
  std::string attrs = testsupport::ReadFileText(d2).substr(25 * 81 + 17 * 161 + 13 * 2, 2);
  EXPECT_EQ(attrs, "0E");  // the bar on a colour screen
  attrs = testsupport::ReadFileText(d2).substr(25 * 81 + 16 * 161 + 13 * 2, 2);
  EXPECT_EQ(attrs, "1F");
}

TEST(PickList, BarOnAMonochromeScreen) {
  Fresh(true);
  testsupport::TempDir dir;
  std::string d = dir / "d";
  platform::testing::PushKeys("{dump " + d + "}{Esc}");
  int16_t choice = 0, attr = 0x07, mouse = 0;
  PickList(choice, "", {"one", "two"}, attr, mouse);
  EXPECT_EQ(choice, -1);
  // Item width 12 -> 36 columns, centred from column 23; items from column 26.
  EXPECT_EQ(testsupport::ReadFileText(d).substr(25 * 81 + 9 * 161 + 25 * 2, 2), "70");
  EXPECT_EQ(testsupport::ReadFileText(d).substr(25 * 81 + 10 * 161 + 25 * 2, 2), "07");
}

}  // namespace
}  // namespace shared
