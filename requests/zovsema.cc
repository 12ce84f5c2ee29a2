#include "requests/zovsema.h"

#include <string>

#include "platform/dir.h"
#include "requests/helpers.h"
#include "requests/session.h"

namespace requests {

void GuardSemaphores(RequestSession& s) {
  static const char* const kOthers[] = {"ZOVSETUP.", "ZOVINDEX.", "ZOVSTAT."};
  const std::string& dir = s.semaphoreDir;
  // 1. Semaphores of this task that a broken run may have left.
  for (const char* prog : {"ZOVSETUP.", "ZOVINDEX.", "ZOVSTAT.", "ZOVIX."}) {
    std::string name = dir + prog + s.taskText;
    s.lastFile = "FILE: " + name;
    if (FileExists(name)) platform::Kill(name);
  }
  // 2. Another program of the family active on a task 1 to 255.
  bool any = false;
  for (const char* prog : kOthers)
    if (FileExists(dir + prog + "*")) any = true;
  if (any) {
    for (int16_t task = 1; task <= 255 && !s.busy; ++task) {
      for (const char* prog : kOthers) {
        if (FileExists(dir + prog + std::to_string(task))) {
          s.busy = 1;
          s.busyTask = task;
          break;
        }
      }
    }
  }
  // 3. The own semaphore, an empty file.
  s.ownSemaphorePath = dir + "ZOVIX." + s.taskText;
  platform::File f;
  OpenDataFile(s, s.ownSemaphorePath, 7, f);
  f.Close();
}

}  // namespace requests
