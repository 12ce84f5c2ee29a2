// Start-up of a zovindex run: the run-wide values, the switches, the
// temporary directory, the system-information screen and the help text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "indexer/run.h"
#include "shared/screen.h"

namespace indexer {

// The directories, the log, the command line, the switch flags, the header,
// the task and the temporary directory.  Ends the run (shared::Stop, kind
// Exit) after the help text with 0, and with the reason on standard error
// when the home directory cannot be written or the temporary directory is no
// directory the run can write (kExitEnvironment, or the error number).  It
// sets most parts of the run, and so takes the run.
void ProgramStart(IndexRun& run, std::string_view commandTail);

// The names of the data files in paths.homeDir (which ends in "\").
void NameDataFiles(RunPaths& paths);

// The work files in a temporary directory (which ends in "\").
WorkFiles WorkFilesIn(const std::string& tempDir);

// Work-file names; clears the screen; the word switches /BASEDIR= and
// /DELREQ.
void MakeTempNames(WorkFiles& work, Switches& sw);

// The system-information screen; sets the time-slice flag from the
// multitasker found.
void ShowSystemInfo(RunTask& task);

// Prints the help text and ends the run (shared::Stop, Exit 0).
[[noreturn]] void ShowHelp();

// The system line: processor, coprocessor, multitasker and operating system.
std::string SystemLine(int cpu, int fpu, int16_t multitasker, std::string_view dosVersion);
// The device line: RAM disk with its free bytes, first CD-ROM drive.
std::string DeviceLine(int ramDiskLetter, int32_t ramDiskFree, int cdromLetter);

// The header text: CR LF + "----------  " + long date + " " + version + " working".
std::string HeaderText(std::string_view longDate);

}  // namespace indexer
