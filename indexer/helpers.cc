#include "indexer/helpers.h"

#include <array>
#include <vector>

#include "indexer/open_specs.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/screen.h"
#include "shared/input_field.h"
#include "shared/screen.h"

namespace indexer {

void DeleteIfExists(std::string_view name, std::string& lastFile) {
  // Set before the test for an empty name, so the caller's field changes even when nothing is
  // deleted.
  lastFile = std::string(name);
  if (name.empty()) return;
  if (platform::Exists(name)) platform::Kill(name);
}

namespace {
// The index builder's log writer: an empty text is no line; a line while
// no log is open is an error.
constexpr shared::LogRules kLogRules{shared::ClosedLog::Raise, true, false};
}  // namespace

void LogLine(RunLog& log, std::string& text) {
  shared::WriteLogLine(log.file, log.name, text, kLogRules);
  text.clear();
}

// Takes its own copy because LogLine needs a variable it can empty.
void Log(RunLog& log, std::string text) { LogLine(log, text); }

void ReturnToStartDirectory(const RunPaths& paths) {
  if (!paths.startDrive.empty()) platform::ChDrive(paths.startDrive[0]);
  std::string start = paths.startDir;
  if (!start.empty() && shared::DirExists(start) == -1) platform::ChDir(paths.startDir);
}

int16_t CopyFile(std::string_view src, std::string_view dst, int32_t& size) {
  platform::File in = platform::File::Open(src, kReadShared);
  int64_t length = in.Lof();
  // The reported size stops at 2147483647 so that it fits 32 bits.
  size = static_cast<int32_t>(length > 0x7FFFFFFF ? 0x7FFFFFFF : length);
  platform::File out = platform::File::Open(dst, kWriteLocked);
  out.Truncate(0);
  return platform::CopyContentsKeepingDate(in, out, dst) ? 0 : 3;
}

void AskYesNo(RunTask& task, std::string& answer) {
  double start = platform::Timer();
  answer.clear();
  auto decided = [&] { return answer == "Y" || answer == "y" || answer == "N" || answer == "n"; };
  while (!decided() && SecondsSince(start) < 15.0) {
    int key = platform::InKey();
    if (key > 0) {
      answer = std::string(1, static_cast<char>(key));
    } else if (key < 0) {
      // A negative key becomes a NUL and the code, two characters that cannot equal a one-letter
      // answer, so the wait goes on.
      answer = std::string("\0", 1) + static_cast<char>(-key);
    } else {
      answer.clear();
    }
    CountRound(task, 100);
    if (!decided()) platform::Idle();
  }
  for (char& c : answer)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void EnterCdName(RunTask& task, std::string& name, int index) {
  std::string allowed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-_!$%&()][=#*"
      "\x84\x94\x81\x8E\x99\x9A:/.1234567890";
  platform::PrintAt(12, 16, "ENTER the name of the CD-Rom" + NumText(index + 1) + ": ", 11);
  // Any key goes on; the key itself is dropped.  The wait gives up the time
  // slice through the keyboard's own polling.
  ReleaseTimeSlice(task);
  platform::GetKey();
  platform::Locate(16, 16);
  int16_t window = 20;
  int16_t exitCode = 0;
  name = shared::InputField(20, window, name, allowed, 0, "", 0, exitCode);
  platform::PrintAt(16, 16, std::string(48, ' '), 11);
}

void DrawProgressBox() {
  const std::string blanks(53, ' ');
  // The shade fills columns 68 and 69 beside the 53 blanks that start at column 15. The bottom row
  // starts one column further right and also ends at 69, which gives the box its shadow.
  const std::string shade(2, '\xB0');
  platform::PrintAt(10, 15, blanks, 8);
  for (int row = 11; row <= 20; ++row) platform::PrintAt(row, 15, blanks + shade, 8);
  platform::PrintAt(21, 16, std::string(54, '\xB0'), 8);
}

void ReleaseTimeSlice(RunTask& task) {
  // The counter restarts even when the flag forbids giving up the slice.
  task.loopCounter = 0;
  if (task.timeSliceFlag == -1) platform::ReleaseTimeSlice();
}

void CountRound(RunTask& task, int interval) {
  ++task.loopCounter;
  // As a release sets the counter to 0, callers with different intervals affect each other: one
  // with 10 resets the count at 40 and one with 100 starts over. An interval of 0 or less just
  // counts.
  if (interval > 0 && task.loopCounter % interval == 0) ReleaseTimeSlice(task);
}

void HexToInt(std::string_view hex, int16_t& value) {
  int32_t number = 0;
  for (char c : hex) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    number = number * 16 + digit;
    // Tested after each digit, so the 32-bit number cannot overflow on long text. 1F gives 1 * 16
    // + 15 = 31, which is added to what value already holds; on an error value keeps its old
    // content.
    if (number > 32767) platform::ThrowDos(platform::kOverflow, "");
  }
  int32_t sum = static_cast<int32_t>(value) + number;
  if (sum > 32767) platform::ThrowDos(platform::kOverflow, "");
  value = static_cast<int16_t>(sum);
}

void PadToEven(std::string& text) {
  if (text.size() % 2 != 0) text += ' ';
}

void ShowAt(int row, std::string_view text) {
  platform::PrintAt(row, 16, formats::Fit(text, 52), 3);
}

void ClearProgressRows() {
  for (int row = 12; row <= 14; ++row) platform::PrintAt(row, 16, std::string(52, ' '), 3);
}

double SecondsSince(double start) {
  double now = platform::Timer();
  // The timer restarts at midnight: from 86390 to 5 gives 86405 - 86390 = 15 seconds. One midnight
  // is allowed for, so the span must be shorter than a day.
  if (now < start) now += 86400.0;
  return now - start;
}

}  // namespace indexer
