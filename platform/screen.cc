#include "platform/screen.h"

namespace platform {

void PrintAt(int, int, std::string_view, int) {}
void Print(std::string_view) {}
void PrintLine(std::string_view) {}
void Locate(int, int) {}
int CursorRow() { return 1; }
int CursorCol() { return 1; }
void SetCursorVisible(bool) {}
bool CursorVisible() { return true; }
void SetCursorShape(int, int) {}
void Color(int, int) {}
void Cls() {}
void PCopy(int, int) {}
uint16_t CellAt(int, int, int) { return 0x0720; }
void SetCell(int, int, int, uint16_t) {}
std::string ScreenRow(int) { return std::string(kCols, ' '); }
void Beep() {}
void Sound(int, double) {}
void Flush() {}
int VideoModeCode() { return 3; }
uint16_t VideoAdapterCode() { return 0x0403; }
std::string ScreenDump() { return {}; }
void WriteScreenDump(const std::string&) {}
std::string Cp437ToUtf8(std::string_view bytes) { return std::string(bytes); }

}  // namespace platform
