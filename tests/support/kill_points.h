// Kill tests: a program run is killed at each system call of a step in turn,
// then run again, and the files it leaves are checked.  strace (Debian package
// strace) delivers SIGKILL on entry to the nth call of one system call, so
// that call never happens.  Calls are counted per system call and per
// process, over the whole run of a clean program.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/peer_required.h"
#include "support/run_program.h"

namespace testsupport {

inline constexpr const char* kStrace = "/usr/bin/strace";

struct KillPoint {
  std::string syscall;  // e.g. "rename"
  int nth = 0;          // 1 for its first call in the run
};

// The calls of the given system calls (strace names: "openat", "write",
// "rename", "renameat2", "unlink", "linkat", "ftruncate", ...) that a clean
// run of the program makes, in the order of their numbers per call.  The run
// happens once, under strace, and changes the files as any clean run would:
// prepare the installation again before the first kill.
std::vector<KillPoint> CountKillPoints(const std::string& executable, const RunOptions& options,
                                       const std::vector<std::string>& syscalls);

// The same calls, only those that a clean run makes within one stretch of
// it: after the write(2) whose bytes hold `from` (a log line that opens the
// stretch) and before the next one whose bytes hold `to`; counted in the
// process that wrote `from`.  `syscalls` must name "write".
std::vector<KillPoint> CountKillPointsBetween(const std::string& executable,
                                              const RunOptions& options,
                                              const std::vector<std::string>& syscalls,
                                              const std::string& from, const std::string& to);

// Runs the program under strace, killed on entry to the given call.  The
// result's exit code is 137 when the kill came, the program's own otherwise.
RunResult RunKilledAt(const std::string& executable, const RunOptions& options,
                      const KillPoint& point);

// Runs the program under strace with every call of the given system calls
// that names the host path (given absolute, as the programs resolve their
// paths) held back on entry for `delayMicros` microseconds: a program that
// is still at work while the test runs others beside it.
RunResult RunPausedOnPath(const std::string& executable, const RunOptions& options,
                          const std::vector<std::string>& syscalls, const std::string& hostPath,
                          int delayMicros);

// The same, with the program killed on entry to the first such call instead:
// everything it holds is let go, everything it wrote stays.
RunResult RunKilledOnPath(const std::string& executable, const RunOptions& options,
                          const std::vector<std::string>& syscalls, const std::string& hostPath);

// Runs the program under strace, stopped right after its first openat(2) of
// the host path (the file is open, or made, and nothing more is done with
// it yet): `meanwhile` runs while the program stands still, then it goes on.
// A run that never opens the path never calls `meanwhile`.
RunResult RunStoppedAfterOpen(const std::string& executable, const RunOptions& options,
                              const std::string& hostPath, const std::function<void()>& meanwhile);

// The text a failure message gives a kill point: "rename #3".
std::string Describe(const KillPoint& point);

// The calls a log of strace -f -o holds, counted by system call name over
// all processes (a call split by another process's counts once).
std::map<std::string, int> CountCallsInLog(const std::string& logPath);

}  // namespace testsupport

// Kill tests need strace: under CI a missing one fails the test.
#define ZOV_REQUIRE_STRACE() ZOV_REQUIRE_PROGRAM(testsupport::kStrace)
