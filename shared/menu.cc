#include "shared/menu.h"

#include <algorithm>
#include <cctype>

#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/screen.h"

namespace shared {
namespace {

// An item as shown: the text without its "&", where the marked letter is,
// and its hot letter.
struct Item {
  std::string text;
  int mark = -1;   // index in text, -1 when nothing is marked
  char hot = ' ';  // ' ' disabled, '#' separator
  bool Enabled() const { return hot != ' ' && hot != '#'; }
};

std::vector<Item> ItemsOf(const std::vector<std::string>& items, int count) {
  std::vector<Item> out;
  const std::string hot = items.empty() ? "" : items[0];
  for (int i = 1; i <= count; ++i) {
    Item it;
    const std::string raw = i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : "";
    for (size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] == '&' && k + 1 < raw.size() && it.mark < 0) {
        it.mark = static_cast<int>(it.text.size());
        continue;
      }
      it.text += raw[k];
    }
    it.hot = static_cast<size_t>(i - 1) < hot.size() ? hot[static_cast<size_t>(i - 1)] : ' ';
    out.push_back(it);
  }
  return out;
}

int Upper(int key) { return key >= 'a' && key <= 'z' ? key - 32 : key; }

// The 1-based item whose hot letter the key is, 0 for none.
int HotItem(const std::vector<Item>& items, int key) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Enabled() && Upper(static_cast<unsigned char>(items[i].hot)) == Upper(key))
      return static_cast<int>(i) + 1;
  return 0;
}

void DrawItem(int row, int col, const Item& it, int attribute, bool current, int width) {
  int normal = it.Enabled() ? attribute : ((attribute & 0xF0) | 0x08);
  if (current) normal = it.Enabled() ? 0x0E : 0x08;
  std::string text = it.text;
  if (width > 0) text.resize(static_cast<size_t>(width), ' ');
  platform::PrintAt(row, col, text, normal);
  if (it.Enabled() && !current && it.mark >= 0)
    platform::PrintAt(row, col + it.mark, text.substr(static_cast<size_t>(it.mark), 1),
                      (attribute & 0xF0) | 0x0F);
}

void ShowHelp(int16_t helpContext, const std::string& topic) {
  if (helpContext != 0) platform::ShowHelpTopic(0, "", 1, topic);
  else platform::ShowHelpTopic(0, "", 0, "");
}

// What a menu call fixes for its keys: the help of F1 and whether a hot
// letter chooses its item at once.
struct MenuKeys {
  int16_t helpContext;
  const std::string& helpPrefix;
  int16_t autoSelect;
};

// ------------------------------------------------------------------ the bar

// The columns of the bar's items from column 3, two blanks apart, and a
// "Help" item at column 75 (count one more) when the last item ends before
// column 74.  The number of the Help item, 0 without one.
int LayOutBar(std::vector<Item>& bar, std::vector<int>& cols, int16_t& count) {
  int col = 3;
  for (const Item& it : bar) {
    cols.push_back(col);
    col += static_cast<int>(it.text.size()) + 2;
  }
  if (col - 2 - 1 >= 74) return 0;
  bar.push_back(Item{"Help", 0, 'H'});
  cols.push_back(75);
  count = static_cast<int16_t>(count + 1);
  return count;
}

void DrawBar(int16_t row, int16_t attribute, const std::vector<Item>& bar,
             const std::vector<int>& cols, int16_t choice) {
  for (size_t i = 0; i < bar.size(); ++i)
    DrawItem(row, cols[i], bar[i], attribute, static_cast<int>(i) + 1 == choice, 0);
}

// What a key does on the bar: moves or marks an item, chooses it, or leaves
// the bar at once.
enum class BarStep { Stay, Choose, Leave };

// Right and Left move round the bar; Down and Enter choose; F1 shows the
// current item's help; Esc, PgUp, PgDn and Del leave with 0, -1, -2, -3; a hot
// letter marks its item (and chooses it with autoSelect).
BarStep BarKey(int key, const std::vector<Item>& bar, int16_t count, const MenuKeys& keys,
               int16_t& choice) {
  switch (key) {
    case platform::kKeyRight: choice = static_cast<int16_t>(choice % count + 1); break;
    case platform::kKeyLeft: choice = static_cast<int16_t>((choice + count - 2) % count + 1); break;
    case platform::kKeyDown:
    case platform::kKeyEnter: return BarStep::Choose;
    case platform::kKeyF1:
      ShowHelp(keys.helpContext, keys.helpPrefix + std::to_string(choice));
      break;
    case platform::kKeyEsc: choice = 0; return BarStep::Leave;
    case platform::kKeyPgUp: choice = -1; return BarStep::Leave;
    case platform::kKeyPgDn: choice = -2; return BarStep::Leave;
    case platform::kKeyDel: choice = -3; return BarStep::Leave;
    default:
      if (key <= 32 || key >= 256) break;
      if (int hit = HotItem(bar, key)) {
        choice = static_cast<int16_t>(hit);
        if (keys.autoSelect != 0) return BarStep::Choose;
      }
      break;
  }
  return BarStep::Stay;
}

// -------------------------------------------------------- the pull-down menu

// The joins of the separator lines of the four frame kinds: left, line, right.
constexpr unsigned char kJoins[4][3] = {
    {0xC3, 0xC4, 0xB4}, {0xCC, 0xCD, 0xB9}, {0xC7, 0xC4, 0xB6}, {0xC6, 0xCD, 0xB5}};

// The size of a pull-down menu and its place, kept on the screen.
struct MenuBox {
  int width, height, head;  // head: the rows of the title and its separator
};

MenuBox PlaceMenu(const std::vector<Item>& menu, const std::string& title, int16_t count,
                  int16_t& row, int16_t& col) {
  size_t longest = title.size();
  for (const Item& it : menu) longest = std::max(longest, it.text.size());
  MenuBox box;
  box.width = std::min(static_cast<int>(longest) + 4, 80);
  box.head = title.empty() ? 0 : 2;
  box.height = std::min(count + 2 + box.head, 25);
  col = static_cast<int16_t>(std::max(2, std::min<int>(col, 80 - box.width + 1)));
  if (row < 1) row = 1;
  if (row + box.height - 1 > 25) row = static_cast<int16_t>(std::max(1, 25 - box.height + 1));
  return box;
}

// A separator across the menu, joined to the frame; without a frame a plain
// line inside the borders.
void DrawSeparator(int row, int16_t col, int width, int16_t frame, int16_t attribute) {
  const unsigned char* join = frame >= 1 ? kJoins[(frame - 1) % 4] : kJoins[0];
  std::string line(static_cast<size_t>(width), static_cast<char>(join[1]));
  if (frame >= 1) {
    line.front() = static_cast<char>(join[0]);
    line.back() = static_cast<char>(join[2]);
    platform::PrintAt(row, col, line, attribute);
  } else {
    platform::PrintAt(row, col + 1, line.substr(2), attribute);
  }
}

// The title centred on the menu's first row, a separator below it.
void DrawTitle(int16_t row, int16_t col, const MenuBox& box, const std::string& title,
               int16_t frame, int16_t attribute) {
  std::string t = title.substr(0, static_cast<size_t>(box.width - 2));
  platform::PrintAt(row + 1, col + 1 + (box.width - 2 - static_cast<int>(t.size())) / 2, t,
                    attribute);
  DrawSeparator(row + 2, col, box.width, frame, attribute);
}

// Item i (from 1) can be current: every item but a separator.
bool Selectable(const std::vector<Item>& menu, int i) {
  return i >= 1 && i <= static_cast<int>(menu.size()) &&
         menu[static_cast<size_t>(i - 1)].hot != '#';
}

int FirstSelectable(const std::vector<Item>& menu) {
  for (int i = 1; i <= static_cast<int>(menu.size()); ++i)
    if (Selectable(menu, i)) return i;
  return 0;
}

// The items from row first, as far as the screen reaches; each item shown
// with a blank before it.
void DrawMenuItems(const std::vector<Item>& menu, int first, int16_t col, const MenuBox& box,
                   int16_t frame, int16_t attribute, int16_t choice) {
  for (int i = 1; i <= static_cast<int>(menu.size()) && first + i - 1 <= 25; ++i) {
    const Item& it = menu[static_cast<size_t>(i - 1)];
    if (it.hot == '#') DrawSeparator(first + i - 1, col, box.width, frame, attribute);
    else
      DrawItem(first + i - 1, col + 1, Item{" " + it.text, it.mark + 1, it.hot}, attribute,
               i == choice, box.width - 2);
  }
}

// Up moves to the selectable item above; false when there is none (the menu
// ends then).
bool MoveUp(const std::vector<Item>& menu, int16_t& choice) {
  int i = choice - 1;
  while (i >= 1 && !Selectable(menu, i)) --i;
  if (i < 1) return false;
  choice = static_cast<int16_t>(i);
  return true;
}

// Down moves to the selectable item below, from the last one to the first.
void MoveDown(const std::vector<Item>& menu, int firstSelectable, int16_t& choice) {
  int i = choice + 1;
  while (i <= static_cast<int>(menu.size()) && !Selectable(menu, i)) ++i;
  choice = static_cast<int16_t>(i <= static_cast<int>(menu.size()) ? i : firstSelectable);
}

// One key of the pull-down menu; true when it ends the menu.  Up past the
// first item and Esc end it without a choice, Right and Left end it for the
// next or previous menu (sideways -1), Enter on an enabled item chooses it,
// F1 shows the item's help, a hot letter marks its item (and chooses it with
// autoSelect).
bool PullDownKey(int key, const std::vector<Item>& menu, int firstSelectable, const MenuKeys& keys,
                 int16_t& choice, int16_t& sideways, int16_t& menuNumber) {
  if (key == platform::kKeyUp) {
    if (MoveUp(menu, choice)) return false;
    choice = 0;
    return true;
  }
  if (key == platform::kKeyDown) {
    MoveDown(menu, firstSelectable, choice);
  } else if (key == platform::kKeyRight || key == platform::kKeyLeft) {
    sideways = -1;
    menuNumber = static_cast<int16_t>(menuNumber + (key == platform::kKeyRight ? 1 : -1));
    choice = 0;
    return true;
  } else if (key == platform::kKeyEnter) {
    return menu[static_cast<size_t>(choice - 1)].Enabled();
  } else if (key == platform::kKeyEsc) {
    choice = 0;
    return true;
  } else if (key == platform::kKeyF1) {
    ShowHelp(keys.helpContext,
             keys.helpPrefix + std::to_string(menuNumber) + std::to_string(choice));
  } else if (key > 35 && key < 256) {
    if (int hit = HotItem(menu, key)) {
      choice = static_cast<int16_t>(hit);
      return keys.autoSelect != 0;
    }
  }
  return false;
}

}  // namespace

void MenuBar(int16_t row, int16_t attribute, int16_t& count, const std::vector<std::string>& items,
             int16_t& choice, int16_t drawOnly, int16_t helpContext, const std::string& helpPrefix,
             int16_t mouse, int16_t autoSelect) {
  (void)mouse;
  platform::PrintAt(row, 1, std::string(80, ' '), attribute);
  if (choice < 1 || choice > count) choice = 1;
  std::vector<Item> bar = ItemsOf(items, count);
  std::vector<int> cols;
  const int helpItem = LayOutBar(bar, cols, count);
  DrawBar(row, attribute, bar, cols, choice);
  if (drawOnly != 0 || count == 0) return;
  const MenuKeys keys{helpContext, helpPrefix, autoSelect};
  for (;;) {
    if (platform::KeysExhausted()) {
      choice = 0;
      return;
    }
    const BarStep step = BarKey(platform::GetKey(), bar, count, keys, choice);
    if (step == BarStep::Leave) return;
    DrawBar(row, attribute, bar, cols, choice);
    if (step != BarStep::Choose || !bar[static_cast<size_t>(choice - 1)].Enabled()) continue;
    if (choice != helpItem) return;
    ShowHelp(0, "");
  }
}

void PullDownMenu(int16_t& row, int16_t& col, int16_t attribute, int16_t frame, int16_t& count,
                  const std::string& title, const std::vector<std::string>& items, int16_t& choice,
                  int16_t& sideways, int16_t& menuNumber, int16_t helpContext,
                  const std::string& helpPrefix, int16_t mouse, int16_t autoSelect) {
  (void)mouse;
  sideways = 0;
  const std::vector<Item> menu = ItemsOf(items, count);
  const MenuBox box = PlaceMenu(menu, title, count, row, col);
  const bool cursor = platform::CursorVisible();
  platform::SetCursorVisible(false);
  platform::OpenWindow(row, col, box.height, box.width, attribute, frame, 1, 0);
  if (box.head) DrawTitle(row, col, box, title, frame, attribute);
  const int first = row + 1 + box.head;
  const int firstSelectable = FirstSelectable(menu);
  if (!Selectable(menu, choice)) choice = static_cast<int16_t>(firstSelectable);
  const MenuKeys keys{helpContext, helpPrefix, autoSelect};
  for (;;) {
    DrawMenuItems(menu, first, col, box, frame, attribute, choice);
    if (firstSelectable == 0 || platform::KeysExhausted()) {
      choice = 0;
      break;
    }
    if (PullDownKey(platform::GetKey(), menu, firstSelectable, keys, choice, sideways, menuNumber))
      break;
  }
  platform::CloseWindow(0);
  platform::SetCursorVisible(cursor);
}

}  // namespace shared
