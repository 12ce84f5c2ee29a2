// The task semaphores of the request processor.
#pragma once

namespace requests {

struct RequestSession;

// Removes this task's semaphores of all four programs, sets the busy flag
// (and the busy task) when a ZOVSETUP, ZOVINDEX or ZOVSTAT semaphore of a
// task 1 to 255 exists, and creates the own semaphore "ZOVIX." + task.
// When not busy, completes an index pair half put in place first.
void GuardSemaphores(RequestSession& s);

// Puts the FILES.ZOV of an index pair half put in place (the new DIRS.ZOV is
// in place, its FILES.$$$ beside it) in place too; busy when that fails.
void CompletePendingIndex(RequestSession& s);

}  // namespace requests
