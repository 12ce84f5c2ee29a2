// The 80 x 25 text screen: two pages of cells (code-page-437 character and
// attribute), a cursor and a colour.  Drawn on a terminal with ANSI when
// stdout is one (ZOVSCREEN=auto|ansi); otherwise only the teletype text
// (Print/PrintLine) reaches stdout, as plain lines (ZOVSCREEN=plain), or
// nothing (none).  ZOVSCREENDUMP=PATH writes page 0 at exit.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int kRows = 25;
constexpr int kCols = 80;

// Kit: writes the text straight into page 0 at (row, col), 1-based,
// linearly (it runs on into the next rows), cut at the end of the page.  A
// negative attribute keeps the colours of the cells it writes.
void PrintAt(int row, int col, std::string_view text, int attr);

// Teletype output at the cursor with the current colour: wraps at column 80,
// scrolls at row 25; "\n" (or CR LF) ends the line.  PrintLine adds the end.
void Print(std::string_view text);
void PrintLine(std::string_view text = {});

// Moves the cursor; a row outside 1-25 or a column outside 1-80 is error 5.
void Locate(int row, int col);
int CursorRow();
int CursorCol();
void SetCursorVisible(bool visible);
bool CursorVisible();
void SetCursorShape(int firstLine, int lastLine);
int CursorShapeFirst();
int CursorShapeLast();
void Color(int foreground, int background);
void Cls();
// Copies text page `from` to page `to` (0 or 1); error 5 on a monochrome
// adapter or for another page number.
void PCopy(int from, int to);

// The cell at (row, col) of a page: character in the low byte, attribute in
// the high byte.
uint16_t CellAt(int page, int row, int col);
void SetCell(int page, int row, int col, uint16_t cell);

// The characters of one row of page 0 as CP437 bytes (80 of them).
std::string ScreenRow(int row);

void Beep();                       // BEL on a terminal, else nothing
void Sound(int hz, double ticks);  // waits its duration on the clock
void Flush();                      // draws pending changes on a terminal

// Kit: BIOS video mode (3 colour text, 7 mono) and adapter word (low byte
// adapter, high byte memory in 16 KB units, bit 7 mono display).
int VideoModeCode();
uint16_t VideoAdapterCode();

// The page-0 dump: 25 lines of 80 raw CP437 bytes, 25 lines of 160 hex digits
// of attributes, and "cursor R C visible|hidden".
std::string ScreenDump();
void WriteScreenDump(const std::string& path);

// CP437 <-> UTF-8 for the terminal.  Cp437ToUtf8 gives every byte its glyph
// (control codes as the smileys, arrows, ... of the code page; 00h a blank).
// Utf8ToCp437 maps characters back; one without a glyph becomes "?", and a
// byte that is not UTF-8 stays as it is.
std::string Cp437ToUtf8(std::string_view bytes);
std::string Utf8ToCp437(std::string_view text);
// The code-page byte of a Unicode character, -1 when the page lacks it.
int Cp437FromUnicode(char32_t codePoint);

// The colour attribute that Print and Cls use (from Color).
int CurrentAttribute();
// How page 0 reaches stdout: "ansi", "plain" or "none" (auto decided).
std::string ScreenMode();
// For a program run from a scheduled event: with ZOVSCREEN=auto and standard
// output not a terminal, nothing at all reaches stdout (as with none).
void QuietUnlessTerminal();

}  // namespace platform
