// A menu bar and pull-down menus.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace shared {

// items[0] holds one hot letter per item at the item's position (a blank marks
// a disabled item, "#" a separator in a pull-down menu); items[1..count] are
// the texts, an "&" before the letter shown highlighted.

// The bar on `row`; choice (written back) is the item chosen, 0 Esc, -1 PgUp,
// -2 PgDn, -3 Del.  A "Help" item is added (count + 1) when there is room.
void MenuBar(int16_t row, int16_t attribute, int16_t& count, const std::vector<std::string>& items,
             int16_t& choice, int16_t drawOnly, int16_t helpContext, const std::string& helpPrefix,
             int16_t mouse, int16_t autoSelect);

// A pull-down menu below the bar; choice 0 when left without a choice,
// sideways -1 with menuNumber one higher or lower for Right and Left.
void PullDownMenu(int16_t& row, int16_t& col, int16_t attribute, int16_t frame, int16_t& count,
                  const std::string& title, const std::vector<std::string>& items, int16_t& choice,
                  int16_t& sideways, int16_t& menuNumber, int16_t helpContext,
                  const std::string& helpPrefix, int16_t mouse, int16_t autoSelect);

}  // namespace shared
