// The window kit: frames, windows that save the cells they cover, the
// modal boxes, the help viewer and the small text helpers.
#include "platform/kit.h"

#include <algorithm>
#include <vector>

#include "platform/config.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/internal.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "platform/screen.h"

namespace platform {
namespace {

struct Rect {
  int top, left, bottom, right;  // inclusive, 1-based
  // Cuts the rectangle to the screen. One wholly off the screen comes back with top > bottom or
  // left > right, so loops over it do nothing.
  Rect Clip() const {
    return {std::max(top, 1), std::max(left, 1), std::min(bottom, kRows), std::min(right, kCols)};
  }
  bool Empty() const { return top > bottom || left > right; }
  bool Contains(int r, int c) const { return r >= top && r <= bottom && c >= left && c <= right; }
};

// One entry of the window stack. The cells carry no coordinates, so OpenWindow and CloseWindow
// must walk the area in the same order, rows outside and columns inside.
struct SavedWindow {
  Rect area;                    // window and shadow, clipped
  std::vector<uint16_t> cells;  // row by row
};

struct KitState {
  std::vector<SavedWindow> windows;
};

// The stack of open windows, last opened at the back. As a function-local static it is built on
// first use, whatever the order of static initialisation.
KitState& St() {
  static KitState s;
  return s;
}

// Forgets open windows without putting their cells back on the screen.
internal::ResetRegistrar reset([] { St() = KitState{}; });

// Corner, horizontal, corner / vertical / corner, horizontal, corner.
constexpr unsigned char kFrames[4][6] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
};

std::string Chr(unsigned char c, size_t n = 1) { return std::string(n, static_cast<char>(c)); }

// Swaps background and text colour: 1Fh becomes 71h and 70h becomes 07h. The intensity bit of the
// text is dropped, since bit 7 of the result stays clear.
uint8_t Inverse(int attr) {
  return static_cast<uint8_t>(((attr & 0x07) << 4) | ((attr >> 4) & 0x0F));
}

// Text wider than the field loses its end. An odd blank goes to the right: 7 characters in 20
// columns start 6 columns in.
void Centre(int row, int left, int width, std::string_view text, int attr) {
  if (static_cast<int>(text.size()) > width) text = text.substr(0, static_cast<size_t>(width));
  PrintAt(row, left + (width - static_cast<int>(text.size())) / 2, text, attr);
}

// A box of `width` columns and 5 rows centred at `row` with its title in the
// top line; the cursor is hidden while it is open.
struct Box {
  int row, col, width;
  bool cursor;
  // The clamps keep the box on the screen whatever the caller passes, so OpenWindow accepts it and
  // the CloseWindow in the destructor has a matching entry. The width comes first because the
  // column is computed from it.
  Box(int r, int w, int attr, std::string_view title) : width(std::clamp(w, 12, kCols - 2)) {
    row = std::clamp(r, 1, kRows - 4);
    col = (kCols - width) / 2 + 1;
    // The earlier state is kept, not assumed visible, so a box opened over another leaves the
    // cursor hidden when it closes.
    cursor = CursorVisible();
    SetCursorVisible(false);
    OpenWindow(row, col, 5, width, attr, 2, 1, 0);
    if (!title.empty()) Centre(row, col, width, " " + std::string(title) + " ", attr);
  }
  ~Box() {
    // Closes whichever window was opened last, so windows opened while the box lives must be
    // closed before it goes.
    CloseWindow(0);
    SetCursorVisible(cursor);
  }
};

// Zero or a negative colour means the caller has no preference: then 70h on monochrome, else the
// box's own default.
int BoxAttr(int colour, int normal) {
  if (colour > 0) return colour & 0xFF;
  return Cfg().monoVideo ? 0x70 : normal;
}

// Returns a prefix to put straight before a file name. Unset gives "", thus the current directory;
// a trailing colon gets no backslash, because "C:\" would mean the root instead of the drive's
// current directory.
std::string HelpDirectory() {
  std::string dir = ToDosForm(GetEnv("HELP").value_or(""));
  if (!dir.empty() && dir.back() != '\\' && dir.back() != ':') dir += '\\';
  return dir;
}

// Shows lines in the help window until a key; with choose, Up and Down move
// a bar and Enter returns the line under it (else "").
std::string HelpWindow(int attr, std::string_view title, const std::vector<std::string>& lines,
                       bool choose) {
  constexpr int kTop = 2, kLeft = 3, kHeight = 22, kWidth = 76, kShown = kHeight - 2;
  bool cursor = CursorVisible();
  SetCursorVisible(false);
  OpenWindow(kTop, kLeft, kHeight, kWidth, attr, 2, 1, 0);
  if (!title.empty()) Centre(kTop, kLeft, kWidth, " " + std::string(title) + " ", attr);
  int current = 0, first = 0, count = static_cast<int>(lines.size());
  std::string chosen;
  for (;;) {
    for (int i = 0; i < kShown; ++i) {
      std::string text = first + i < count ? lines[static_cast<size_t>(first + i)] : "";
      // Pads or cuts to 72 columns, so each pass overwrites all of the previous text and the bar
      // has full width.
      text.resize(kWidth - 4, ' ');
      bool bar = choose && first + i == current && count > 0;
      PrintAt(kTop + 1 + i, kLeft + 2, text, bar ? Inverse(attr) : attr);
    }
    // Tested after drawing and before GetKey: without input GetKey would return Enter, which would
    // choose the line under the bar. Leaving here returns "".
    if (KeysExhausted()) break;
    int key = GetKey();
    if (!choose) break;
    if (key == kKeyUp && current > 0) --current;
    else if (key == kKeyDown && current + 1 < count) ++current;
    else if (key == kKeyEnter) {
      if (count > 0) chosen = lines[static_cast<size_t>(current)];
      break;
    } else if (key == kKeyEsc) break;
    first = std::clamp(first, current - kShown + 1, current);
  }
  CloseWindow(0);
  SetCursorVisible(cursor);
  return chosen;
}

}  // namespace

void DrawFrame(int row, int col, int height, int width, int style, int attr) {
  if (width <= 2 || height <= 1) return;
  unsigned char ch[6] = {' ', ' ', ' ', ' ', ' ', ' '};
  // Style 6 gives (6 - 1) % 4 = 1, the double set, and further down (6 - 1) / 4 = 1, the top and
  // left highlight.
  if (style >= 1) std::copy(kFrames[(style - 1) % 4], kFrames[(style - 1) % 4] + 6, ch);
  size_t inner = static_cast<size_t>(width - 2);
  std::string top = Chr(ch[0]) + Chr(ch[1], inner) + Chr(ch[2]);
  std::string side = Chr(ch[3]) + Chr(' ', inner) + Chr(ch[3]);
  std::string bottom = Chr(ch[4]) + Chr(ch[1], inner) + Chr(ch[5]);
  int last = row + height - 1, right = col + width - 1;
  PrintAt(row, col, top, attr);
  for (int r = row + 1; r < last; ++r) PrintAt(r, col, side, attr);
  PrintAt(last, col, bottom, attr);

  int highlight = (style - 1) / 4;
  // Styles 1 to 4 give 0 and stop here, as do styles below 1, because the division truncates
  // towards zero.
  if (highlight < 1 || highlight > 4) return;
  int light = ((attr & 0x08) || attr == 0x70) ? (attr | 0x0F) : (attr | 0x07);
  bool leftSide = highlight == 1 || highlight == 4;
  int sideCol = leftSide ? col : right;
  for (int r = row + 1; r < last; ++r) PrintAt(r, sideCol, Chr(ch[3]), light);
  switch (highlight) {
    case 1:
      // The substring leaves out the far corner, which belongs to a side that keeps the plain
      // attribute. The other cases split the corners in the same way.
      PrintAt(row, col, top.substr(0, inner + 1), light);
      PrintAt(last, col, Chr(ch[4]), light);
      break;
    case 2:
      PrintAt(row, right, Chr(ch[2]), light);
      PrintAt(last, col + 1, bottom.substr(1), light);
      break;
    case 3:
      PrintAt(row, col + 1, top.substr(1), light);
      PrintAt(last, right, Chr(ch[5]), light);
      break;
    case 4:
      PrintAt(row, col, Chr(ch[0]), light);
      PrintAt(last, col, bottom.substr(0, inner + 1), light);
      break;
  }
}

int OpenWindow(int row, int col, int height, int width, int attr, int frame, int shadow,
               int delay) {
  (void)delay;
  Rect win{row, col, row + height - 1, col + width - 1};
  // A refused window pushes nothing on the stack, so the caller must not pair it with CloseWindow,
  // which would then close an older window.
  if (height < 1 || width < 1 || row < 1 || col < 1 || win.bottom > kRows || win.right > kCols)
    return 1;
  // Row and column offset of the shadow, indexed by its number; any number outside 1 to 4 uses
  // entry 0.
  static const int kShift[5][2] = {{0, 0}, {1, 2}, {1, -2}, {-1, -2}, {-1, 2}};
  int s = (shadow >= 1 && shadow <= 4) ? shadow : 0;
  Rect shade{win.top + kShift[s][0], win.left + kShift[s][1], win.bottom + kShift[s][0],
             win.right + kShift[s][1]};
  SavedWindow saved;
  // The smallest rectangle around window and shadow. A window on rows 5-9, columns 10-29 with
  // shadow 1 saves rows 5-10, columns 10-31, including corner cells that neither covers.
  saved.area = Rect{std::min(win.top, shade.top), std::min(win.left, shade.left),
                    std::max(win.bottom, shade.bottom), std::max(win.right, shade.right)}
                   .Clip();
  // The cells must be read before anything is drawn, or closing would bring back the window
  // itself.
  for (int r = saved.area.top; r <= saved.area.bottom; ++r)
    for (int c = saved.area.left; c <= saved.area.right; ++c)
      saved.cells.push_back(CellAt(0, r, c));
  St().windows.push_back(std::move(saved));

  for (int r = win.top; r <= win.bottom; ++r) PrintAt(r, col, std::string(width, ' '), attr);
  if (frame >= 1 && frame <= 8) DrawFrame(row, col, height, width, frame, attr);
  if (s) {
    Rect sc = shade.Clip();
    for (int r = sc.top; r <= sc.bottom; ++r)
      for (int c = sc.left; c <= sc.right; ++c)
        if (!win.Contains(r, c))
          SetCell(0, r, c, static_cast<uint16_t>((CellAt(0, r, c) & 0xFF) | 0x0800));
  }
  return 0;
}

int CloseWindow(int delay) {
  (void)delay;
  auto& w = St().windows;
  if (w.empty()) return 1;
  // A reference into the stack, so the entry is popped only after its cells are written back.
  // Whatever was drawn over that area since the opening is lost.
  const SavedWindow& saved = w.back();
  size_t i = 0;
  for (int r = saved.area.top; r <= saved.area.bottom; ++r)
    for (int c = saved.area.left; c <= saved.area.right; ++c) SetCell(0, r, c, saved.cells[i++]);
  w.pop_back();
  return 0;
}

void PaintBox(int row, int col, int height, int width, int attr) {
  Rect a = Rect{row, col, row + height - 1, col + width - 1}.Clip();
  for (int r = a.top; r <= a.bottom; ++r)
    for (int c = a.left; c <= a.right; ++c)
      SetCell(0, r, c, static_cast<uint16_t>((CellAt(0, r, c) & 0xFF) | ((attr & 0xFF) << 8)));
}

void ScrollBox(int direction, int top, int left, int bottom, int right, int lines, int attr) {
  Rect a = Rect{top, left, bottom, right}.Clip();
  if (a.Empty()) return;
  int h = a.bottom - a.top + 1, w = a.right - a.left + 1;
  bool vertical = direction == 0 || direction == 1;
  int n = lines;
  // Zero, negative or too large a count becomes the full extent. Every source cell then lies
  // outside the rectangle, so all of it turns blank.
  if (n <= 0 || n > (vertical ? h : w)) n = vertical ? h : w;
  // Source offset for each target cell: up reads from below, down from above,
  // left from the right, right from the left.
  int dr = direction == 0 ? n : direction == 1 ? -n : 0;
  int dc = direction == 2 ? n : direction == 3 ? -n : 0;
  // Reading from a copy makes the order of writing irrelevant; in place, scrolling down would read
  // rows already overwritten.
  std::vector<uint16_t> before;
  for (int r = a.top; r <= a.bottom; ++r)
    for (int c = a.left; c <= a.right; ++c) before.push_back(CellAt(0, r, c));
  uint16_t blank = static_cast<uint16_t>(0x20 | ((attr & 0xFF) << 8));
  for (int r = a.top; r <= a.bottom; ++r)
    for (int c = a.left; c <= a.right; ++c) {
      // Scrolling rows 5-10 up by 2 fills row 5 from row 7, while rows 9 and 10 would read 11 and
      // 12, outside the rectangle, and become blank. An unknown direction has offsets 0 and
      // changes nothing.
      int sr = r + dr, sc = c + dc;
      SetCell(0, r, c,
              a.Contains(sr, sc) ? before[static_cast<size_t>((sr - a.top) * w + (sc - a.left))]
                                 : blank);
    }
}

void ErrorBox(int row, std::string_view message, int colour, int mouse) {
  (void)mouse;
  int attr = BoxAttr(colour, 0x4F);
  Box box(row, static_cast<int>(message.size()) + 6, attr, "Error");
  Centre(box.row + 1, box.col + 2, box.width - 4, message, attr);
  Centre(box.row + 3, box.col, box.width, "< Okay >", Inverse(attr));
  while (!KeysExhausted()) {
    int key = GetKey();
    if (key == kKeyEnter || key == kKeyEsc || key == ' ') break;
  }
}

int VerifyBox(int deflt, int row, std::string_view question, int colour, int mouse) {
  (void)mouse;
  int attr = BoxAttr(colour, 0x70);
  std::string text = std::string(question) + "?";
  // At least 24 columns, so that both buttons, placed from 8 left to 6 right of the middle, stay
  // inside the frame.
  Box box(row, std::max(static_cast<int>(text.size()) + 6, 24), attr, "");
  Centre(box.row + 1, box.col + 2, box.width - 4, text, attr);
  bool yes = deflt != 0;
  int mid = box.col + box.width / 2;
  for (;;) {
    PrintAt(box.row + 3, mid - 8, " Yes ", yes ? Inverse(attr) : attr);
    PrintAt(box.row + 3, mid + 3, " No ", yes ? attr : Inverse(attr));
    // Leaves with the current choice, which is the default unless earlier keys moved it.
    if (KeysExhausted()) break;
    int key = GetKey();
    if (key == 'y' || key == 'Y') {
      yes = true;
      break;
    }
    if (key == 'n' || key == 'N' || key == kKeyEsc) {
      yes = false;
      break;
    }
    if (key == kKeyEnter) break;
    // With two buttons, moving either way is the same toggle; the next pass redraws both.
    if (key == kKeyLeft || key == kKeyRight || key == kKeyTab || key == kKeyShiftTab) yes = !yes;
  }
  return yes ? -1 : 0;
}

int KeyPrompt(std::string_view message) {
  // Saves the row itself instead of opening a window, so the window stack is untouched.
  std::vector<uint16_t> saved;
  for (int c = 1; c <= kCols; ++c) saved.push_back(CellAt(0, kRows, c));
  std::string line(message.substr(0, kCols));
  line.resize(kCols, ' ');
  PrintAt(kRows, 1, line, 0x70);
  // There is no test for exhausted input here: GetKey then supplies Enter and the result is 13.
  int key = GetKey();
  for (int c = 1; c <= kCols; ++c) SetCell(0, kRows, c, saved[static_cast<size_t>(c - 1)]);
  return key > 0 ? key : 0;
}

void ShowHelpTopic(int colour, std::string_view title, int topicGiven, std::string_view topic) {
  int attr = BoxAttr(colour, 0x1F);
  std::string dir = HelpDirectory();
  if (topicGiven == 0) {
    std::vector<std::string> topics;
    try {
      for (const FindEntry& e : FindAll(dir + "*.HLP"))
        topics.push_back(e.name.substr(0, e.name.find('.')));
    } catch (const DosError&) {
    }
    if (topics.empty())
      topics.push_back("No help topics in " + (dir.empty() ? std::string(".") : dir));
    std::string chosen = HelpWindow(attr, title.empty() ? "Help topics" : title, topics, true);
    // The "No help topics" line contains blanks, which is how choosing it is told from choosing a
    // topic. The list window is already closed when the topic opens, and the call goes one level
    // deep because it passes topicGiven 1.
    if (!chosen.empty() && chosen.find(' ') == std::string::npos)
      ShowHelpTopic(colour, title, 1, chosen);
    return;
  }
  std::string path = dir + std::string(topic) + ".HLP";
  std::vector<std::string> lines;
  try {
    // The limit of 20 matches the rows HelpWindow shows; without choose it does not scroll.
    File f = File::Open(path, OpenSpec{Mode::Input});
    while (lines.size() < 20 && !f.Eof()) lines.push_back(f.LineInput());
  } catch (const DosError&) {
    // An error halfway through reading also replaces the lines read so far.
    lines = {"No help for " + std::string(topic) + " (" + path + ")"};
  }
  HelpWindow(attr, title.empty() ? topic : title, lines, false);
}

int MouseReset() { return 0; }
void MouseShow() {}
void MouseHide() {}
// Sets all three outputs, so callers need not initialise them.
void MouseState(int& buttons, int& x, int& y) { buttons = x = y = 0; }
void MouseMoveTo(int, int) {}

// "  copy  a b" returns "copy" and leaves "a b". Only the blank separates words, not the tab, and
// trailing blanks of the text stay. A text of blanks becomes empty and returns "".
std::string TakeFirstWord(std::string& text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) {
    text.clear();
    return {};
  }
  size_t e = text.find(' ', b);
  std::string word = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
  size_t rest = e == std::string::npos ? std::string::npos : text.find_first_not_of(' ', e);
  text = rest == std::string::npos ? std::string() : text.substr(rest);
  return word;
}

// Mirror of TakeFirstWord: "a b  c " returns "c" and leaves "a b"; leading blanks stay.
std::string TakeLastWord(std::string& text) {
  size_t e = text.find_last_not_of(' ');
  if (e == std::string::npos) {
    text.clear();
    return {};
  }
  size_t b = text.rfind(' ', e);
  size_t start = b == std::string::npos ? 0 : b + 1;
  std::string word = text.substr(start, e - start + 1);
  // Stays npos when only blanks precede the word, as in "  c", so the text becomes empty.
  size_t keep = b == std::string::npos ? std::string::npos : text.find_last_not_of(' ', b);
  text = keep == std::string::npos ? std::string() : text.substr(0, keep + 1);
  return word;
}

// The range test comes first because shifting by a negative or too large count is undefined. Bits
// outside 0-15 count as clear.
bool BitIsSet(int value, int bit) { return bit >= 0 && bit < 16 && ((value >> bit) & 1); }

}  // namespace platform
