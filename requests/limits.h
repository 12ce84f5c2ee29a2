// The caller's limits: their values (the task's, scaled by the speed
// window, or the caller's node limits) and the tests of one candidate file
// against them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace requests {

struct RequestSession;
struct StepContext;
struct RunLog;
struct Invocation;
struct RunPaths;
struct Caller;
struct TaskSetup;
struct Texts;
struct ReceivedBefore;

// The caller's limits: the task's (scaled by the speed window) or the
// caller's own node limits.
struct Limits {
  int16_t callsPerDay = 0, minutesPerDay = 0, filesPerDay = 0, filesPerCall = 0;
  int32_t kbPerDay = 0, minutesPerCall = 0, kbPerCall = 0;
  int32_t minutesPerCallAtStart = 0;
  int32_t percentage = 100;  // of the speed window
  int16_t minCps = 0;

  // The seven limits as a task record or a node-limit record holds them.
  template <class Record>
  void TakeLimits(const Record& r) {
    callsPerDay = r.callsPerDay;
    minutesPerCall = r.minutesPerCall;
    minutesPerDay = r.minutesPerDay;
    kbPerCall = r.kbPerCall;
    kbPerDay = r.kbPerDay;
    filesPerCall = r.filesPerCall;
    filesPerDay = r.filesPerDay;
  }
};

struct SpeedWindowOutcome {
  int32_t percentage = 100;
  bool refused = false;  // an applying window at 0 %
};

// Reads the windows in order at the time hh:mm:ss: a line applies when the
// time is above its start (columns 1-5) and below its end (columns 7-11),
// compared as text; the last applying line's percentage (columns 13-15)
// counts; an applying 0 % refuses and stops the reading.
SpeedWindowOutcome EvaluateSpeedWindow(const std::vector<std::string>& lines,
                                       std::string_view timeNow, int32_t percentage = 100);

// The minimum speed of the task, and the speed window of the caller's
// speed (or the task's speed-window file): the percentage of the limits,
// or the refusal of a window at 0 % (in the texts' refusal).
void TakeSpeedLimits(StepContext& step, const Invocation& run, const RunPaths& paths,
                     const Caller& caller, TaskSetup& setup, Limits& limits, Texts& texts);

// A limit scaled by the speed-window percentage, rounded down.
int64_t ScaleLimit(int64_t value, int32_t percentage);
// The task's limits at the percentage of the speed window.
void ScaleTaskLimits(const TaskSetup& setup, Limits& limits);

// Kilobytes of a file: (size + 512) / 1024, rounded down.
int32_t KilobytesOf(int32_t size);
// Minutes of a file at cps characters per second, rounded half up.
int32_t MinutesOf(int32_t size, int16_t cps);
// The allowance units of a file: its kilobytes rounded half up, divided by
// the divisor and rounded half up.
int32_t AllowanceUnits(int32_t size, int16_t divisor);

// Whether zovix.rq has a line for the caller's main address and the path;
// `known` keeps what the file held for the caller.
bool AlreadyReceived(RunLog& log, const RunPaths& paths, const Caller& caller,
                     ReceivedBefore& known, std::string_view fullPath);

// Tests the limits in their order; a refusal sets the refused flag and
// appends its text to the report, otherwise the file is booked.
void CheckLimits(RequestSession& s, std::string_view fullPath, int32_t size);

}  // namespace requests
