// A one-line text input field and a modal pick list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace shared {

// The state of one InputField call, shared with ShowInputField.
struct InputFieldState {
  int16_t row = 1;           // screen row of the field (the cursor row at entry)
  int16_t startCol = 1;      // screen column of the field's first visible position
  int16_t firstVisible = 1;  // visible range when the field scrolls
  int16_t lastVisible = 1;
  bool insert = false;
  int16_t shapeFirst = 11, shapeLast = 12;  // current cursor scan lines
};

// Edits a field of `length` characters at the cursor and returns it (exactly
// length characters).  window: visible width, 0 (written back) when it is 0 or
// not below length.  allowed: trimmed (written back); when not empty, the only
// characters accepted.  helpContext 0 lets the operator pick a help topic, else
// F1 shows helpTopic.  password not 0 shows "*".  exitCode in: a hot key that
// ends the edit with 7; out: 0 Enter (or the value it came with), 1 Esc, 2 F2,
// 3 Up/Shift+Tab, 4 Down/Tab, 5 PgUp, 6 PgDn, 7 the hot key.
std::string InputField(int16_t length, int16_t& window, const std::string& deflt,
                       std::string& allowed, int16_t helpContext, const std::string& helpTopic,
                       int16_t password, int16_t& exitCode);

// Redraws the visible part of the field and places the cursor (InputField
// calls it after every key).
void ShowInputField(InputFieldState& state, int16_t password, int16_t cursor,
                    const std::string& field, int16_t width);

// The list box of the pick list, shared with the file chooser: a frame on
// rows 9-19 from column listCol holding 9 items of itemWidth characters from
// row 10 and a scroll bar, and the buttons OK (row 11) and Cancel (row 17)
// from column buttonCol.  Up and Down move the current item, Tab and
// Shift+Tab the focus (list, OK, Cancel), Enter chooses, Esc cancels.  The
// index of the chosen item, or -1.  Without input left it is cancelled.
int16_t RunListBox(const std::vector<std::string>& items, int listCol, int itemWidth, int buttonCol,
                   int attribute);

// A modal list of items: choice = the index of the chosen item, -1 when
// cancelled.  attribute 0 means 70h (written back); mouse not 0 is replaced
// by the mouse reset's answer.
void PickList(int16_t& choice, const std::string& title, const std::vector<std::string>& items,
              int16_t& attribute, int16_t& mouse);

}  // namespace shared
