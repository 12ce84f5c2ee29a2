// The window kit's operations, under the names the programs call them.
// Windows save and restore the cells they cover; boxes are simple framed
// windows.  Without input left, modal boxes take their default.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Opens a framed box filled with attr (frame style 0 none, 1-4 the four line
// sets, 5-8 the same with the top and left sides highlighted, as DrawFrame;
// shadow 0 none, 1 right and below, 2 left and below, 3 left and above,
// 4 right and above, two columns and one row wide, in attribute 08h with the
// characters kept; delay ignored).  0 when opened, 1 when it does not fit on
// the screen (the shadow may run off it).
int OpenWindow(int row, int col, int height, int width, int attr, int frame, int shadow, int delay);
// Restores the cells under the window opened last: 0, or 1 when none is open.
int CloseWindow(int delay);
// Draws a frame with PrintAt, width columns by height rows from (row, col):
// line set ((style - 1) mod 4) + 1 of code page 437 (1 single, 2 double,
// 3 double sides, 4 double top and bottom; blanks for a style below 1), the
// inside blank.  Highlight (style - 1) div 4 then redraws two sides in a
// lighter attribute (attr OR 0Fh when attr has bit 3 set or is 70h, else
// attr OR 07h): 1 top and left, 2 right and bottom, 3 top and right, 4 left
// and bottom.  Nothing for a width of 2 or less or a height of 1 or less.
void DrawFrame(int row, int col, int height, int width, int style, int attr);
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
// The message on the bottom row; the character code of the key pressed (0
// for an extended key).  The row is restored afterwards.
int KeyPrompt(std::string_view message);
// Shows the first lines of %HELP%\topic.HLP in a window until a key (at once
// back without input).  topicGiven 0: the topics (*.HLP) there to choose from
// with Up, Down and Enter.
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
