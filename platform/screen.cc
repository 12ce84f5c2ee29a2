// The text screen: two pages of cells, the cursor, teletype output, and the
// way page 0 reaches stdout (ANSI drawing on a terminal, plain teletype lines
// otherwise, or nothing).
#include "platform/screen.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/internal.h"
#include "platform/trace.h"

namespace platform {
namespace {

constexpr int kCells = kRows * kCols;
constexpr uint16_t kBlank = 0x0720;
enum class Output { Unset, Ansi, Plain, None };

struct ScreenState {
  std::array<std::array<uint16_t, kCells>, 2> page;
  int row = 1, col = 1;
  bool wrapPending = false;  // the last teletype character filled column 80
  bool visible = true;
  int shapeFirst = 6, shapeLast = 7;
  uint8_t attr = 0x07;
  Output output = Output::Unset;
  // What the terminal shows (ansi only).
  bool started = false;
  // Holds meaningful values only once started is true, because Render fills it just before its
  // first drawing pass.
  std::array<uint16_t, kCells> shown;
  int shownRow = 0, shownCol = 0;
  bool shownVisible = true;
  bool finished = false;
  ScreenState() {
    for (auto& p : page) p.fill(kBlank);
  }
};

// The state is built on first use, so it exists whichever static initialiser or output call asks
// for it first.
ScreenState& St() {
  static ScreenState s;
  return s;
}

// A short write continues with the remaining bytes and an interrupted one is repeated. On any
// other failure the rest is dropped silently, so callers can't tell that output was lost.
void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void Finish();

// The mode is decided on the first call and then kept, so later changes to the setting have no
// effect until the state is reset. A screenMode other than the three named ones leaves the choice
// to the terminal test. The exit hook is a static, so it is registered once even when a reset
// makes this run again.
Output Out() {
  ScreenState& s = St();
  if (s.output == Output::Unset) {
    const std::string& m = Cfg().screenMode;
    if (m == "ansi") s.output = Output::Ansi;
    else if (m == "plain") s.output = Output::Plain;
    else if (m == "none") s.output = Output::None;
    else s.output = isatty(STDOUT_FILENO) ? Output::Ansi : Output::Plain;
    // A program that returns from main instead of calling Exit still leaves
    // its last screen (and dump) behind.
    static bool hooked = (std::atexit(Finish), true);
    (void)hooked;
    // A reader that went away (a mailer that closed our output) must not end
    // the run half-way: writes to it simply fail.
    if (s.output != Output::None) std::signal(SIGPIPE, SIG_IGN);
  }
  return s.output;
}

uint16_t& Cell(int page, int index) { return St().page[page][index]; }

// Moves rows 2 to 25 of page 0 up by one. The freed bottom row takes the current colour, not the
// colour of the row above it.
void ScrollUp() {
  ScreenState& s = St();
  auto& p = s.page[0];
  std::copy(p.begin() + kCols, p.end(), p.begin());
  std::fill(p.end() - kCols, p.end(), static_cast<uint16_t>(0x20 | (s.attr << 8)));
}

// The column goes back to 1 as well, so a lone LF acts like CR LF. On the last row the cursor
// stays where it is and the page moves instead.
void NewLine() {
  ScreenState& s = St();
  s.col = 1;
  s.wrapPending = false;
  if (s.row >= kRows) ScrollUp();
  else ++s.row;
}

void Teletype(unsigned char c) {
  ScreenState& s = St();
  switch (c) {
    case '\r':
      s.col = 1;
      s.wrapPending = false;
      return;
    case '\n': NewLine(); return;
    case 7: Beep(); return;
    case 8:
      // With a wrap pending the cursor still stands on column 80, so backspace only cancels the
      // wrap and the next character overwrites column 80. The cell itself is not erased, and
      // column 1 is the limit.
      if (s.col > 1 && !s.wrapPending) --s.col;
      s.wrapPending = false;
      return;
    case '\t':
      // A tab writes blanks over the cells up to the next stop: from column 1 it writes eight and
      // ends at column 9. The wrapPending test stops it at the right edge; without it a tab from
      // column 75 would run on into the next row.
      do Teletype(' ');
      while (!s.wrapPending && (s.col - 1) % 8 != 0);
      return;
    default: break;
  }
  // The wrap is delayed until another character needs the space. A line of exactly 80 characters
  // followed by LF therefore moves down one row, not two, and filling the last cell of row 25 does
  // not scroll yet.
  if (s.wrapPending) NewLine();
  Cell(0, (s.row - 1) * kCols + s.col - 1) = static_cast<uint16_t>(c | (s.attr << 8));
  if (s.col == kCols) s.wrapPending = true;
  else ++s.col;
}

// Plain mode: the text as lines (CR dropped, so CR LF ends a line as LF does),
// the bell left out, code page 437
// turned into UTF-8 for the bytes above 127.
void EchoPlain(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == 7) continue;
    if (c < 0x80) out += static_cast<char>(c);
    else out += Cp437ToUtf8(text.substr(i, 1));
  }
  WriteAll(out);
}

// SGR for a PC attribute: foreground (bright with bit 3), background, blink.
std::string Sgr(uint8_t attr) {
  // PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round, so 1 maps to 4 and 4
  // to 1.
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = attr & 0x0F, bg = (attr >> 4) & 7;
  char buf[32];
  // The leading 0 clears a blink left by the previous attribute. Attribute 1Fh has foreground 15
  // and background 1, which gives 0;97;44.
  std::snprintf(buf, sizeof buf, "\x1b[0;%s%d;%dm", (attr & 0x80) ? "5;" : "",
                (fg & 8 ? 90 : 30) + kAnsi[fg & 7], 40 + kAnsi[bg]);
  return buf;
}

// Draws by difference: only cells that differ from the shown copy are sent, gathered into one
// string and written together. Print, PrintAt and the cell setters change memory only, so on an
// ANSI terminal their text appears at the next Flush or at exit.
void Render() {
  ScreenState& s = St();
  if (Out() != Output::Ansi) return;
  std::string out;
  if (!s.started) {
    bool blank = s.row == 1 && s.col == 1;
    for (uint16_t c : s.page[0]) blank = blank && c == kBlank;
    if (blank) return;  // nothing to show yet: leave the terminal alone
    s.started = true;
    // The terminal has just been erased, so the remembered contents are replaced by a value that
    // differs from a blank cell, and blanks are drawn too.
    s.shown.fill(0xFFFF);
    s.shownRow = 0;
    out += "\x1b[0m\x1b[H\x1b[2J";
  }
  int next = -1, curAttr = -1;
  for (int i = 0; i < kCells; ++i) {
    uint16_t c = s.page[0][i];
    if (c == s.shown[i]) continue;
    // next is the cell where the terminal's own cursor already stands, so a run of neighbouring
    // changes needs a single positioning sequence.
    if (i != next) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", i / kCols + 1, i % kCols + 1);
      out += buf;
    }
    if ((c >> 8) != curAttr) {
      curAttr = c >> 8;
      out += Sgr(static_cast<uint8_t>(curAttr));
    }
    out += Cp437ToUtf8(std::string(1, static_cast<char>(c & 0xFF)));
    s.shown[i] = c;
    // After column 80 terminals differ in where the cursor rests, so the following row is
    // positioned explicitly. When cells 79 and 80 both change, cell 80 gets its own move to row 2,
    // column 1.
    next = (i + 1) % kCols == 0 ? -1 : i + 1;
  }
  // Drawing cells moves the real cursor, so any output forces it back into place even if the
  // program's cursor did not move. With no change at all nothing is sent.
  if (!out.empty() || s.row != s.shownRow || s.col != s.shownCol || s.visible != s.shownVisible) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[0m\x1b[%d;%dH\x1b[?25%c", s.row, s.col,
                  s.visible ? 'h' : 'l');
    out += buf;
    s.shownRow = s.row;
    s.shownCol = s.col;
    s.shownVisible = s.visible;
  }
  WriteAll(out);
}

// At exit: the last screen stays on the terminal with the cursor below it;
// the dump is written for tests.
void Finish() {
  // Two exit paths are registered for this function; the finished flag lets the first one do the
  // work and turns the second into a no-op.
  ScreenState& s = St();
  if (s.finished) return;
  s.finished = true;
  if (Out() == Output::Ansi) {
    Render();
    // Skipped when nothing was ever drawn, so such a run leaves the terminal untouched. The cursor
    // is switched on again even if the program had hidden it.
    if (s.started) WriteAll("\x1b[0m\x1b[25;1H\r\n\x1b[?25h");
  }
  if (!Cfg().screenDump.empty()) WriteScreenDump(Cfg().screenDump);
}

const bool kHooked = (internal::RegisterAtExit(Finish), true);
// A fresh state also clears output, started and finished, so the mode is decided again from the
// settings.
internal::ResetRegistrar reset([] { St() = ScreenState{}; });

void CheckPage(int page) {
  if (page < 0 || page > 1) ThrowDos(kIllegalFunctionCall, "");
}

}  // namespace

void PrintAt(int row, int col, std::string_view text, int attr) {
  // Text runs on across rows: "ABC" at row 1, column 79 puts C at row 2, column 1. Positions
  // before the page are skipped one by one, so only the part that reaches the page shows. The
  // cursor stays put and control codes are stored as characters.
  int pos = (row - 1) * kCols + (col - 1);
  for (unsigned char c : text) {
    if (pos >= kCells) break;
    if (pos >= 0) {
      uint16_t& cell = Cell(0, pos);
      uint16_t a = attr < 0 ? (cell & 0xFF00) : static_cast<uint16_t>((attr & 0xFF) << 8);
      cell = static_cast<uint16_t>(a | c);
    }
    ++pos;
  }
}

void Print(std::string_view text) {
  // The cells are updated in every mode, so ScreenRow and the dump work even when stdout gets
  // plain lines or nothing.
  for (unsigned char c : text) Teletype(c);
  if (Out() == Output::Plain) EchoPlain(text);
}

void PrintLine(std::string_view text) {
  Print(text);
  Print("\n");
}

void Locate(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) ThrowDos(kIllegalFunctionCall, "");
  ScreenState& s = St();
  s.row = row;
  s.col = col;
  // A wrap still pending from column 80 would otherwise push the next character off the requested
  // position.
  s.wrapPending = false;
}

int CursorRow() { return St().row; }
int CursorCol() { return St().col; }
void SetCursorVisible(bool visible) { St().visible = visible; }
bool CursorVisible() { return St().visible; }

void SetCursorShape(int firstLine, int lastLine) {
  St().shapeFirst = firstLine;
  St().shapeLast = lastLine;
}

int CursorShapeFirst() { return St().shapeFirst; }
int CursorShapeLast() { return St().shapeLast; }

void Color(int foreground, int background) {
  // Foreground 16 to 31 means blinking: Color(20, 1) gives 80h + 10h + 4 = 94h. Background bits
  // above the low three are dropped.
  St().attr = static_cast<uint8_t>(((foreground & 16) ? 0x80 : 0) | ((background & 7) << 4) |
                                   (foreground & 15));
}

int CurrentAttribute() { return St().attr; }

void Cls() {
  ScreenState& s = St();
  // Clears page 0 only, in the current colour; a copy saved on page 1 survives.
  s.page[0].fill(static_cast<uint16_t>(0x20 | (s.attr << 8)));
  s.row = s.col = 1;
  s.wrapPending = false;
}

void PCopy(int from, int to) {
  char buf[32];
  bool ok = !Cfg().monoVideo && from >= 0 && from <= 1 && to >= 0 && to <= 1;
  std::snprintf(buf, sizeof buf, "pcopy %d %d %s", from, to, ok ? "ok" : "fail");
  // Traced before the error is thrown, so refused copies appear in the trace too.
  Trace(buf);
  if (!ok) ThrowDos(kIllegalFunctionCall, "");
  St().page[to] = St().page[from];
}

uint16_t CellAt(int page, int row, int col) {
  CheckPage(page);
  if (row < 1 || row > kRows || col < 1 || col > kCols) ThrowDos(kIllegalFunctionCall, "");
  return Cell(page, (row - 1) * kCols + col - 1);
}

void SetCell(int page, int row, int col, uint16_t cell) {
  CheckPage(page);
  if (row < 1 || row > kRows || col < 1 || col > kCols) ThrowDos(kIllegalFunctionCall, "");
  Cell(page, (row - 1) * kCols + col - 1) = cell;
}

std::string ScreenRow(int row) {
  std::string out(kCols, ' ');
  if (row < 1 || row > kRows) return out;
  for (int c = 0; c < kCols; ++c) out[c] = static_cast<char>(Cell(0, (row - 1) * kCols + c) & 0xFF);
  return out;
}

void Beep() {
  Trace("beep");
  if (Out() == Output::Ansi) WriteAll("\a");
}

void Sound(int hz, double ticks) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "sound %d %g", hz, ticks);
  Trace(buf);
  // One tick is 65536/1193182 s, about 54.9 ms, so 18.2 ticks wait 1000 ms. No tone is produced; a
  // zero or negative length is only traced.
  if (ticks > 0) Sleep(static_cast<int>(std::lround(ticks * 65536.0 / 1193182.0 * 1000.0)));
}

void Flush() { Render(); }

int VideoModeCode() { return Cfg().monoVideo ? 7 : 3; }
uint16_t VideoAdapterCode() { return Cfg().monoVideo ? 0x8401 : 0x1008; }

void QuietUnlessTerminal() {
  ScreenState& s = St();
  const std::string& m = Cfg().screenMode;
  if (m != "ansi" && m != "plain" && m != "none" && !isatty(STDOUT_FILENO)) {
    // Out must run before the override, because it registers the exit hook only while the mode is
    // still undecided.
    Out();
    s.output = Output::None;
  }
}

std::string ScreenMode() {
  switch (Out()) {
    case Output::Ansi: return "ansi";
    case Output::Plain: return "plain";
    default: return "none";
  }
}

std::string ScreenDump() {
  static const char kHex[] = "0123456789ABCDEF";
  ScreenState& s = St();
  std::string out;
  // Each cell takes one character and two hex digits, each row two line ends: 25 * 242 = 6050
  // bytes, plus room for the cursor line.
  out.reserve(kRows * (kCols * 3 + 2) + 32);
  for (int r = 1; r <= kRows; ++r) out += ScreenRow(r) + "\n";
  for (int i = 0; i < kCells; ++i) {
    uint8_t a = static_cast<uint8_t>(s.page[0][i] >> 8);
    out += kHex[a >> 4];
    out += kHex[a & 15];
    if ((i + 1) % kCols == 0) out += '\n';
  }
  out += "cursor " + std::to_string(s.row) + " " + std::to_string(s.col) +
         (s.visible ? " visible\n" : " hidden\n");
  return out;
}

void WriteScreenDump(const std::string& path) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << ScreenDump();
}

}  // namespace platform
