/*
 * Runs a program under strace to find the system calls at which it can be interrupted, and to
 * kill, delay or stop it there. The counting functions make one undisturbed run and turn its log
 * into pairs of call name and ordinal; RunKilledAt takes such a pair and repeats the run with a
 * kill at that call. The pairs fit only if the program makes its calls in the same order each
 * time. The functions that take a host path need no counting run, since strace picks the calls by
 * file.
 */
#include "support/kill_points.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {
namespace {

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& n : names) joined += (joined.empty() ? "" : ",") + n;
  return joined;
}

RunOptions UnderStrace(const std::string& executable, const RunOptions& options,
                       std::vector<std::string> straceArgs) {
  RunOptions traced = options;
  traced.args = std::move(straceArgs);
  // The "--" ends strace's own options, so the program's arguments are not read as more of them.
  traced.args.push_back("--");
  traced.args.push_back(executable);
  traced.args.insert(traced.args.end(), options.args.begin(), options.args.end());
  return traced;
}

// strace -f -o FILE writes "PID name(args) = result" per call; a call that
// another process interrupts is split into "<unfinished ...>" and
// "<... name resumed>", of which only the first is counted.
std::string CallName(const std::string& line) {
  // A line such as "812 write(3, ...) = 1" gives "write". A line without a parenthesis gives an
  // empty name, which callers skip.
  std::istringstream in(line);
  std::string pid, rest;
  in >> pid;
  std::getline(in, rest);
  size_t start = rest.find_first_not_of(' ');
  if (start == std::string::npos || rest.compare(start, 4, "<...") == 0) return "";
  size_t paren = rest.find('(', start);
  if (paren == std::string::npos) return "";
  return rest.substr(start, paren - start);
}

}  // namespace

std::vector<KillPoint> CountKillPoints(const std::string& executable, const RunOptions& options,
                                       const std::vector<std::string>& syscalls) {
  char logName[] = "/tmp/zov-strace-XXXXXX";
  int fd = mkstemp(logName);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  // Only the unique name is needed here; strace opens the file itself through -o.
  close(fd);
  RunOptions traced = UnderStrace(
      executable, options,
      {"-f", "-qq", "-o", logName, "-e", "trace=" + JoinNames(syscalls), "-e", "signal=none"});
  RunProgram(kStrace, traced);
  std::ifstream log(logName);
  // Counted per process as strace counts them; the counts of one call name
  // over several processes are the largest of any one process.
  std::map<std::string, std::map<std::string, int>> perProcess;
  std::string line;
  while (std::getline(log, line)) {
    std::string name = CallName(line);
    if (name.empty()) continue;
    perProcess[name][line.substr(0, line.find(' '))]++;
  }
  unlink(logName);
  std::vector<KillPoint> points;
  for (const auto& name : syscalls) {
    int most = 0;
    // If one process writes 3 times and its child 5 times, the points are write 1 to 5. A call
    // that was never made adds none.
    for (const auto& [pid, count] : perProcess[name]) most = std::max(most, count);
    for (int n = 1; n <= most; ++n) points.push_back({name, n});
  }
  return points;
}

// The stretch runs from the write whose data contains `from` to the one containing `to`, so
// "write" must be among the syscalls. Neither marker write becomes a point. Without the first
// marker the list is empty; without the second it runs to the end of the log.
std::vector<KillPoint> CountKillPointsBetween(const std::string& executable,
                                              const RunOptions& options,
                                              const std::vector<std::string>& syscalls,
                                              const std::string& from, const std::string& to) {
  char logName[] = "/tmp/zov-strace-XXXXXX";
  int fd = mkstemp(logName);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  // By default strace prints only 32 characters of a string; -s 256 lets a marker further into the
  // written data be found.
  RunOptions traced = UnderStrace(executable, options,
                                  {"-f", "-qq", "-o", logName, "-s", "256", "-e",
                                   "trace=" + JoinNames(syscalls), "-e", "signal=none"});
  RunProgram(kStrace, traced);
  std::ifstream log(logName);
  std::map<std::string, std::map<std::string, int>> perProcess;  // pid -> name -> calls
  std::string stretchPid;
  bool inside = false, done = false;
  std::vector<KillPoint> points;
  std::string line;
  while (std::getline(log, line) && !done) {
    std::string name = CallName(line);
    if (name.empty()) continue;
    std::string pid = line.substr(0, line.find(' '));
    // Counting starts with the process and not with the stretch, because when= counts from there
    // too. If the opening marker is the 5th write, the next write is point 6.
    int nth = ++perProcess[pid][name];
    if (name == "write" && !inside && line.find(from) != std::string::npos) {
      inside = true;
      stretchPid = pid;
      continue;
    }
    // Calls of other processes inside the stretch are left out; only the one that wrote the
    // opening marker counts.
    if (!inside || pid != stretchPid) continue;
    if (name == "write" && line.find(to) != std::string::npos) {
      done = true;
      continue;
    }
    points.push_back({name, nth});
  }
  unlink(logName);
  return points;
}

RunResult RunKilledAt(const std::string& executable, const RunOptions& options,
                      const KillPoint& point) {
  RunOptions traced = UnderStrace(
      executable, options,
      {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + point.syscall, "-e", "signal=none", "-e",
       "inject=" + point.syscall + ":signal=KILL:when=" + std::to_string(point.nth)});
  RunResult result = RunProgram(kStrace, traced);
  // strace ends with the tracee's status: 128 + 9 once the kill came.
  return result;
}

namespace {

// With -P only calls that touch hostPath are tampered with; the same names go into trace= and
// inject=.
RunResult RunTamperedOnPath(const std::string& executable, const RunOptions& options,
                            const std::vector<std::string>& syscalls, const std::string& hostPath,
                            const std::string& tamper) {
  const std::string names = JoinNames(syscalls);
  RunOptions traced =
      UnderStrace(executable, options,
                  {"-f", "-qq", "-o", "/dev/null", "-P", hostPath, "-e", "trace=" + names, "-e",
                   "signal=none", "-e", "inject=" + names + ":" + tamper});
  return RunProgram(kStrace, traced);
}

}  // namespace

// There is no when= here, so every matching call is delayed, not just the first.
RunResult RunPausedOnPath(const std::string& executable, const RunOptions& options,
                          const std::vector<std::string>& syscalls, const std::string& hostPath,
                          int delayMicros) {
  return RunTamperedOnPath(executable, options, syscalls, hostPath,
                           "delay_enter=" + std::to_string(delayMicros));
}

RunResult RunKilledOnPath(const std::string& executable, const RunOptions& options,
                          const std::vector<std::string>& syscalls, const std::string& hostPath) {
  return RunTamperedOnPath(executable, options, syscalls, hostPath, "signal=KILL:when=1");
}

// Lets the caller act while the program stands still just after opening hostPath. RunProgram
// blocks until the program ends, so it runs in a thread while this one watches the log.
RunResult RunStoppedAfterOpen(const std::string& executable, const RunOptions& options,
                              const std::string& hostPath, const std::function<void()>& meanwhile) {
  char logName[] = "/tmp/zov-strace-XXXXXX";
  int fd = mkstemp(logName);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  // The stop signal comes on entry to the call and is taken on its way back:
  // the call is done, and strace has written its line, before the program
  // runs on.
  RunOptions traced = UnderStrace(executable, options,
                                  {"-f", "-qq", "-o", logName, "-P", hostPath, "-e", "trace=openat",
                                   "-e", "signal=none", "-e", "inject=openat:signal=STOP:when=1"});
  RunResult result;
  std::atomic<bool> ended{false};
  std::thread run([&] {
    result = RunProgram(kStrace, traced);
    // Ends the polling when the file is never opened; `meanwhile` is then not called. The flag is
    // atomic because both threads use it, while `result` is read only after the join.
    ended = true;
  });
  pid_t stopped = 0;
  while (stopped == 0 && !ended) {
    std::ifstream log(logName);
    std::string line;
    // The result after " = " shows that the call is done, and stoi reads the pid at the start of
    // the line: "812 openat(...) = 3" gives 812. A failed open counts as well.
    while (std::getline(log, line))
      if (line.find(" = ") != std::string::npos) stopped = std::stoi(line);
    if (stopped == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The stopped process must be continued before the join, which would otherwise wait forever.
  if (stopped != 0) {
    meanwhile();
    ::kill(stopped, SIGCONT);
  }
  run.join();
  unlink(logName);
  return result;
}

// Adds up the calls of all processes in the log, unlike CountKillPoints, which takes the largest
// count of one process.
std::map<std::string, int> CountCallsInLog(const std::string& logPath) {
  std::map<std::string, int> counts;
  std::ifstream log(logPath);
  std::string line;
  while (std::getline(log, line)) {
    std::string name = CallName(line);
    if (!name.empty()) ++counts[name];
  }
  return counts;
}

// The third write reads "write #3".
std::string Describe(const KillPoint& point) {
  return point.syscall + " #" + std::to_string(point.nth);
}

}  // namespace testsupport
