// The task record: SETUP.ZOV searched for the task, and the settings taken
// from it.
#pragma once

namespace requests {

struct StepContext;
struct RunLog;
struct KeepAlive;
struct Invocation;
struct RunPaths;
struct Semaphores;
struct Outputs;
struct TaskSetup;
struct Limits;

// Searches SETUP.ZOV for the task's record and takes its settings; a task
// without a record ends the program with 255 (the own semaphore deleted,
// the response list and the log closed).
void LoadSetupRecord(StepContext& step, const Invocation& run, const RunPaths& paths,
                     Semaphores& semaphores, Outputs& out, TaskSetup& setup, Limits& limits);

// The settings of the task's record: limits, CD-ROM flag, offline mode,
// help file, rule line, log switch, keep-alive, COM port, allowance.
void TakeSetupFields(RunLog& log, KeepAlive& keepAlive, TaskSetup& setup, Limits& limits);

}  // namespace requests
