/*
 * Drives an emulated 25-by-80 text screen and checks it from two sides: the cells held in memory,
 * and the bytes that reach stdout in the none, plain and ansi modes. The tests share one global
 * screen, so they call Fresh first to reset it with a chosen mode, adapter and dump path; whatever
 * happens between two resets builds on what came before. Painting with PrintAt and teletype output
 * with Print both land in the same cells, which are read back through CellAt, ScreenRow or the
 * dump. CaptureStdout wraps the steps whose terminal output matters.
 */
#include "platform/screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/machine.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// Starts from the environment's configuration, then overrides what would make runs differ: key
// script, clock start and trace setting. Trace events can still be read through TraceEvents
// afterwards.
void Fresh(const std::string& mode = "none", bool mono = false, const std::string& dump = "") {
  Config c = ConfigFromEnvironment();
  c.screenMode = mode;
  c.monoVideo = mono;
  c.screenDump = dump;
  c.keyScript.clear();
  c.clockStart = "1995-05-20 10:00:00";
  c.trace.clear();
  testing::ResetAll(c);
}

// A cell keeps its attribute in the high byte and its character in the low one, so 0xCE61 is 'a'
// in attribute 0xCE.
uint8_t AttrAt(int row, int col) { return static_cast<uint8_t>(CellAt(0, row, col) >> 8); }

// What the code writes to stdout while it runs.
std::string CaptureStdout(const std::function<void()>& body) {
  testsupport::TempDir dir;
  std::string path = dir / "out";
  // Text buffered before the switch must go out first, or it would land in the capture file. The
  // flush after body() matters likewise: without it the captured text would reach the real stdout
  // once that is restored.
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, STDOUT_FILENO);
  close(fd);
  body();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  return testsupport::ReadFileText(path);
}

TEST(Screen, StartsBlankInLightGrey) {
  Fresh();
  EXPECT_EQ(CellAt(0, 1, 1), 0x0720);
  EXPECT_EQ(CellAt(1, 25, 80), 0x0720);
  EXPECT_EQ(ScreenRow(12), std::string(80, ' '));
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(CursorCol(), 1);
}

TEST(Screen, PrintAtRunsOnLinearlyAndStopsAtTheEndOfThePage) {
  Fresh();
  // 1680 characters are 21 full rows of 80, so starting at row 3 they end exactly at row 23,
  // column 80.
  PrintAt(3, 1, std::string(1680, '\xB2'), 0x1E);
  EXPECT_EQ(ScreenRow(2), std::string(80, ' '));
  for (int r = 3; r <= 23; ++r) EXPECT_EQ(ScreenRow(r), std::string(80, '\xB2')) << r;
  EXPECT_EQ(ScreenRow(24), std::string(80, ' '));
  EXPECT_EQ(AttrAt(23, 80), 0x1E);
  EXPECT_EQ(AttrAt(24, 1), 0x07);

  // Columns 75 to 80 hold six characters; the other four are dropped.
  PrintAt(25, 75, "ABCDEFGHIJ", 0x70);
  EXPECT_EQ(ScreenRow(25).substr(74), "ABCDEF");
  EXPECT_EQ(ScreenRow(1), std::string(80, ' '));  // nothing wraps to the top
  PrintAt(25, 79, "", 0x70);                      // empty text: nothing
  EXPECT_EQ(CursorRow(), 1);                      // PrintAt leaves the cursor
}

TEST(Screen, NegativeAttributeKeepsColoursAndBlinkBitIsKept) {
  Fresh();
  PrintAt(5, 10, "abc", 0xCE);
  PrintAt(5, 11, "XY", -1);
  EXPECT_EQ(CellAt(0, 5, 10), 0xCE61);
  EXPECT_EQ(CellAt(0, 5, 11), 0xCE58);
  EXPECT_EQ(CellAt(0, 5, 12), 0xCE59);
  // Any negative value tested acts like -1: column 13 was never painted, so it keeps the 07 of the
  // reset.
  PrintAt(5, 13, "Z", -5);
  EXPECT_EQ(CellAt(0, 5, 13), 0x075A);
}

TEST(Screen, TeletypeWrapsAtColumn80AndScrollsAtRow25) {
  Fresh();
  // Background 1 times 16 plus foreground 14 gives 0x1E.
  Color(14, 1);
  EXPECT_EQ(CurrentAttribute(), 0x1E);
  PrintLine("first");
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(CursorCol(), 1);
  Locate(25, 1);
  // 80 characters fill row 25, and the remaining five force a single scroll, leaving the cursor at
  // column 6.
  std::string long85 = std::string(80, 'a') + "bcdef";
  Print(long85);
  EXPECT_EQ(ScreenRow(24), std::string(80, 'a'));
  EXPECT_EQ(ScreenRow(25).substr(0, 6), "bcdef ");
  EXPECT_EQ(AttrAt(25, 80), 0x1E);                // the new line is blank in the current colour
  EXPECT_EQ(ScreenRow(1), std::string(80, ' '));  // "first" scrolled off row 2 to 1
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorCol(), 6);
}

TEST(Screen, AFullLineFollowedByItsEndTakesOneLine) {
  Fresh();
  // If filling column 80 and the line end each moved down a row, "next" would land on row 3
  // instead of 2.
  Print(std::string(80, 'x') + "\r\n");
  Print("next\n");
  EXPECT_EQ(ScreenRow(1), std::string(80, 'x'));
  EXPECT_EQ(ScreenRow(2).substr(0, 4), "next");
  EXPECT_EQ(CursorRow(), 3);
}

TEST(Screen, ClsLocateAndCursor) {
  Fresh();
  Color(15, 4);
  Cls();
  EXPECT_EQ(CellAt(0, 13, 40), 0x4F20);
  Locate(10, 20);
  EXPECT_EQ(CursorRow(), 10);
  EXPECT_EQ(CursorCol(), 20);
  SetCursorVisible(false);
  EXPECT_FALSE(CursorVisible());
  try {
    Locate(26, 1);
    FAIL() << "no error";
  } catch (const DosError& e) {
    EXPECT_EQ(e.number, 5);
  }
  EXPECT_THROW(Locate(1, 81), DosError);
  // Foreground 31 is 15 plus 16; the 16 turns into the blink bit 0x80, hence 0x8F.
  Color(31, 0);  // blinking white
  EXPECT_EQ(CurrentAttribute(), 0x8F);
}

TEST(Screen, PageCopyAndMonochromeAdapter) {
  Fresh();
  PrintAt(1, 1, "page zero", 0x1F);
  PCopy(0, 1);
  EXPECT_EQ(CellAt(1, 1, 1), 0x1F70);
  // Clears page 0 only, so the text that the second copy brings back must have come from page 1.
  Cls();
  PCopy(1, 0);
  EXPECT_EQ(ScreenRow(1).substr(0, 9), "page zero");
  EXPECT_EQ(VideoModeCode(), 3);
  EXPECT_EQ(VideoAdapterCode(), 0x1008);

  Fresh("none", true);
  EXPECT_EQ(VideoModeCode(), 7);
  EXPECT_EQ(VideoAdapterCode(), 0x8401);
  try {
    PCopy(0, 1);
    FAIL() << "no error";
  } catch (const DosError& e) {
    EXPECT_EQ(e.number, 5);
  }
  // The failed copy is traced as well, although it throws.
  auto ev = testing::TraceEvents();
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.back(), "pcopy 0 1 fail");
}

TEST(Screen, DumpHoldsCharactersAttributesAndCursor) {
  Fresh();
  PrintAt(1, 1, "\xC9\xCD", 0x1E);
  PrintAt(25, 80, "Z", 0x8F);
  Locate(25, 1);
  SetCursorVisible(false);
  std::string d = ScreenDump();
  // Each character row takes 80 bytes plus a newline, each attribute row 80 two-digit hex values
  // plus a newline, and the cursor line closes the dump.
  ASSERT_EQ(d.size(), 25u * 81 + 25u * 161 + std::string("cursor 25 1 hidden\n").size());
  EXPECT_EQ(d.substr(0, 3), "\xC9\xCD ");
  EXPECT_EQ(d.substr(24 * 81 + 79, 2), "Z\n");
  size_t attrs = 25 * 81;
  EXPECT_EQ(d.substr(attrs, 6), "1E1E07");
  EXPECT_EQ(d.substr(attrs + 24 * 161 + 158, 3), "8F\n");
  EXPECT_EQ(d.substr(d.size() - 19), "cursor 25 1 hidden\n");

  testsupport::TempDir dir;
  WriteScreenDump(dir / "dump");
  EXPECT_EQ(testsupport::ReadFileText(dir / "dump"), d);
}

TEST(Screen, DumpIsWrittenAtExit) {
  testsupport::TempDir dir;
  std::string path = dir / "exit.dump";
  // The statement runs in a child process, so the file is the only way its screen gets back to
  // this test.
  EXPECT_EXIT(
      {
        Fresh("none", false, path);
        PrintAt(2, 3, "bye", 0x07);
        Exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  std::string d = testsupport::ReadFileText(path);
  ASSERT_GE(d.size(), 2 * 81u);
  EXPECT_EQ(d.substr(81 + 2, 3), "bye");
}

TEST(Screen, PlainModeEchoesOnlyTeletypeText) {
  Fresh("plain");
  std::string out = CaptureStdout([] {
    PrintAt(1, 1, "painted", 0x70);
    Print("usage: zovix\r\n");
    PrintLine("caf\x82");
    Flush();
    Beep();
  });
  // Painted text and the bell leave no bytes, CR LF comes out as a bare newline, and the DOS
  // character 0x82 becomes UTF-8 é.
  EXPECT_EQ(out, "usage: zovix\ncaf\xC3\xA9\n");
}

TEST(Screen, NoneModeWritesNothing) {
  Fresh("none");
  std::string out = CaptureStdout([] {
    PrintLine("hidden");
    PrintAt(3, 3, "x", 7);
    Flush();
  });
  EXPECT_EQ(out, "");
}

TEST(Screen, AnsiModeDrawsChangedCellsOnly) {
  Fresh("ansi");
  std::string first = CaptureStdout([] {
    // 0x9E splits into blink (0x80), background 1 and foreground 14, which give the codes 5, 44
    // and 93 expected below.
    PrintAt(2, 5, "\xC9", 0x9E);  // blinking yellow on blue
    Flush();
  });
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(first.find("\x1b[1;1H"), std::string::npos);  // the whole page the first time
  EXPECT_NE(first.find("\x1b[0;5;93;44m\xE2\x95\x94"), std::string::npos);
  EXPECT_EQ(first.find("\x1b[?1049"), std::string::npos);  // no alternate screen
  // No reset in between: the second flush compares with what the first one drew and finds no
  // changed cell.
  std::string again = CaptureStdout([] { Flush(); });
  EXPECT_EQ(again, "");
  std::string next = CaptureStdout([] {
    PrintAt(3, 1, "A", 0x07);
    Flush();
  });
  EXPECT_EQ(next.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(next.find("\x1b[3;1H"), std::string::npos);
  EXPECT_NE(next.find("A"), std::string::npos);
  EXPECT_EQ(next.find("\xE2\x95\x94"), std::string::npos);
}

TEST(Screen, AnsiModeBellAndNothingForAnUntouchedScreen) {
  Fresh("ansi");
  EXPECT_EQ(CaptureStdout([] { Flush(); }), "");
  EXPECT_EQ(CaptureStdout([] { Beep(); }), "\a");
  EXPECT_EQ(testing::TraceEvents().back(), "beep");
}

TEST(Screen, SoundWaitsOnTheClockAndTraces) {
  Fresh();
  double before = Timer();
  // The duration counts timer ticks at about 18.2 a second, so this lasts one second; the
  // tolerance is roughly one tick.
  Sound(440, 18.2);
  EXPECT_NEAR(Timer() - before, 1.0, 0.06);
  EXPECT_EQ(testing::TraceEvents().back(), "sound 440 18.2");
}

}  // namespace
}  // namespace platform
