#include "requests/task_semaphores.h"

#include <string>

#include "formats/index_records.h"
#include "platform/dir.h"
#include "requests/helpers.h"
#include "requests/session.h"
#include "shared/task_semaphores.h"

namespace requests {

void GuardSemaphores(RunLog& log, const Invocation& run, const MailerContext& mailer,
                     const RunPaths& paths, Semaphores& semaphores) {
  static const char* const kOthers[] = {"ZOVSETUP.", "ZOVINDEX.", "ZOVSTAT."};
  const std::string& dir = mailer.semaphoreDir;
  // Semaphores of this task that a broken run may have left; those of runs
  // still working stay.
  for (const char* prog : {"ZOVSETUP.", "ZOVINDEX.", "ZOVSTAT.", "ZOVIX."}) {
    std::string name = dir + prog + run.taskText;
    log.lastFile = "FILE: " + name;
    if (FileExists(name)) shared::DeleteStaleSemaphore(name);
  }
  // Another program of the family active on a task 1 to 255.
  bool any = false;
  for (const char* prog : kOthers)
    if (FileExists(dir + prog + "*")) any = true;
  if (any) {
    for (int16_t task = 1; task <= 255 && !semaphores.busy; ++task) {
      for (const char* prog : kOthers) {
        if (FileExists(dir + prog + std::to_string(task))) {
          semaphores.busy = 1;
          semaphores.busyTask = task;
          break;
        }
      }
    }
  }
  // The own semaphore, an empty file.  Another zovix still working on this
  // task holds it: this one is busy as beside any other program.
  semaphores.ownPath = dir + "ZOVIX." + run.taskText;
  log.lastFile = "FILE: " + semaphores.ownPath;
  if (!semaphores.held.Create(semaphores.ownPath, kTextWriteShared) && !semaphores.busy) {
    semaphores.busy = 1;
    semaphores.busyTask = run.taskNumber;
  }
  if (!semaphores.busy) CompletePendingIndex(paths, run.taskNumber, semaphores);
}

void CompletePendingIndex(const RunPaths& paths, int16_t taskNumber, Semaphores& semaphores) {
  // The index builder puts its new DIRS.ZOV in place first, then its
  // FILES.ZOV; a FILES.$$$ without a DIRS.$$$ beside it is the second half
  // of a pair whose first half is in place already.  With no index build
  // running (no other program of the family is active), it is put in place
  // before the index is read; when that fails the request is answered busy.
  std::string pending = paths.homeDir + formats::kNewFilesName;
  if (!FileExists(pending) || FileExists(paths.homeDir + formats::kNewDirsName)) return;
  try {
    platform::ReplaceFile(pending, paths.filesPath);
  } catch (const platform::DosError& e) {
    if (e.number == platform::kFileNotFound) return;  // another task has just done it
    semaphores.busy = 1;
    semaphores.busyTask = taskNumber;
  }
}

}  // namespace requests
