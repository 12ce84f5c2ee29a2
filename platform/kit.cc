#include "platform/kit.h"

namespace platform {

int OpenWindow(int, int, int, int, int, int, int, int) { return 0; }
int CloseWindow(int) { return 1; }
void PaintBox(int, int, int, int, int) {}
void ScrollBox(int, int, int, int, int, int, int) {}
void ErrorBox(int, std::string_view, int, int) {}
int VerifyBox(int deflt, int, std::string_view, int, int) { return deflt; }
int KeyPrompt(std::string_view) { return 13; }
void ShowHelpTopic(int, std::string_view, int, std::string_view) {}
int MouseReset() { return 0; }
void MouseShow() {}
void MouseHide() {}
void MouseState(int& buttons, int& x, int& y) { buttons = x = y = 0; }
void MouseMoveTo(int, int) {}
std::string TakeFirstWord(std::string&) { return {}; }
std::string TakeLastWord(std::string&) { return {}; }
bool BitIsSet(int value, int bit) { return bit >= 0 && bit < 16 && (value >> bit) & 1; }

}  // namespace platform
