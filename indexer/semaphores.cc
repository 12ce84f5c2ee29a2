#include "indexer/semaphores.h"

#include "indexer/errors.h"
#include "indexer/helpers.h"
#include "indexer/open_specs.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/screen.h"
#include "shared/run_checks.h"
#include "shared/task_semaphores.h"

namespace indexer {
namespace {

constexpr double kSemaphoreWaitSeconds = 15.0;

bool AnyExists(const std::string& dir, const char* const (&stems)[4], const std::string& ext) {
  for (const char* stem : stems)
    if (platform::Exists(dir + stem + ext)) return true;
  return false;
}

// The programs whose semaphores keep the index builder from its work.
const char* const kPrograms[4] = {"ZOVIX.", "ZOVINDEX.", "ZOVSETUP.", "ZOVSTAT."};

void CloseAllFiles(RunLog& log, FileRuns& runs) {
  log.file.Close();
  runs.file.Close();
}

// The own task's semaphores, of every program, that runs which did not end
// left behind go; those of runs still working stay, and are found below.
// The own semaphore's name is the last one.
void DeleteStaleSemaphores(const std::string& dir, const RunTask& task, RunLog& log,
                           ErrorState& errors) {
  for (const char* stem : {"ZOVIX.", "ZOVSTAT.", "ZOVSETUP.", "ZOVINDEX."}) {
    errors.ownSemaphore = dir + stem + task.taskText;
    log.currentFile = errors.ownSemaphore;
    shared::DeleteStaleSemaphore(errors.ownSemaphore);
  }
}

void ShowSemaphoreCheck() {
  platform::Locate(14, 16);
  platform::PrintLine(" checking, if ZOVIX, ZOVSETUP, ZOVINDEX, ZOVSTAT ");
  platform::Locate(15, 30);
  platform::PrintLine(" is active. ");
}

// Another index builder on the task: the run ends at once.
[[noreturn]] void EndBesideIndexer(int t, RunLog& log, FileRuns& runs) {
  const std::string task = std::to_string(t);
  platform::PrintLine(" Task " + task + " is just indexing, I'll skip.");
  shared::NoticeOffScreen(" Task " + task + " is just indexing, I'll skip.");
  Log(log, shared::LogText("? ", "  ZOVINDEX is active on task #" + NumText(t) + " !"));
  CloseAllFiles(log, runs);
  throw shared::Stop{shared::StopKind::Exit, kExitOtherProgramActive};
}

// Another program still active on the task after the wait: the run ends.
[[noreturn]] void EndBesideOtherProgram(int t, RunLog& log, FileRuns& runs) {
  const std::string task = std::to_string(t);
  DrawProgressBox();
  platform::Locate(16, 17);
  platform::PrintLine(" ZOVIX, ZOVSETUP or ZOVSTAT is active on task " + task + ". ");
  shared::NoticeOffScreen(" ZOVIX, ZOVSETUP or ZOVSTAT is active on task " + task + ". ");
  Log(log,
      shared::LogText("? ", "  ZOVIX, ZOVSTAT, ZOVSETUP is active on task #" + NumText(t) + " !"));
  CloseAllFiles(log, runs);
  platform::Locate(25, 1);
  platform::SetCursorVisible(true);
  throw shared::Stop{shared::StopKind::Exit, kExitOtherProgramActive};
}

// Gives the other programs on a task one wait, from the moment noted, to
// clear their semaphores.
void WaitForSemaphoreClearing(RunTask& task, double noted) {
  platform::Print(" Waiting 15 sec. for semaphore-clearing ... ");
  while (SecondsSince(noted) <= kSemaphoreWaitSeconds) {
    ReleaseTimeSlice(task);
    platform::Idle();
  }
}

// The semaphores of task t: another index builder ends the run at once, the
// other programs after one wait.
void CheckTask(const std::string& dir, int t, RunTask& task, RunLog& log, FileRuns& runs) {
  const std::string ext = std::to_string(t);
  if (!AnyExists(dir, kPrograms, ext)) return;
  double noted = platform::Timer();
  platform::Locate(16, 20);
  if (platform::Exists(dir + "ZOVINDEX." + ext)) EndBesideIndexer(t, log, runs);
  WaitForSemaphoreClearing(task, noted);
  platform::Locate(16, 22);
  if (platform::Exists(dir + "ZOVIX." + ext) || platform::Exists(dir + "ZOVSETUP." + ext) ||
      platform::Exists(dir + "ZOVSTAT." + ext))
    EndBesideOtherProgram(t, log, runs);
}

}  // namespace

void GuardSemaphores(IndexRun& run) {
  const std::string& dir = run.mailer.semaphoreDir;
  DeleteStaleSemaphores(dir, run.task, run.log, run.errors);
  ShowSemaphoreCheck();
  if (!AnyExists(dir, kPrograms, "*")) return;
  for (int t = 0; t <= 255; ++t) CheckTask(dir, t, run.task, run.log, run.runs);
}

void CreateOwnSemaphore(const MailerSettings& mailer, const RunTask& task, RunLog& log,
                        ErrorState& errors) {
  log.currentFile = mailer.semaphoreDir + "ZOVINDEX." + task.taskText;
  errors.ownSemaphore = log.currentFile;
  // Another index builder that began on this task at the same moment holds it.
  if (!errors.heldSemaphore.Create(log.currentFile, kAppendShared)) {
    FileRuns none;
    EndBesideIndexer(task.taskNumber, log, none);
  }
  for (int row = 12; row <= 20; ++row) platform::PrintAt(row, 16, std::string(52, ' '), 3);
}

}  // namespace indexer
