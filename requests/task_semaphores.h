// The task semaphores of the request processor.
#pragma once

#include <cstdint>

#include "requests/session.h"

namespace requests {

// Removes this task's semaphores of all four programs, sets the busy flag
// (and the busy task) when a ZOVSETUP, ZOVINDEX or ZOVSTAT semaphore of a
// task 1 to 255 exists, and creates the own semaphore "ZOVIX." + task.
// When not busy, completes an index pair half put in place first.
void GuardSemaphores(RunLog& log, const Invocation& run, const MailerContext& mailer,
                     const RunPaths& paths, Semaphores& semaphores);

// Puts the FILES.ZOV of an index pair half put in place (the new DIRS.ZOV is
// in place, its FILES.$$$ beside it) in place too; busy when that fails.
void CompletePendingIndex(const RunPaths& paths, int16_t taskNumber, Semaphores& semaphores);

}  // namespace requests
