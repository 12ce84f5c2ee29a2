#include "indexer/semaphores.h"

#include "indexer/errors.h"
#include "indexer/helpers.h"
#include "indexer/open_specs.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/screen.h"
#include "shared/run_checks.h"

namespace indexer {
namespace {

bool AnyExists(const std::string& dir, const char* const (&stems)[4], const std::string& ext) {
  for (const char* stem : stems)
    if (platform::Exists(dir + stem + ext)) return true;
  return false;
}

void CloseAllFiles(IndexRun& run) {
  run.log.Close();
  run.runFile.Close();
}

}  // namespace

void GuardSemaphores(IndexRun& run) {
  const std::string& dir = run.mailer.semaphoreDir;
  for (const char* stem : {"ZOVIX.", "ZOVSTAT.", "ZOVSETUP.", "ZOVINDEX."}) {
    run.ownSemaphore = dir + stem + run.taskText;
    DeleteIfExists(run.ownSemaphore, run.currentFile);
  }

  platform::Locate(14, 16);
  platform::PrintLine(" checking, if ZOVIX, ZOVSETUP, ZOVINDEX, ZOVSTAT ");
  platform::Locate(15, 30);
  platform::PrintLine(" is active. ");

  static const char* const kAll[4] = {"ZOVIX.", "ZOVINDEX.", "ZOVSETUP.", "ZOVSTAT."};
  if (!AnyExists(dir, kAll, "*")) return;

  for (int t = 0; t <= 255; ++t) {
    std::string task = std::to_string(t);
    if (!AnyExists(dir, kAll, task)) continue;
    double noted = platform::Timer();
    platform::Locate(16, 20);
    if (platform::Exists(dir + "ZOVINDEX." + task)) {
      platform::PrintLine(" Task " + task + " is just indexing, I'll skip.");
      shared::NoticeOffScreen(" Task " + task + " is just indexing, I'll skip.");
      Log(run, LogText("? ", "  ZOVINDEX is active on task #" + NumText(t) + " !"));
      CloseAllFiles(run);
      throw shared::Stop{shared::StopKind::Exit, kExitOtherProgramActive};
    }
    platform::Print(" Waiting 15 sec. for semaphore-clearing ... ");
    while (SecondsSince(noted) <= 15.0) {
      ReleaseTimeSlice(run);
      platform::Idle();
    }
    platform::Locate(16, 22);
    if (platform::Exists(dir + "ZOVIX." + task) || platform::Exists(dir + "ZOVSETUP." + task) ||
        platform::Exists(dir + "ZOVSTAT." + task)) {
      DrawProgressBox();
      platform::Locate(16, 17);
      platform::PrintLine(" ZOVIX, ZOVSETUP or ZOVSTAT is active on task " + task + ". ");
      shared::NoticeOffScreen(" ZOVIX, ZOVSETUP or ZOVSTAT is active on task " + task + ". ");
      Log(run, LogText("? ", "  ZOVIX, ZOVSTAT, ZOVSETUP is active on task #" + NumText(t) + " !"));
      CloseAllFiles(run);
      platform::Locate(25, 1);
      platform::SetCursorVisible(true);
      throw shared::Stop{shared::StopKind::Exit, kExitOtherProgramActive};
    }
  }
}

void CreateOwnSemaphore(IndexRun& run) {
  run.currentFile = run.mailer.semaphoreDir + "ZOVINDEX." + run.taskText;
  run.ownSemaphore = run.currentFile;
  platform::File own = platform::File::Open(run.currentFile, kAppendShared);
  own.Close();
  for (int row = 12; row <= 20; ++row) platform::PrintAt(row, 16, std::string(52, ' '), 3);
}

}  // namespace indexer
