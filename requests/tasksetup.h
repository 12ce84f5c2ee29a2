// The task record: SETUP.ZOV searched for the task, and the settings taken
// from it.
#pragma once

namespace requests {

struct RequestSession;
struct TaskSetup;
struct Limits;
struct RunLog;

// Searches SETUP.ZOV for the task's record (ends the program with 255 when
// there is none) and takes its settings.
void LoadSetupRecord(RequestSession& s);

// The settings of the task's record: limits, CD-ROM flag, offline mode,
// help file, rule line, log switch, keep-alive, COM port, allowance.
void TakeSetupFields(RunLog& log, TaskSetup& setup, Limits& limits);

}  // namespace requests
