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

}  // namespace

void MenuBar(int16_t row, int16_t attribute, int16_t& count, const std::vector<std::string>& items,
             int16_t& choice, int16_t drawOnly, int16_t helpContext, const std::string& helpPrefix,
             int16_t mouse, int16_t autoSelect) {
  (void)mouse;
  platform::PrintAt(row, 1, std::string(80, ' '), attribute);
  if (choice < 1 || choice > count) choice = 1;
  std::vector<Item> bar = ItemsOf(items, count);
  std::vector<int> cols;
  int col = 3;
  for (const Item& it : bar) {
    cols.push_back(col);
    col += static_cast<int>(it.text.size()) + 2;
  }
  int helpItem = 0;
  if (col - 2 - 1 < 74) {  // the last item ends before column 74
    bar.push_back(Item{"Help", 0, 'H'});
    cols.push_back(75);
    count = static_cast<int16_t>(count + 1);
    helpItem = count;
  }
  auto draw = [&] {
    for (size_t i = 0; i < bar.size(); ++i)
      DrawItem(row, cols[i], bar[i], attribute, static_cast<int>(i) + 1 == choice, 0);
  };
  draw();
  if (drawOnly != 0 || count == 0) return;
  for (;;) {
    if (platform::KeysExhausted()) {
      choice = 0;
      return;
    }
    int key = platform::GetKey();
    bool enter = false;
    switch (key) {
      case platform::kKeyRight: choice = static_cast<int16_t>(choice % count + 1); break;
      case platform::kKeyLeft:
        choice = static_cast<int16_t>((choice + count - 2) % count + 1);
        break;
      case platform::kKeyDown:
      case platform::kKeyEnter: enter = true; break;
      case platform::kKeyF1: ShowHelp(helpContext, helpPrefix + std::to_string(choice)); break;
      case platform::kKeyEsc: choice = 0; return;
      case platform::kKeyPgUp: choice = -1; return;
      case platform::kKeyPgDn: choice = -2; return;
      case platform::kKeyDel: choice = -3; return;
      default:
        if (key > 32 && key < 256) {
          if (int hit = HotItem(bar, key)) {
            choice = static_cast<int16_t>(hit);
            enter = autoSelect != 0;
          }
        }
        break;
    }
    draw();
    if (!enter || !bar[static_cast<size_t>(choice - 1)].Enabled()) continue;
    if (choice == helpItem) {
      ShowHelp(0, "");
      continue;
    }
    return;
  }
}

void PullDownMenu(int16_t& row, int16_t& col, int16_t attribute, int16_t frame, int16_t& count,
                  const std::string& title, const std::vector<std::string>& items, int16_t& choice,
                  int16_t& sideways, int16_t& menuNumber, int16_t helpContext,
                  const std::string& helpPrefix, int16_t mouse, int16_t autoSelect) {
  (void)mouse;
  sideways = 0;
  std::vector<Item> menu = ItemsOf(items, count);
  size_t longest = title.size();
  for (const Item& it : menu) longest = std::max(longest, it.text.size());
  const int width = std::min(static_cast<int>(longest) + 4, 80);
  const int head = title.empty() ? 0 : 2;
  const int height = std::min(count + 2 + head, 25);
  col = static_cast<int16_t>(std::max(2, std::min<int>(col, 80 - width + 1)));
  if (row < 1) row = 1;
  if (row + height - 1 > 25) row = static_cast<int16_t>(std::max(1, 25 - height + 1));

  static const unsigned char kJoins[4][3] = {
      {0xC3, 0xC4, 0xB4}, {0xCC, 0xCD, 0xB9}, {0xC7, 0xC4, 0xB6}, {0xC6, 0xCD, 0xB5}};
  const unsigned char* join = frame >= 1 ? kJoins[(frame - 1) % 4] : kJoins[0];
  auto separator = [&](int r) {
    std::string line(static_cast<size_t>(width), static_cast<char>(join[1]));
    if (frame >= 1) {
      line.front() = static_cast<char>(join[0]);
      line.back() = static_cast<char>(join[2]);
      platform::PrintAt(r, col, line, attribute);
    } else {
      platform::PrintAt(r, col + 1, line.substr(2), attribute);
    }
  };

  const bool cursor = platform::CursorVisible();
  platform::SetCursorVisible(false);
  platform::OpenWindow(row, col, height, width, attribute, frame, 1, 0);
  if (head) {
    std::string t = title.substr(0, static_cast<size_t>(width - 2));
    platform::PrintAt(row + 1, col + 1 + (width - 2 - static_cast<int>(t.size())) / 2, t,
                      attribute);
    separator(row + 2);
  }
  const int first = row + 1 + head;
  auto selectable = [&](int i) {
    return i >= 1 && i <= count && menu[static_cast<size_t>(i - 1)].hot != '#';
  };
  int firstSelectable = 0;
  for (int i = 1; i <= count && !firstSelectable; ++i)
    if (selectable(i)) firstSelectable = i;
  if (!selectable(choice)) choice = static_cast<int16_t>(firstSelectable);
  auto draw = [&] {
    for (int i = 1; i <= count && first + i - 1 <= 25; ++i) {
      const Item& it = menu[static_cast<size_t>(i - 1)];
      if (it.hot == '#') separator(first + i - 1);
      else
        DrawItem(first + i - 1, col + 1, Item{" " + it.text, it.mark + 1, it.hot}, attribute,
                 i == choice, width - 2);
    }
  };
  for (;;) {
    draw();
    if (firstSelectable == 0 || platform::KeysExhausted()) {
      choice = 0;
      break;
    }
    int key = platform::GetKey();
    if (key == platform::kKeyUp) {
      int i = choice - 1;
      while (i >= 1 && !selectable(i)) --i;
      if (i < 1) {
        choice = 0;
        break;
      }
      choice = static_cast<int16_t>(i);
    } else if (key == platform::kKeyDown) {
      int i = choice + 1;
      while (i <= count && !selectable(i)) ++i;
      choice = static_cast<int16_t>(i <= count ? i : firstSelectable);
    } else if (key == platform::kKeyRight || key == platform::kKeyLeft) {
      sideways = -1;
      menuNumber = static_cast<int16_t>(menuNumber + (key == platform::kKeyRight ? 1 : -1));
      choice = 0;
      break;
    } else if (key == platform::kKeyEnter) {
      if (menu[static_cast<size_t>(choice - 1)].Enabled()) break;
    } else if (key == platform::kKeyEsc) {
      choice = 0;
      break;
    } else if (key == platform::kKeyF1) {
      ShowHelp(helpContext, helpPrefix + std::to_string(menuNumber) + std::to_string(choice));
    } else if (key > 35 && key < 256) {
      if (int hit = HotItem(menu, key)) {
        choice = static_cast<int16_t>(hit);
        if (autoSelect != 0) break;
      }
    }
  }
  platform::CloseWindow(0);
  platform::SetCursorVisible(cursor);
}

}  // namespace shared
