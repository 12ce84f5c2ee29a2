// ZOVSEMA: the task semaphores of the request processor.
#pragma once

namespace requests {

struct RequestSession;

// Removes this task's semaphores of all four programs, sets the busy flag
// (and the busy task) when a ZOVSETUP, ZOVINDEX or ZOVSTAT semaphore of a
// task 1 to 255 exists, and creates the own semaphore "ZOVIX." + task.
void GuardSemaphores(RequestSession& s);

}  // namespace requests
