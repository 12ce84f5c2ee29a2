#include "shared/input_field.h"

#include <algorithm>
#include <optional>

#include "formats/text_rules.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/screen.h"
#include "shared/screen.h"

namespace shared {
namespace {

constexpr int kFieldAttr = 0x70;
constexpr int kListTop = 10, kListRows = 9;

std::string Fit(const std::string& text, int16_t length) {
  std::string s = text.substr(0, static_cast<size_t>(std::max<int16_t>(length, 0)));
  s.resize(static_cast<size_t>(std::max<int16_t>(length, 0)), ' ');
  return s;
}

// Position of the last non-blank character, 0 for a blank text.
int LastNonBlank(const std::string& s) {
  size_t p = s.find_last_not_of(' ');
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

using formats::Trim;

std::string Centred(std::string text, int width) {
  return CenterText(text, static_cast<int16_t>(width));
}

uint8_t Swap(int attr) { return static_cast<uint8_t>(((attr & 0x07) << 4) | ((attr >> 4) & 0x0F)); }

// The text being edited (exactly length characters) and the cursor's
// position in it, from 1.
struct FieldText {
  std::string text;
  int16_t cursor = 1;
  int16_t length = 0;
  char& At(int pos) { return text[static_cast<size_t>(pos - 1)]; }
};

// What a call of InputField fixes for the whole edit.
struct EditRules {
  const std::string& allowed;
  int16_t helpContext;
  const std::string& helpTopic;
  int16_t password;
  int16_t width;
  int16_t overwriteFirst;  // the first scan line of the overwrite cursor
};

// The field starts at the cursor, its first positions visible, with the
// overwrite cursor of the screen mode (mode 2 has 8 scan lines, the others 13).
InputFieldState StartField(int16_t width, int16_t& overwriteFirst) {
  InputFieldState st;
  st.row = static_cast<int16_t>(platform::CursorRow());
  st.startCol = static_cast<int16_t>(platform::CursorCol());
  st.firstVisible = 1;
  st.lastVisible = width;
  int16_t colour, mode = 0, kb;
  GetVideoInfo(colour, mode, kb);
  overwriteFirst = mode == 2 ? 6 : 11;
  st.shapeFirst = overwriteFirst;
  st.shapeLast = mode == 2 ? 7 : 12;
  return st;
}

// The exit code of a key that ends the edit, none for any other key.  The hot
// key comes first; Enter ends with the code the call came with.
std::optional<int> EndingKey(int key, int hotKey, int enterCode) {
  if (key == hotKey) return 7;
  switch (key) {
    case platform::kKeyPgDn: return 6;
    case platform::kKeyDown:
    case platform::kKeyTab: return 4;
    case platform::kKeyPgUp: return 5;
    case platform::kKeyUp:
    case platform::kKeyShiftTab: return 3;
    case platform::kKeyF2: return 2;
    case platform::kKeyEsc: return 1;
    case platform::kKeyEnter: return enterCode;
    default: return std::nullopt;
  }
}

// End, Right, Left and Home move the cursor inside the field; false for any
// other key.
bool MoveCursor(int key, FieldText& f) {
  switch (key) {
    case platform::kKeyEnd:
      f.cursor = static_cast<int16_t>(std::min<int>(LastNonBlank(f.text) + 1, f.length));
      return true;
    case platform::kKeyRight:
      if (f.cursor < f.length) ++f.cursor;
      return true;
    case platform::kKeyLeft:
      if (f.cursor > 1) --f.cursor;
      return true;
    case platform::kKeyHome: f.cursor = 1; return true;
    default: return false;
  }
}

// Ctrl+End blanks from the cursor to the end, Del takes out the character at
// the cursor, Backspace blanks the one before it (a beep at the start); false
// for any other key.
bool DeleteKey(int key, FieldText& f) {
  switch (key) {
    case platform::kKeyCtrlEnd:
      for (int p = f.cursor; p <= f.length; ++p) f.At(p) = ' ';
      return true;
    case platform::kKeyDel:
      f.text.erase(static_cast<size_t>(f.cursor - 1), 1);
      f.text += ' ';
      return true;
    case platform::kKeyBackspace:
      if (f.cursor == 1) {
        platform::Beep();
      } else {
        --f.cursor;
        f.At(f.cursor) = ' ';
      }
      return true;
    default: return false;
  }
}

// A typed character: the first key of the edit blanks the default text, even
// when the character is refused; a control key or one outside the allowed
// characters beeps.  Inserted or written over at the cursor, which moves on
// up to the last position.
void TypeCharacter(int key, bool firstKey, const EditRules& rules, const InputFieldState& st,
                   FieldText& f) {
  if (key < 32) {
    platform::Beep();
    return;
  }
  if (firstKey) f.text.assign(static_cast<size_t>(f.length), ' ');
  if (!rules.allowed.empty() && rules.allowed.find(static_cast<char>(key)) == std::string::npos) {
    platform::Beep();
    return;
  }
  if (st.insert) {
    f.text.insert(static_cast<size_t>(f.cursor - 1), 1, static_cast<char>(key));
    f.text.pop_back();
  } else {
    f.At(f.cursor) = static_cast<char>(key);
  }
  if (f.cursor < f.length) ++f.cursor;
}

// A key that does not end the edit: a move, a deletion, Ins (insert and
// overwrite, with the cursor's shape), F1 (help) or a typed character.
void ApplyKey(int key, bool firstKey, const EditRules& rules, InputFieldState& st, FieldText& f) {
  if (MoveCursor(key, f) || DeleteKey(key, f)) return;
  if (key == platform::kKeyIns) {
    st.insert = !st.insert;
    st.shapeFirst = st.insert ? int16_t{1} : rules.overwriteFirst;
  } else if (key == platform::kKeyF1) {
    platform::ShowHelpTopic(0, "", rules.helpContext, rules.helpTopic);
  } else {
    TypeCharacter(key, firstKey, rules, st, f);
  }
}

// Takes keys until one ends the edit, redrawing the field after each; the
// exit code of that key.
int16_t EditUntilEnd(const EditRules& rules, int hotKey, int enterCode, InputFieldState& st,
                     FieldText& f) {
  for (bool firstKey = true;; firstKey = false) {
    const int key = platform::GetKey();
    const std::optional<int> end = EndingKey(key, hotKey, enterCode);
    if (!end) ApplyKey(key, firstKey, rules, st, f);
    ShowInputField(st, rules.password, f.cursor, f.text, rules.width);
    if (end) return static_cast<int16_t>(*end);
  }
}

// Where the list box stands: the current item, the first one shown, and the
// focus (0 the list, 1 OK, 2 Cancel).
struct ListPosition {
  int current = 0, top = 0, focus = 0;
};

// The nine rows of the list from the first item shown, the current one in the
// bar's colour.
void DrawListItems(const std::vector<std::string>& items, int listCol, int itemWidth,
                   const ListPosition& at, int bar, int attribute) {
  const int count = static_cast<int>(items.size());
  for (int i = 0; i < kListRows; ++i) {
    int index = at.top + i;
    std::string text = index < count ? items[static_cast<size_t>(index)] : "";
    text.resize(static_cast<size_t>(itemWidth), ' ');
    platform::PrintAt(kListTop + i, listCol + 1, text,
                      index == at.current && index < count ? bar : attribute);
  }
}

// The scroll bar in column barCol: arrows at both ends, its thumb at the
// current item's share of the list.
void DrawScrollBar(int barCol, int current, int count, int attribute) {
  platform::PrintAt(kListTop, barCol, "\x18", attribute);
  for (int r = kListTop + 1; r < kListTop + kListRows - 1; ++r)
    platform::PrintAt(r, barCol, "\xB0", attribute);
  platform::PrintAt(kListTop + kListRows - 1, barCol, "\x19", attribute);
  int thumb = count > 1 ? current * (kListRows - 3) / (count - 1) : 0;
  platform::PrintAt(kListTop + 1 + thumb, barCol, "\xDB", attribute);
}

// The OK and Cancel buttons, the one with the focus in swapped colours.
void DrawButtons(int buttonCol, int focus, int attribute) {
  const char* labels[2] = {"OK", "Cancel"};
  for (int b = 0; b < 2; ++b) {
    int row = b == 0 ? kListTop : kListTop + kListRows - 3;
    platform::DrawFrame(row, buttonCol, 3, 12, 1, attribute);
    std::string label = Centred(labels[b], 10);
    platform::PrintAt(row + 1, buttonCol + 1, label, focus == b + 1 ? Swap(attribute) : attribute);
  }
}

// Tab and Shift+Tab move the focus round; Up and Down move the current item
// while the list has the focus; the list scrolls to keep it shown.
void ListKey(int key, int count, ListPosition& at) {
  if (key == platform::kKeyTab) at.focus = (at.focus + 1) % 3;
  else if (key == platform::kKeyShiftTab) at.focus = (at.focus + 2) % 3;
  else if (at.focus == 0 && key == platform::kKeyUp && at.current > 0) --at.current;
  else if (at.focus == 0 && key == platform::kKeyDown && at.current + 1 < count) ++at.current;
  at.top = std::clamp(at.top, at.current - kListRows + 1, at.current);
}

}  // namespace

void ShowInputField(InputFieldState& st, int16_t password, int16_t cursor, const std::string& field,
                    int16_t width) {
  if (cursor < st.firstVisible) {
    st.firstVisible = cursor;
    st.lastVisible = static_cast<int16_t>(st.firstVisible + width - 1);
  } else if (cursor > st.lastVisible) {
    st.lastVisible = cursor;
    st.firstVisible = static_cast<int16_t>(st.lastVisible - width + 1);
  }
  std::string shown = field;
  if (password != 0) {
    int stars = std::max(LastNonBlank(field), cursor - 1);
    for (size_t i = 0; i < shown.size(); ++i) shown[i] = static_cast<int>(i) < stars ? '*' : ' ';
  }
  platform::PrintAt(
      st.row, st.startCol,
      shown.substr(static_cast<size_t>(st.firstVisible - 1), static_cast<size_t>(width)),
      kFieldAttr);
  platform::Locate(st.row, std::min(st.startCol + cursor - st.firstVisible, platform::kCols));
  platform::SetCursorShape(st.shapeFirst, st.shapeLast);
}

std::string InputField(int16_t length, int16_t& window, const std::string& deflt,
                       std::string& allowed, int16_t helpContext, const std::string& helpTopic,
                       int16_t password, int16_t& exitCode) {
  if (window == 0 || window >= length) window = 0;
  allowed = Trim(allowed);
  const int hotKey = exitCode;
  const int16_t width = window != 0 ? window : length;
  int16_t overwriteFirst = 0;
  InputFieldState st = StartField(width, overwriteFirst);
  const EditRules rules{allowed, helpContext, helpTopic, password, width, overwriteFirst};

  FieldText f{Fit(deflt, length), 1, length};
  platform::Color(0, 7);
  ShowInputField(st, password, f.cursor, f.text, width);
  platform::SetCursorVisible(true);
  exitCode = EditUntilEnd(rules, hotKey, exitCode, st, f);

  if (exitCode == 1) f.text = Fit(deflt, length);
  st.shapeFirst = overwriteFirst;
  ShowInputField(st, password, 1, f.text, width);
  platform::SetCursorVisible(false);
  platform::Color(7, 0);
  return f.text;
}

int16_t RunListBox(const std::vector<std::string>& items, int listCol, int itemWidth, int buttonCol,
                   int attribute) {
  int16_t colour, mode = 0, kb;
  GetVideoInfo(colour, mode, kb);
  const int bar = (colour != 0 || attribute == 0x70) ? 0x0E : 0x70;
  const int count = static_cast<int>(items.size());
  platform::DrawFrame(kListTop - 1, listCol, kListRows + 2, itemWidth + 3, 1, attribute);
  ListPosition at;
  for (;;) {
    DrawListItems(items, listCol, itemWidth, at, bar, attribute);
    DrawScrollBar(listCol + 1 + itemWidth, at.current, count, attribute);
    DrawButtons(buttonCol, at.focus, attribute);
    if (platform::KeysExhausted()) return -1;
    int key = platform::GetKey();
    if (key == platform::kKeyEsc) return -1;
    if (key == platform::kKeyEnter)
      return at.focus == 2 || count == 0 ? int16_t{-1} : static_cast<int16_t>(at.current);
    ListKey(key, count, at);
  }
}

void PickList(int16_t& choice, const std::string& title, const std::vector<std::string>& items,
              int16_t& attribute, int16_t& mouse) {
  if (attribute == 0) attribute = 0x70;
  if (mouse != 0) mouse = static_cast<int16_t>(platform::MouseReset());
  size_t longest = 0;
  for (const auto& it : items) longest = std::max(longest, it.size());
  const int itemWidth = std::clamp(static_cast<int>(longest), 12, 36);
  const int width = itemWidth + 24, col = (platform::kCols - width) / 2 + 1;
  const bool cursor = platform::CursorVisible();
  platform::SetCursorVisible(false);
  platform::OpenWindow(5, col, 16, width, attribute, 0, 0, 0);
  DrawFrame(5, static_cast<int16_t>(col), 16, static_cast<int16_t>(width), 2, attribute);
  platform::PrintAt(5, 36, " PickList ", attribute);
  std::string shown = title.substr(0, static_cast<size_t>(width - 4));
  platform::PrintAt(7, col + 2, Centred(shown, width - 4), attribute);
  choice = RunListBox(items, col + 2, itemWidth, col + itemWidth + 8, attribute);
  platform::CloseWindow(0);
  platform::SetCursorVisible(cursor);
}

}  // namespace shared
