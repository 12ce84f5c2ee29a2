#include "indexer/semaphores.h"

#include "formats/text_rules.h"
#include "indexer/errors.h"
#include "indexer/progress_box.h"
#include "indexer/run_log.h"
#include "indexer/time_slice.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/screen.h"
#include "shared/open_specs.h"
#include "shared/run_checks.h"
#include "shared/run_log.h"
#include "shared/task_semaphores.h"

namespace indexer {
namespace {

constexpr double kSemaphoreWaitSeconds = 15.0;

// The own task's leftovers of every program go first, the own one last;
// every program's semaphore on any task keeps the index builder from its
// work: another index builder at once, the others after one wait.
constexpr std::string_view kClearedFirst[] = {shared::kZovixName, shared::kZovStatName,
                                              shared::kZovSetupName, shared::kZovIndexName};
constexpr std::string_view kBusyWith[] = {shared::kZovixName, shared::kZovIndexName,
                                          shared::kZovSetupName, shared::kZovStatName};
constexpr std::string_view kIndexBuilders[] = {shared::kZovIndexName};
constexpr std::string_view kWaitedFor[] = {shared::kZovixName, shared::kZovSetupName,
                                           shared::kZovStatName};
constexpr shared::SemaphoreRules kRules{.own = shared::kZovIndexName,
                                        .clearedFirst = kClearedFirst,
                                        .busyWith = kBusyWith,
                                        .firstTask = 0,
                                        .createAs = shared::kAppendShared};

void ShowSemaphoreCheck() {
  platform::Locate(14, 16);
  platform::PrintLine(" checking, if ZOVIX, ZOVSETUP, ZOVINDEX, ZOVSTAT ");
  platform::Locate(15, 30);
  platform::PrintLine(" is active. ");
}

// Another index builder on the task: the run ends at once.  The log is the
// only file open.
[[noreturn]] void EndBesideIndexer(int t, RunLog& log) {
  const std::string task = std::to_string(t);
  platform::PrintLine(" Task " + task + " is just indexing, I'll skip.");
  shared::NoticeOffScreen(" Task " + task + " is just indexing, I'll skip.");
  Log(log, shared::LogText("? ", "  ZOVINDEX is active on task #" + formats::NumText(t) + " !"));
  log.file.Close();
  throw shared::Stop{shared::StopKind::Exit, kExitOtherProgramActive};
}

// Another program still active on the task after the wait: the run ends.
[[noreturn]] void EndBesideOtherProgram(int t, RunLog& log) {
  const std::string task = std::to_string(t);
  DrawProgressBox();
  platform::Locate(16, 17);
  platform::PrintLine(" ZOVIX, ZOVSETUP or ZOVSTAT is active on task " + task + ". ");
  shared::NoticeOffScreen(" ZOVIX, ZOVSETUP or ZOVSTAT is active on task " + task + ". ");
  Log(log, shared::LogText("? ", "  ZOVIX, ZOVSTAT, ZOVSETUP is active on task #" +
                                     formats::NumText(t) + " !"));
  log.file.Close();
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

// The semaphores of task t, which the scan found: another index builder
// ends the run at once, the other programs after one wait.  A run that holds
// its own semaphore already (`own`) takes it back before it ends.
void CheckTask(const shared::SemaphoreScan& scan, int t, RunTask& task, RunLog& log,
               shared::TaskSemaphore* own = nullptr) {
  double noted = platform::Timer();
  platform::Locate(16, 20);
  if (scan.Has(kIndexBuilders, t)) {
    if (own) shared::WithdrawSemaphore(*own);
    EndBesideIndexer(t, log);
  }
  WaitForSemaphoreClearing(task, noted);
  platform::Locate(16, 22);
  if (scan.Has(kWaitedFor, t)) {
    if (own) shared::WithdrawSemaphore(*own);
    EndBesideOtherProgram(t, log);
  }
}

}  // namespace

void GuardSemaphores(const shared::MailerSettings& mailer, RunTask& task, RunLog& log,
                     WayOut& wayOut) {
  const std::string& dir = mailer.semaphoreDir;
  // Leftovers of runs that did not end go; those of runs still working stay
  // and are found below.  The own semaphore's name is the last one.
  shared::ClearStaleSemaphores(dir, kRules, task.taskText, [&](const std::string& name) {
    wayOut.ownSemaphore = name;
    log.currentFile = name;
  });
  ShowSemaphoreCheck();
  shared::SemaphoreScan scan(dir, kRules);
  while (std::optional<int> t = scan.Next()) CheckTask(scan, *t, task, log);
}

void CreateOwnSemaphore(const shared::MailerSettings& mailer, RunTask& task, RunLog& log,
                        WayOut& wayOut) {
  // Another index builder that began on this task at the same moment holds it.
  if (!shared::CreateOwnSemaphore(wayOut.heldSemaphore, mailer.semaphoreDir, kRules, task.taskText,
                                  [&](const std::string& name) {
                                    log.currentFile = name;
                                    wayOut.ownSemaphore = name;
                                  }))
    EndBesideIndexer(task.taskNumber, log);
  // Another program that passed its look while this one made its semaphore
  // is found now, and met as the first look meets it.
  shared::SemaphoreScan again =
      shared::SemaphoreScan::AfterOwn(mailer.semaphoreDir, kRules, wayOut.heldSemaphore);
  while (std::optional<int> t = again.Next())
    CheckTask(again, *t, task, log, &wayOut.heldSemaphore);
  for (int row = 12; row <= 20; ++row) platform::PrintAt(row, 16, std::string(52, ' '), 3);
}

}  // namespace indexer
