// Keys: first the key script ZOVKEYS (inline or @file), then standard input
// (a terminal in raw mode, or bytes from a pipe, LF and CR both Enter).
// A key is its character code, or minus its scan code for an extended key:
// F1 -59, F2 -60, Home -71, Up -72, PgUp -73, Left -75, Right -77, End -79,
// Down -80, PgDn -81, Ins -82, Del -83, Ctrl+End -117, Shift+Tab -15.
//
// Script tokens: plain characters; {Enter} {Esc} {Tab} {S-Tab} {BS} {F1} {F2}
// {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {C-End};
// {idle N} (no key for N seconds of clock time); actions {disc E: DIR},
// {eject E:}, {dump PATH}; "{{" for "{".  Script keys are typed at the moment
// the program asks.
//
// No input left: KeyWaiting is false, GetKey returns Enter; after 100 such
// Enters in a row the process ends with exit code 125 and a message on stderr.
#pragma once

namespace platform {

constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
constexpr int kKeyTab = 9;
constexpr int kKeyBackspace = 8;
constexpr int kKeyF1 = -59, kKeyF2 = -60, kKeyHome = -71, kKeyUp = -72, kKeyPgUp = -73,
              kKeyLeft = -75, kKeyRight = -77, kKeyEnd = -79, kKeyDown = -80, kKeyPgDn = -81,
              kKeyIns = -82, kKeyDel = -83, kKeyCtrlEnd = -117, kKeyShiftTab = -15;

int GetKey();       // waits (calling Idle) for the next key
bool KeyWaiting();  // a key can be read without waiting
int InKey();        // the next key when one is waiting, else 0
// Drops the keys typed ahead on a terminal.  Script keys and the bytes of a
// pipe or file on stdin stay: they are answers prepared in advance, not
// type-ahead.
void FlushKeys();
// True when no key will ever come: the script is done and stdin is at its
// end (or not used).  Modal boxes then take their default.
bool KeysExhausted();

namespace testing {
// After testing::ResetAll() stdin is not read for keys (only the script and
// PushKeys feed them); a test that feeds keys through file descriptor 0
// turns it on again.
void SetStdinKeys(bool enabled);
}  // namespace testing

}  // namespace platform
