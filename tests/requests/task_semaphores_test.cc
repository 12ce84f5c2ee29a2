// zovix's own rules for the task semaphores it shares with the other
// programs.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing.h"
#include "requests/log.h"
#include "requests/session.h"
#include "requests/task_semaphores.h"
#include "support/drive_c_test.h"
#include "support/files.h"

namespace requests {
namespace {

using TaskSemaphoresTest = testsupport::DriveCTest;

// The own task's leftovers of every program go first; a ZOVSETUP, ZOVINDEX
// or ZOVSTAT semaphore of a task 1 to 255 makes the run busy (the first such
// task is named), a zovix of another task does not.
TEST_F(TaskSemaphoresTest, WhichSemaphoresMakeTheRunBusy) {
  struct Case {
    std::vector<const char*> there;
    int busyTask;  // 0: not busy
    std::vector<std::string> left;
  } cases[] = {
      {{"ZOVSETUP.2", "ZOVINDEX.2", "ZOVSTAT.2", "ZOVIX.2"}, 0, {"ZOVIX.2"}},
      {{"ZOVIX.3", "ZOVIX.4"}, 0, {"ZOVIX.2", "ZOVIX.3", "ZOVIX.4"}},
      {{"ZOVINDEX.0", "ZOVSTAT.300"}, 0, {"ZOVINDEX.0", "ZOVIX.2", "ZOVSTAT.300"}},
      {{"ZOVSTAT.9", "ZOVSETUP.7"}, 7, {"ZOVIX.2", "ZOVSETUP.7", "ZOVSTAT.9"}},
      {{"ZOVINDEX.255"}, 255, {"ZOVINDEX.255", "ZOVIX.2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.there.front());
    std::filesystem::remove_all(dir_ / "SEMA");
    dir_.MakeDir("SEMA");
    for (const char* name : c.there)
      testsupport::WriteFileText(dir_ / ("SEMA/" + std::string(name)), "");
    platform::testing::ResetAll();
    RunLog log;
    Invocation run;
    run.taskText = "2";
    run.taskNumber = 2;
    MailerContext mailer;
    mailer.semaphoreDir = "C:\\SEMA\\";
    RunPaths paths;
    paths.homeDir = "C:\\";
    Semaphores semaphores;
    GuardSemaphores(log, run, mailer, paths, semaphores);
    EXPECT_EQ(semaphores.busy, c.busyTask != 0 ? 1 : 0);
    EXPECT_EQ(semaphores.busyTask, c.busyTask);
    EXPECT_TRUE(semaphores.held.Held()) << "the own semaphore, also when busy";
    EXPECT_EQ(semaphores.ownPath, "C:\\SEMA\\ZOVIX.2");
    EXPECT_EQ(testsupport::ListDir(dir_ / "SEMA"), c.left);
  }
}

// A semaphore directory on a drive that is not there holds nothing: the
// error comes with the own semaphore, and names it.
TEST_F(TaskSemaphoresTest, ADriveThatIsNotThereFailsAtTheOwnSemaphore) {
  RunLog log;
  Invocation run;
  MailerContext mailer;
  mailer.semaphoreDir = "Q:\\SEMA\\";
  RunPaths paths;
  Semaphores semaphores;
  EXPECT_THROW(GuardSemaphores(log, run, mailer, paths, semaphores), platform::DosError);
  EXPECT_EQ(log.lastFile, "FILE: Q:\\SEMA\\ZOVIX.1");
}

}  // namespace
}  // namespace requests
