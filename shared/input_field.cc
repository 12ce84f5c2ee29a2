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

  InputFieldState st;
  st.row = static_cast<int16_t>(platform::CursorRow());
  st.startCol = static_cast<int16_t>(platform::CursorCol());
  st.firstVisible = 1;
  st.lastVisible = width;
  int16_t colour, mode = 0, kb;
  GetVideoInfo(colour, mode, kb);
  const int16_t lastLine = mode == 2 ? 7 : 12, overwriteFirst = mode == 2 ? 6 : 11;
  st.shapeFirst = overwriteFirst;
  st.shapeLast = lastLine;

  std::string field = Fit(deflt, length);
  int16_t cursor = 1;
  bool firstKey = true;
  platform::Color(0, 7);
  ShowInputField(st, password, cursor, field, width);
  platform::SetCursorVisible(true);

  auto at = [&](int pos) -> char& { return field[static_cast<size_t>(pos - 1)]; };
  for (;;) {
    int key = platform::GetKey();
    std::optional<int> end;
    if (key == hotKey) {
      end = 7;
    } else {
      switch (key) {
        case platform::kKeyCtrlEnd:
          for (int p = cursor; p <= length; ++p) at(p) = ' ';
          break;
        case platform::kKeyDel:
          field.erase(static_cast<size_t>(cursor - 1), 1);
          field += ' ';
          break;
        case platform::kKeyIns:
          st.insert = !st.insert;
          st.shapeFirst = st.insert ? int16_t{1} : overwriteFirst;
          break;
        case platform::kKeyPgDn: end = 6; break;
        case platform::kKeyDown:
        case platform::kKeyTab: end = 4; break;
        case platform::kKeyPgUp: end = 5; break;
        case platform::kKeyUp:
        case platform::kKeyShiftTab: end = 3; break;
        case platform::kKeyF2: end = 2; break;
        case platform::kKeyEsc: end = 1; break;
        case platform::kKeyEnd:
          cursor = static_cast<int16_t>(std::min<int>(LastNonBlank(field) + 1, length));
          break;
        case platform::kKeyRight:
          if (cursor < length) ++cursor;
          break;
        case platform::kKeyLeft:
          if (cursor > 1) --cursor;
          break;
        case platform::kKeyHome: cursor = 1; break;
        case platform::kKeyF1: platform::ShowHelpTopic(0, "", helpContext, helpTopic); break;
        case platform::kKeyBackspace:
          if (cursor == 1) {
            platform::Beep();
          } else {
            --cursor;
            at(cursor) = ' ';
          }
          break;
        case platform::kKeyEnter: end = exitCode; break;
        default:
          if (key < 32) {
            platform::Beep();
            break;
          }
          if (firstKey) field.assign(static_cast<size_t>(length), ' ');
          if (!allowed.empty() && allowed.find(static_cast<char>(key)) == std::string::npos) {
            platform::Beep();
            break;
          }
          if (st.insert) {
            field.insert(static_cast<size_t>(cursor - 1), 1, static_cast<char>(key));
            field.pop_back();
          } else {
            at(cursor) = static_cast<char>(key);
          }
          if (cursor < length) ++cursor;
          break;
      }
    }
    firstKey = false;
    ShowInputField(st, password, cursor, field, width);
    if (end) {
      exitCode = static_cast<int16_t>(*end);
      break;
    }
  }
  if (exitCode == 1) field = Fit(deflt, length);
  st.shapeFirst = overwriteFirst;
  ShowInputField(st, password, 1, field, width);
  platform::SetCursorVisible(false);
  platform::Color(7, 0);
  return field;
}

int16_t RunListBox(const std::vector<std::string>& items, int listCol, int itemWidth, int buttonCol,
                   int attribute) {
  int16_t colour, mode = 0, kb;
  GetVideoInfo(colour, mode, kb);
  const int bar = (colour != 0 || attribute == 0x70) ? 0x0E : 0x70;
  const int count = static_cast<int>(items.size());
  const int barCol = listCol + 1 + itemWidth;
  platform::DrawFrame(kListTop - 1, listCol, kListRows + 2, itemWidth + 3, 1, attribute);
  int current = 0, top = 0, focus = 0;  // focus 0 list, 1 OK, 2 Cancel
  for (;;) {
    for (int i = 0; i < kListRows; ++i) {
      int index = top + i;
      std::string text = index < count ? items[static_cast<size_t>(index)] : "";
      text.resize(static_cast<size_t>(itemWidth), ' ');
      platform::PrintAt(kListTop + i, listCol + 1, text,
                        index == current && index < count ? bar : attribute);
    }
    platform::PrintAt(kListTop, barCol, "\x18", attribute);
    for (int r = kListTop + 1; r < kListTop + kListRows - 1; ++r)
      platform::PrintAt(r, barCol, "\xB0", attribute);
    platform::PrintAt(kListTop + kListRows - 1, barCol, "\x19", attribute);
    int thumb = count > 1 ? current * (kListRows - 3) / (count - 1) : 0;
    platform::PrintAt(kListTop + 1 + thumb, barCol, "\xDB", attribute);
    const char* labels[2] = {"OK", "Cancel"};
    for (int b = 0; b < 2; ++b) {
      int row = b == 0 ? kListTop : kListTop + kListRows - 3;
      platform::DrawFrame(row, buttonCol, 3, 12, 1, attribute);
      std::string label = Centred(labels[b], 10);
      platform::PrintAt(row + 1, buttonCol + 1, label,
                        focus == b + 1 ? Swap(attribute) : attribute);
    }
    if (platform::KeysExhausted()) return -1;
    int key = platform::GetKey();
    if (key == platform::kKeyEsc) return -1;
    if (key == platform::kKeyEnter)
      return focus == 2 || count == 0 ? int16_t{-1} : static_cast<int16_t>(current);
    if (key == platform::kKeyTab) focus = (focus + 1) % 3;
    else if (key == platform::kKeyShiftTab) focus = (focus + 2) % 3;
    else if (focus == 0 && key == platform::kKeyUp && current > 0) --current;
    else if (focus == 0 && key == platform::kKeyDown && current + 1 < count) ++current;
    top = std::clamp(top, current - kListRows + 1, current);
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
