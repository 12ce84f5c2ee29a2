#include "requests/task_semaphores.h"

#include <string>

#include "formats/index_records.h"
#include "platform/dir.h"
#include "requests/data_file.h"
#include "requests/log.h"
#include "requests/session.h"
#include "shared/open_specs.h"
#include "shared/task_semaphores.h"

namespace requests {

namespace {

// The own task's leftovers of every program go first; the other programs'
// semaphores on the tasks 1 to 255 make the run busy.  Another zovix does
// not: several may run on different tasks.  A directory that cannot be
// looked at holds none: the own semaphore's creation gives the error.
constexpr std::string_view kClearedFirst[] = {shared::kZovSetupName, shared::kZovIndexName,
                                              shared::kZovStatName, shared::kZovixName};
constexpr std::string_view kBusyWith[] = {shared::kZovSetupName, shared::kZovIndexName,
                                          shared::kZovStatName};
constexpr shared::SemaphoreRules kRules{.own = shared::kZovixName,
                                        .clearedFirst = kClearedFirst,
                                        .busyWith = kBusyWith,
                                        .firstTask = 1,
                                        .lookQuietly = true,
                                        .createAs = shared::kTextWriteShared};

}  // namespace

void GuardSemaphores(RunLog& log, const Invocation& run, const MailerContext& mailer,
                     const RunPaths& paths, Semaphores& semaphores) {
  const std::string& dir = mailer.semaphoreDir;
  // Leftovers of broken runs go; those of runs still working stay.
  shared::ClearStaleSemaphores(dir, kRules, run.taskText,
                               [&](const std::string& name) { log.lastFile = "FILE: " + name; });
  shared::SemaphoreScan scan(dir, kRules);
  if (std::optional<int> task = scan.Next()) {
    semaphores.busy = 1;
    semaphores.busyTask = static_cast<int16_t>(*task);
  }
  // The own semaphore, an empty file.  Another zovix still working on this
  // task holds it: this one is busy as beside any other program.
  const bool made = shared::CreateOwnSemaphore(semaphores.held, dir, kRules, run.taskText,
                                               [&](const std::string& name) {
                                                 semaphores.ownPath = name;
                                                 log.lastFile = "FILE: " + name;
                                               });
  if (!made && !semaphores.busy) {
    semaphores.busy = 1;
    semaphores.busyTask = run.taskNumber;
  }
  // A program that passed its look while this one made its semaphore is
  // found now.  The busy run keeps its semaphore to the finish, as after the
  // first look.
  if (made && !semaphores.busy) {
    shared::SemaphoreScan again = shared::SemaphoreScan::AfterOwn(dir, kRules, semaphores.held);
    if (std::optional<int> task = again.Next()) {
      semaphores.busy = 1;
      semaphores.busyTask = static_cast<int16_t>(*task);
    }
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
