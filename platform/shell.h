// The command interpreter's two jobs, done in process.
#pragma once
#include <string_view>

namespace platform {

// Whether the interpreter "can be started" (always, except under the test hook).
bool ShellAvailable();

// "DIR X:\ > file": writes the root listing of a drive in the fixed DIR form
// (no drive letter, no host free space, no clock time: the same disc gives
// the same text in every drive and every run).  The redirect file is created
// even when the drive cannot be listed (then it stays empty).  Only a drive
// root is listed; dirSpec is "X:\" or "X:".  When the interpreter cannot be
// started (test hook) nothing is written at all.
void DirCommand(std::string_view dirSpec, std::string_view redirectFile);

// The same listing as bytes, for tests and for callers that hash it directly.
std::string RootListing(char drive);

// "COPY src dst > nul": binary copy; dst may be a file, a directory or a
// drive ("R:" = the source name in that drive's current directory); replaces
// an existing file, keeps the source's date and time, never throws; false
// for a missing source, a wildcard, a copy onto itself or any failure.
bool CopyCommand(std::string_view src, std::string_view dst);

}  // namespace platform
