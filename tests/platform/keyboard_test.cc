/*
 * Drives the keyboard layer from its three sources: a key script, standard input and, once both
 * are empty, a made-up Enter. The tests reset the platform with a script, ask for keys and compare
 * the codes, where a plain key is its character and an extended key is its negated scan code.
 * Script actions such as idle, dump, disc and eject take effect only while a key is being asked
 * for. Clock, screen, drive map and trace are global state, so a test starts by resetting them.
 */
#include "platform/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/screen.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// Replaces the settings that could leak in from the environment: no screen output or dump, no
// trace file, a fixed clock start and only the given script as key source.
void Fresh(const std::string& script = "") {
  Config c = ConfigFromEnvironment();
  c.screenMode = "none";
  c.screenDump.clear();
  c.keyScript = script;
  c.clockStart = "1995-05-20 10:00:00";
  c.trace.clear();
  testing::ResetAll(c);
}

// Ends at the first moment no key is waiting, so keys behind an unexpired idle would not be
// collected.
std::vector<int> Drain() {
  std::vector<int> keys;
  while (KeyWaiting()) keys.push_back(InKey());
  return keys;
}

// Puts fd on standard input for the life of the object.
class StdinFrom {
 public:
  // Takes ownership of fd: after dup2 standard input holds its own copy, so the original is
  // closed. The earlier standard input is kept in saved_ for the destructor.
  explicit StdinFrom(int fd) : saved_(dup(STDIN_FILENO)) {
    dup2(fd, STDIN_FILENO);
    close(fd);
    testing::SetStdinKeys(true);
  }
  ~StdinFrom() {
    // Reading keys from standard input is switched off before the old descriptor comes back, so
    // the tests never take keys from the runner's own input.
    testing::SetStdinKeys(false);
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

TEST(Keyboard, ScriptTokens) {
  Fresh(
      "ab{Enter}{Esc}{Tab}{S-Tab}{BS}{F1}{F2}{Up}{Down}{Left}{Right}{Home}{End}"
      "{PgUp}{PgDn}{Ins}{Del}{C-End}{{}{enter}{F10}\r\n");
  // F1 has scan code 59 and becomes -59. A doubled open brace types one brace, so the close brace
  // after it is an ordinary character. Token names ignore case, and the line break at the end of
  // the script gives no key.
  std::vector<int> want = {'a', 'b', 13,  27,  9,   -15, 8,   -59,  -60, -72, -80, -75,
                           -77, -71, -79, -73, -81, -82, -83, -117, '{', '}', 13,  -68};
  EXPECT_EQ(Drain(), want);
  EXPECT_EQ(InKey(), 0);
}

TEST(Keyboard, UnknownTokensAreSkippedAndAnOpenBraceIsTyped) {
  // An idle without a number counts as unknown too, and the last brace opens no token, so it is
  // typed as it stands.
  Fresh("{Nope}x{idle}y{");
  EXPECT_EQ(Drain(), (std::vector<int>{'x', 'y', '{'}));
}

TEST(Keyboard, ScriptCharactersInUtf8BecomeTheCodePage) {
  // Two bytes make one key: C3 A4 becomes 0x84 and C3 9C becomes 0x9A.
  Fresh("\xC3\xA4\xC3\x9C");  // ä Ü
  EXPECT_EQ(Drain(), (std::vector<int>{0x84, 0x9A}));
}

TEST(Keyboard, PushKeysFollowTheEnvironmentScript) {
  Fresh("a");
  testing::PushKeys("b{Enter}");
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(GetKey(), 'b');
  EXPECT_EQ(GetKey(), 13);
  auto ev = testing::TraceEvents();
  ASSERT_GE(ev.size(), 3u);
  // The trace records the key code and its source; pushed keys count as script like the configured
  // ones.
  EXPECT_EQ(ev[ev.size() - 3], "key 97 script");
  EXPECT_EQ(ev.back(), "key 13 script");
}

TEST(Keyboard, NoInputLeftMeansNoKeyWaitingAndEnterForABlockingRead) {
  Fresh();
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(InKey(), 0);
  EXPECT_TRUE(KeysExhausted());
  EXPECT_EQ(GetKey(), kKeyEnter);
  EXPECT_EQ(testing::TraceEvents().back(), "key 13 synth");
}

TEST(Keyboard, EndsAfterAHundredEntersInARow) {
  Fresh();
  // The exit is checked in a child process. The line on stderr shows that 100 made-up Enters are
  // allowed and that the 101st request ends the program with code 125; reaching _Exit(0) would
  // fail the test.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 100; ++i) GetKey();
        std::fprintf(stderr, "survived 100\n");
        GetKey();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(125), "survived 100\n.*no keyboard input left");
}

TEST(Keyboard, ARealKeyStartsTheCountAgain) {
  Fresh();
  for (int i = 0; i < 100; ++i) GetKey();
  // Without this key the second loop would pass the limit of 100 at its first call.
  testing::PushKeys("k");
  EXPECT_EQ(GetKey(), 'k');
  for (int i = 0; i < 100; ++i) EXPECT_EQ(GetKey(), 13);
}

TEST(Keyboard, IdleHoldsKeysBackForItsClockTime) {
  Fresh("{idle 2}x");
  double start = Timer();
  int polls = 0;
  while (!KeyWaiting()) {
    Idle();
    ++polls;
  }
  EXPECT_GE(Timer() - start, 2.0);
  // One Idle moves the clock by about a timer tick, 1/18.2 second, so 2 seconds take 2 * 18.2 =
  // 36.4, or 37 polls.
  EXPECT_NEAR(polls, 37, 1);
  EXPECT_FALSE(KeysExhausted());
  EXPECT_EQ(InKey(), 'x');
  EXPECT_TRUE(KeysExhausted());

  // A blocking read waits the idle out.
  Fresh("{idle 15}y");
  start = Timer();
  EXPECT_EQ(GetKey(), 'y');
  EXPECT_GE(Timer() - start, 15.0);
  // The upper bound shows that the blocking read stops soon after the idle has run out.
  EXPECT_LT(Timer() - start, 15.2);
}

TEST(Keyboard, ScriptActionsRunWhenTheProgramAsks) {
  testsupport::TempDir dir;
  std::string dump = dir / "screen.dump";
  Fresh("{dump " + dump + "}q");
  PrintAt(1, 1, "before", 0x07);
  EXPECT_FALSE(testsupport::FileExists(dump));  // nothing runs before a key is asked for
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(testsupport::ReadFileText(dump).substr(0, 6), "before");
}

TEST(Keyboard, DiscChangesReachTheDriveMap) {
  testsupport::TempDir dir;
  dir.MakeDir("one");
  dir.MakeDir("two");
  Config c = ConfigFromEnvironment();
  c.drives = ParseDriveMap("C:=/;E:=" + (dir / "one") + ",cdrom");
  c.screenMode = "none";
  c.keyScript = "{disc E: " + (dir / "two") + "}a{eject E:}b";
  c.clockStart = "1995-05-20 10:00:00";
  testing::ResetAll(c);
  // Reads the live configuration at each call, so it sees what the script actions have changed
  // since the reset.
  auto hostOfE = [] {
    for (const auto& d : Cfg().drives)
      if (d.letter == 'E') return d.notReady ? std::string("not ready") : d.hostRoot;
    return std::string("unmapped");
  };
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(hostOfE(), dir / "two");
  // The eject stands behind the first key, so it runs only when this second key is asked for.
  EXPECT_EQ(GetKey(), 'b');
  EXPECT_EQ(hostOfE(), "not ready");
}

TEST(Keyboard, FlushKeysLeavesScriptKeys) {
  Fresh("ab");
  FlushKeys();
  EXPECT_EQ(Drain(), (std::vector<int>{'a', 'b'}));
}

TEST(Keyboard, PipeOnStdinGivesItsBytesWithCrAndLfAsEnter) {
  Fresh("s");
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(write(p[1], "y\r\nn\x1b[A", 7), 7);
  // Closing the write end lets the reader meet end of file; otherwise the keys could not count as
  // exhausted.
  close(p[1]);
  StdinFrom in(p[0]);
  FlushKeys();  // a pipe holds prepared answers: they stay
  EXPECT_FALSE(KeysExhausted());
  // Script keys come before the piped ones. CR and LF give an Enter each, and the escape sequence
  // stays three separate keys because only a terminal has its sequences decoded.
  std::vector<int> want = {'s', 'y', 13, 13, 'n', 27, '[', 'A'};
  EXPECT_EQ(Drain(), want);
  EXPECT_TRUE(KeysExhausted());
  EXPECT_EQ(GetKey(), 13);
  EXPECT_EQ(testing::TraceEvents().back(), "key 13 synth");
}

TEST(Keyboard, TerminalEscapeSequencesBecomeScanCodes) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  Fresh();
  {
    StdinFrom in(slave);
    EXPECT_FALSE(KeyWaiting());  // the first look at the terminal puts it in raw mode
    // In order: Up, Del, F1, PgDn, Ctrl-End, Shift-Tab, Backspace, CR, LF, a two-byte UTF-8
    // character and a plain letter.
    const std::string typed = "\x1b[A\x1b[3~\x1bOP\x1b[6~\x1b[1;5F\x1b[Z\x7f\r\n\xC3\xA4q";
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::vector<int> want = {-72, -83, -59, -81, -117, -15, 8, 13, 13, 0x84, 'q'};
    std::vector<int> got;
    // Bytes cross the pseudo-terminal with some delay, so the loop polls for up to 200 * 5 ms, one
    // second, instead of expecting all keys at once.
    for (int i = 0; i < 200 && got.size() < want.size(); ++i) {
      if (KeyWaiting()) got.push_back(InKey());
      else usleep(5000);
    }
    EXPECT_EQ(got, want);
    // Type-ahead on a terminal is dropped; a lone ESC is the Esc key.
    ASSERT_EQ(write(master, "zz", 2), 2);
    // Gives the bytes time to arrive; a flush that came too early would find nothing to drop.
    usleep(20000);
    FlushKeys();
    EXPECT_FALSE(KeyWaiting());
    ASSERT_EQ(write(master, "\x1b", 1), 1);
    usleep(20000);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(InKey(), 27);
    EXPECT_FALSE(KeysExhausted());  // a terminal never runs dry
    testing::ResetAll();            // leaves raw mode while the terminal is still on stdin
  }
  close(master);
}

}  // namespace
}  // namespace platform
