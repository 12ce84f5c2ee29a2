// Runs a built program as a mailer or a sysop would: arguments, a clean
// environment (TZ=UTC plus what the test sets), optional standard input, a
// working directory and a time limit after which the process group is killed.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct RunOptions {
  std::vector<std::string> args;           // without argv[0]
  std::map<std::string, std::string> env;  // added to TZ=UTC (and may replace it)
  std::string stdinBytes;                  // fed to standard input, then closed
  std::string workDir;                     // empty: the test's own
  int timeoutSeconds = 60;
};

struct RunResult {
  int exitCode = -1;      // the exit status; 128 + signal when killed by a signal
  bool timedOut = false;  // killed at the time limit
  std::string out;        // standard output
  std::string err;        // standard error
};

RunResult RunProgram(const std::string& executable, const RunOptions& options);

}  // namespace testsupport
