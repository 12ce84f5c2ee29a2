// The window kit's operations, under the names the programs call them.
// Windows save and restore the cells they cover; boxes are simple framed
// windows.  Without input left, modal boxes take their default.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Opens a framed box filled with attr (frame style 0 none, 1-4 the four line
// sets, 5-8 the same highlighted; shadow 0-4 in attribute 08h; delay
// ignored).  0 when opened, not 0 when it does not fit on the screen.
int OpenWindow(int row, int col, int height, int width, int attr, int frame, int shadow,
               int delay);
// Restores the cells under the window opened last: 0, or 1 when none is open.
int CloseWindow(int delay);
// Sets the colours of a rectangle, characters kept.
void PaintBox(int row, int col, int height, int width, int attr);
// Scrolls a rectangle (direction 0 up, 1 down, 2 left, 3 right) by lines,
// filling with blanks in attr; 0 lines blanks it.
void ScrollBox(int direction, int top, int left, int bottom, int right, int lines, int attr);

// A box titled Error with the message and an Okay button at row; returns
// when confirmed (Enter, Esc or a blank), or at once without input.
void ErrorBox(int row, std::string_view message, int colour, int mouse);
// A question box ("?" appended) at row: -1 Yes, 0 No; Enter takes the
// default (deflt -1 Yes, 0 No), Y/N answer, Esc is No.
int VerifyBox(int deflt, int row, std::string_view question, int colour, int mouse);
// The message on the bottom row; the character code of the key pressed.
int KeyPrompt(std::string_view message);
// Shows the first lines of %HELP%\topic.HLP in a window until a key.
void ShowHelpTopic(int colour, std::string_view title, int topicGiven, std::string_view topic);

// Mouse: no driver answers here.
int MouseReset();  // 0
void MouseShow();
void MouseHide();
void MouseState(int& buttons, int& x, int& y);
void MouseMoveTo(int x, int y);

// Removes the first (last) blank-delimited word and the blanks next to it
// from the text and returns the word.
std::string TakeFirstWord(std::string& text);
std::string TakeLastWord(std::string& text);

// Whether bit (0-15) of value is set.
bool BitIsSet(int value, int bit);

}  // namespace platform
