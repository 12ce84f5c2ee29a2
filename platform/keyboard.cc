// Keys from the script (ZOVKEYS, PushKeys), then from stdin: a terminal in
// raw mode with its escape sequences decoded, or the bytes of a pipe.
#include "platform/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/internal.h"
#include "platform/machine.h"
#include "platform/media.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "platform/trace.h"

namespace platform {
namespace {

// GetKey hands out this many Enters in a row; the next request without input ends the program with
// status 125.
constexpr int kMaxSynthesised = 100;

struct ScriptItem {
  enum Kind { Key, Idle, Disc, Eject, Dump } kind = Key;
  int key = 0;
  double seconds = 0;
  char drive = 0;
  std::string arg;
};

struct KeyState {
  bool parsed = false;
  std::deque<ScriptItem> script;
  // True while the Idle at the front of the script is being timed from idleStart.
  bool idling = false;
  double idleStart = 0;
  bool stdinEnabled = true;
  bool stdinEof = false;
  bool stdinProbed = false;
  bool tty = false;
  std::string raw;        // bytes read from stdin, not decoded yet
  std::deque<int> typed;  // decoded stdin keys
  int synthesised = 0;    // Enters given in a row without input
};

KeyState& St() {
  static KeyState s;
  return s;
}

// ---- the terminal -------------------------------------------------------

struct Terminal {
  bool raw = false;
  termios saved{};
};

Terminal& Term() {
  static Terminal t;
  return t;
}

// Reached from atexit, the layer's exit list, the signal handler and the test reset; the raw flag
// makes every call after the first return at once.
void RestoreTerminal() {
  Terminal& t = Term();
  if (!t.raw) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &t.saved);
  t.raw = false;
}

extern "C" void OnSignal(int sig) {
  RestoreTerminal();
  const char show[] = "\x1b[0m\x1b[?25h\r\n";
  if (isatty(STDOUT_FILENO)) {
    ssize_t ignored = ::write(STDOUT_FILENO, show, sizeof show - 1);
    (void)ignored;
  }
  // With the default action back in place, the raised signal ends the process as that signal would
  // have without the handler.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void MakeRaw() {
  Terminal& t = Term();
  if (t.raw || tcgetattr(STDIN_FILENO, &t.saved) != 0) return;
  termios r = t.saved;
  // ISIG stays set, so Ctrl-C still raises SIGINT and goes through OnSignal.
  r.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  // Without ICRNL the Enter key arrives as 13; without IXON, Ctrl-S and Ctrl-Q arrive as bytes
  // instead of stopping the output.
  r.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
  // With both at 0 a read returns at once, giving 0 bytes when nothing was typed; ReadAvailable
  // relies on this.
  r.c_cc[VMIN] = 0;
  r.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &r) != 0) return;
  t.raw = true;
  // The static runs its initialiser once, so going raw again after a reset does not register the
  // handlers twice.
  static bool hooked = [] {
    std::atexit(RestoreTerminal);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, OnSignal);
    return true;
  }();
  (void)hooked;
}

const bool kHooked = (internal::RegisterAtExit(RestoreTerminal), true);

// ---- the script ---------------------------------------------------------

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Keys without a character have negative codes, the same ones CsiKey gives, so callers see no
// difference between scripted and typed keys. 0 means the name is unknown.
int NamedKey(const std::string& name) {
  static const struct {
    const char* name;
    int code;
  } kNames[] = {
      {"enter", 13},  {"esc", 27},     {"tab", 9},   {"s-tab", -15}, {"bs", 8},     {"f1", -59},
      {"f2", -60},    {"f3", -61},     {"f4", -62},  {"f5", -63},    {"f6", -64},   {"f7", -65},
      {"f8", -66},    {"f9", -67},     {"f10", -68}, {"up", -72},    {"down", -80}, {"left", -75},
      {"right", -77}, {"home", -71},   {"end", -79}, {"pgup", -73},  {"pgdn", -81}, {"ins", -82},
      {"del", -83},   {"c-end", -117},
  };
  for (const auto& n : kNames)
    if (name == n.name) return n.code;
  return 0;
}

// One {token}: a key, or a wait or action.  False when it is not known.
bool ParseToken(const std::string& body, ScriptItem& item) {
  std::string t = Trim(body);
  size_t sp = t.find(' ');
  std::string word = Lower(t.substr(0, sp));
  std::string rest = sp == std::string::npos ? "" : Trim(t.substr(sp + 1));
  if (int code = NamedKey(Lower(t))) {
    item.kind = ScriptItem::Key;
    item.key = code;
    return true;
  }
  if (word == "idle" && !rest.empty()) {
    char* end = nullptr;
    item.seconds = std::strtod(rest.c_str(), &end);
    item.kind = ScriptItem::Idle;
    // The number must fill the whole argument: "idle 1.5" waits 1.5 seconds, "idle 1.5x" is
    // refused.
    return end && *end == '\0' && item.seconds >= 0;
  }
  bool drive =
      rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':';
  if ((word == "disc" || word == "eject") && drive) {
    item.kind = word == "disc" ? ScriptItem::Disc : ScriptItem::Eject;
    item.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    item.arg = Trim(rest.substr(2));
    // A disc needs an argument after the drive and an eject must have none: "disc d: games" gives
    // drive D and argument "games".
    return word == "eject" ? item.arg.empty() : !item.arg.empty();
  }
  if (word == "dump" && !rest.empty()) {
    item.kind = ScriptItem::Dump;
    item.arg = rest;
    return true;
  }
  return false;
}

// Appends to out, so "ab{enter}" adds 97, 98 and 13. "{{" stands for one brace, and a brace that
// is never closed is taken as a plain character.
void ParseScript(std::string_view text, std::deque<ScriptItem>& out) {
  std::string chars;  // plain characters, turned from UTF-8 into the code page
  auto flushChars = [&] {
    for (unsigned char c : Utf8ToCp437(chars)) out.push_back({ScriptItem::Key, c, 0, 0, {}});
    chars.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Line ends only lay out the script; an Enter has to be written as {enter}.
    if (c == '\r' || c == '\n') continue;
    if (c != '{') {
      chars += c;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '{') {
      chars += '{';
      ++i;
      continue;
    }
    size_t close = text.find('}', i);
    if (close == std::string_view::npos) {
      chars += c;
      continue;
    }
    // The characters gathered so far must go out before the token, or the keys would change order.
    flushChars();
    std::string body(text.substr(i + 1, close - i - 1));
    ScriptItem item;
    if (ParseToken(body, item)) out.push_back(item);
    else std::fprintf(stderr, "key script: unknown token {%s} skipped\n", body.c_str());
    i = close;
  }
  flushChars();
}

// PushKeys calls this first too, so the configured script stays ahead of pushed keys.
void EnsureParsed() {
  KeyState& s = St();
  if (s.parsed) return;
  s.parsed = true;
  ParseScript(Cfg().keyScript, s.script);
}

// Timer starts again at midnight: from 86399.5 to 0.5 the difference is -86399, and adding 86400
// gives 1 second.
double Elapsed(double since) {
  double d = Timer() - since;
  return d < 0 ? d + 86400.0 : d;
}

// Runs the actions at the front of the script and lets an idle pass.  True
// when a script key is next.
bool ScriptKeyNext() {
  EnsureParsed();
  KeyState& s = St();
  while (!s.script.empty()) {
    ScriptItem& it = s.script.front();
    switch (it.kind) {
      case ScriptItem::Key: return true;
      case ScriptItem::Idle:
        if (!s.idling) {
          s.idling = true;
          s.idleStart = Timer();
        }
        // The small term absorbs rounding. Returning here leaves the idle at the front, so the
        // next call goes on with the same idleStart and KeyWaiting sees that the script is not
        // empty.
        if (Elapsed(s.idleStart) + 1e-9 < it.seconds) return false;
        s.idling = false;
        break;
      case ScriptItem::Disc: InsertDisc(it.drive, it.arg); break;
      case ScriptItem::Eject: EjectDisc(it.drive); break;
      case ScriptItem::Dump: WriteScreenDump(it.arg); break;
    }
    s.script.pop_front();
  }
  return false;
}

// ---- stdin --------------------------------------------------------------

bool Readable(int timeoutMs) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  int n = poll(&p, 1, timeoutMs);
  if (n < 0) return false;
  // A closed descriptor would report this on every poll, so it counts as the end of input.
  if (n > 0 && (p.revents & POLLNVAL)) {
    St().stdinEof = true;
    return false;
  }
  return n > 0;
}

// Reads what is there without waiting (the terminal may get timeoutMs to
// finish an escape sequence).
void ReadAvailable(int timeoutMs = 0) {
  KeyState& s = St();
  if (s.stdinEof) return;
  if (!Readable(timeoutMs)) return;
  char buf[256];
  ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  // On a raw terminal 0 bytes means nothing was typed; elsewhere it is the end of the input.
  // EAGAIN and EINTR leave stdin open for another try.
  if (n > 0) s.raw.append(buf, static_cast<size_t>(n));
  else if ((n == 0 && !s.tty) || (n < 0 && errno != EAGAIN && errno != EINTR)) s.stdinEof = true;
}

// Takes the text between the introducer and the final byte: "1;5" with 'F' is Ctrl-End, -117.
// Gives 0 for a sequence that names no known key.
int CsiKey(const std::string& params, char final) {
  int p = std::atoi(params.c_str());
  bool ctrl = params.find(";5") != std::string::npos;
  switch (final) {
    case 'A': return -72;
    case 'B': return -80;
    case 'C': return -77;
    case 'D': return -75;
    case 'H': return -71;
    case 'F': return ctrl ? -117 : -79;
    case 'Z': return -15;
    case 'P': return -59;
    case 'Q': return -60;
    case 'R': return -61;
    case 'S': return -62;
    case '~':
      switch (p) {
        case 1:
        case 7: return -71;
        case 2: return -82;
        case 3: return -83;
        case 4:
        case 8: return ctrl ? -117 : -79;
        case 5: return -73;
        case 6: return -81;
        case 11: return -59;
        case 12: return -60;
        case 13: return -61;
        case 14: return -62;
        case 15: return -63;
        case 17:
        case 18:
        case 19:
        case 20:
        // 17 gives -64 (F6) and 21 gives -68 (F10).
        case 21: return -64 - (p - 17);
        default: return 0;
      }
    default: return 0;
  }
}

// Turns the bytes read from a terminal into keys.
void DecodeTerminal() {
  KeyState& s = St();
  // A reference, not a copy: ReadAvailable appends to the same string, so the size checks below
  // see bytes that arrive during decoding.
  std::string& r = s.raw;
  size_t i = 0;
  while (i < r.size()) {
    unsigned char c = static_cast<unsigned char>(r[i]);
    if (c == 27) {
      if (i + 1 >= r.size()) {
        ReadAvailable(30);  // a lone ESC, or the start of a sequence still coming
        if (i + 1 >= r.size()) {
          s.typed.push_back(27);
          ++i;
          continue;
        }
      }
      char intro = r[i + 1];
      if (intro != '[' && intro != 'O') {
        // This ESC is a key of its own; the byte after it is decoded on the next pass.
        s.typed.push_back(27);
        ++i;
        continue;
      }
      // Looks for the final byte, 40h to 7Eh. For ESC [ 1 5 ~ it stops at '~', leaving "15" as the
      // parameters, which gives -63 (F5).
      size_t j = i + 2;
      while (j < r.size() &&
             (static_cast<unsigned char>(r[j]) < 0x40 || static_cast<unsigned char>(r[j]) > 0x7E))
        ++j;
      if (j >= r.size()) {
        ReadAvailable(30);
        if (j >= r.size()) break;  // keep the partial sequence for later
        continue;
      }
      int key = CsiKey(r.substr(i + 2, j - i - 2), r[j]);
      // An unknown sequence is swallowed whole, so its bytes do not turn up as typed characters.
      if (key) s.typed.push_back(key);
      i = j + 1;
      continue;
    }
    if (c >= 0xC0) {
      // The lead byte tells the length: C3h >> 5 is 6, so 2 bytes; E2h >> 4 is 14, so 3; otherwise
      // 4.
      size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      if (i + len > r.size()) break;  // the rest of the character is still coming
      std::string cp = Utf8ToCp437(r.substr(i, len));
      for (unsigned char b : cp) s.typed.push_back(b);
      i += len;
      continue;
    }
    // DEL, which many terminals send for Backspace, becomes 8, and a line feed becomes Enter.
    s.typed.push_back(c == 127 ? 8 : c == 10 ? 13 : c);
    ++i;
  }
  // Drops only what was decoded; an unfinished sequence or character stays for the next call.
  r.erase(0, i);
}

// Unlike terminal input, piped bytes are passed on without conversion from UTF-8; only a line feed
// changes, to Enter.
void DecodePipe() {
  KeyState& s = St();
  for (unsigned char c : s.raw) s.typed.push_back(c == 10 ? 13 : c);
  s.raw.clear();
}

// Runs when stdin is first needed, so a program fed by its script alone may never switch the
// terminal to raw mode.
void ProbeStdin() {
  KeyState& s = St();
  if (s.stdinProbed) return;
  s.stdinProbed = true;
  s.tty = isatty(STDIN_FILENO);
  if (s.tty) MakeRaw();
}

bool StdinKeyNext() {
  KeyState& s = St();
  if (!s.stdinEnabled) return false;
  if (!s.typed.empty()) return true;
  ProbeStdin();
  ReadAvailable();
  if (s.tty) DecodeTerminal();
  else DecodePipe();
  return !s.typed.empty();
}

// End of file is not enough: keys already decoded must be taken first.
bool StdinDone() {
  KeyState& s = St();
  return !s.stdinEnabled || (s.stdinEof && s.typed.empty() && s.raw.empty());
}

// Call only after KeyWaiting returned true, since the chosen queue must not be empty. A real key
// also restarts the count of synthesised Enters.
int Take(bool fromScript) {
  KeyState& s = St();
  int key;
  if (fromScript) {
    key = s.script.front().key;
    s.script.pop_front();
  } else {
    key = s.typed.front();
    s.typed.pop_front();
  }
  s.synthesised = 0;
  Trace("key " + std::to_string(key) + (fromScript ? " script" : " stdin"));
  return key;
}

// A fresh KeyState also clears parsed and stdinProbed, so the script is read again from the
// configuration then in force.
internal::ResetRegistrar reset([] {
  RestoreTerminal();
  St() = KeyState{};
  St().stdinEnabled = false;  // unit tests get their keys from scripts only
});

}  // namespace

// Script keys go before stdin, and keys typed during an idle wait until the script has run out.
bool KeyWaiting() {
  Flush();
  if (ScriptKeyNext()) return true;
  if (!St().script.empty()) return false;  // an idle is running
  return StdinKeyNext();
}

int InKey() {
  if (!KeyWaiting()) return 0;
  // KeyWaiting asks stdin only when the script is empty, so a script with items left has a key at
  // its front.
  return Take(!St().script.empty());
}

bool KeysExhausted() {
  ScriptKeyNext();
  // StdinKeyNext is called for its effect: it reads what is there, so that StdinDone can notice
  // the end of input.
  return St().script.empty() && St().typed.empty() && (StdinKeyNext(), StdinDone());
}

int GetKey() {
  for (;;) {
    if (KeyWaiting()) return Take(!St().script.empty());
    if (KeysExhausted()) {
      KeyState& s = St();
      if (++s.synthesised > kMaxSynthesised) {
        std::fprintf(stderr,
                     "no keyboard input left: %d Enter keys given in a row while the program "
                     "waited for a key; ending\n",
                     kMaxSynthesised);
        std::fflush(stderr);
        Exit(125);
      }
      Trace("key 13 synth");
      return kKeyEnter;
    }
    // Waiting on stdin: let the bytes come without spinning, then let the
    // clock move.
    if (St().script.empty() && St().stdinEnabled) Readable(20);
    Idle();
  }
}

// Drops type-ahead from a terminal only; script keys and piped input are kept, as they were
// supplied in advance.
void FlushKeys() {
  KeyState& s = St();
  if (!s.stdinEnabled) return;
  ProbeStdin();
  if (!s.tty) return;
  // Repeats until a read brings nothing, because one read takes at most 256 bytes.
  do s.raw.clear();
  while ((ReadAvailable(), !s.raw.empty()));
  s.typed.clear();
}

namespace testing {

void PushKeys(std::string_view script) {
  EnsureParsed();
  ParseScript(script, St().script);
}

void SetStdinKeys(bool enabled) { St().stdinEnabled = enabled; }

}  // namespace testing
}  // namespace platform
