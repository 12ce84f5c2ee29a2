// Checks a program makes before it starts on its work, and the way it tells
// what is wrong when nobody watches the screen (a mailer, cron): standard
// error.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace shared {

// Exit code of a program whose environment cannot be used (the drive map).
inline constexpr int kExitEnvironment = 1;

// "<program>: <text>" and a line end on standard error.
void SayOnStderr(std::string_view program, std::string_view text);
// The text and a line end on standard error.
void SayLineOnStderr(std::string_view text);
// Whether the process has said anything on standard error (through the
// functions here) since it started.
bool StandardErrorUsed();

// A text that the screen alone shows goes to standard error too when
// standard output is not a terminal.
void NoticeOffScreen(std::string_view text);

// Names every problem of the drive map on standard error; false when there
// is one.
bool DriveMapUsable(std::string_view program);

// Whether a directory (DOS or host form) can take the files a run writes:
// 0 when it can, 75 (path/file access error) when it is read-only or not
// writable, 61 (disk full) when its file system has no room left, 76 (path
// not found) when it does not exist; `why` then says it in words.
int16_t UnwritableDirectory(std::string_view dir, std::string& why);

}  // namespace shared
