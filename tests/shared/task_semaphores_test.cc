#include "shared/task_semaphores.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/testing.h"
#include "shared/open_specs.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace shared {
namespace {

class Semaphores : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ZOVDRIVES", ("C:=" + tmp_.path()).c_str(), 1);
    platform::testing::ResetAll();
    tmp_.MakeDir("SEMA");
  }
  void TearDown() override {
    ::unsetenv("ZOVDRIVES");
    platform::testing::ResetAll();
  }
  bool There(const std::string& name) const {
    return testsupport::FileExists(tmp_ / ("SEMA/" + name));
  }
  void Leftover(const std::string& name) const {
    testsupport::WriteFileText(tmp_ / ("SEMA/" + name), "");
  }

  testsupport::TempDir tmp_{"zovsema-"};
};

TEST_F(Semaphores, ARunHoldsItsSemaphoreUntilItRemovesIt) {
  TaskSemaphore own;
  ASSERT_TRUE(own.Create("C:\\SEMA\\ZOVSTAT.1", kAppendShared));
  EXPECT_TRUE(own.Held());
  EXPECT_TRUE(There("ZOVSTAT.1"));
  EXPECT_TRUE(SemaphoreHeld("C:\\SEMA\\ZOVSTAT.1"));
  // Another program of the task clearing leftovers leaves it.
  DeleteStaleSemaphore("C:\\SEMA\\ZOVSTAT.1");
  EXPECT_TRUE(There("ZOVSTAT.1"));
  RemoveSemaphore(own, "C:\\SEMA\\ZOVSTAT.1");
  EXPECT_FALSE(own.Held());
  EXPECT_FALSE(There("ZOVSTAT.1"));
  EXPECT_FALSE(SemaphoreHeld("C:\\SEMA\\ZOVSTAT.1"));
}

TEST_F(Semaphores, ALeftoverNobodyHoldsIsDeleted) {
  Leftover("ZOVINDEX.1");
  EXPECT_FALSE(SemaphoreHeld("C:\\SEMA\\ZOVINDEX.1"));
  DeleteStaleSemaphore("C:\\SEMA\\ZOVINDEX.1");
  EXPECT_FALSE(There("ZOVINDEX.1"));
  DeleteStaleSemaphore("C:\\SEMA\\ZOVINDEX.1");  // nothing there: nothing to do
  // The way out of a run that made none deletes a leftover under its name.
  Leftover("ZOVINDEX.2");
  TaskSemaphore none;
  RemoveSemaphore(none, "C:\\SEMA\\ZOVINDEX.2");
  EXPECT_FALSE(There("ZOVINDEX.2"));
  // A read-only leftover cannot go: the platform's error, as for any delete.
  Leftover("ZOVINDEX.3");
  ::chmod((tmp_ / "SEMA/ZOVINDEX.3").c_str(), 0444);
  try {
    DeleteStaleSemaphore("C:\\SEMA\\ZOVINDEX.3");
    ADD_FAILURE() << "no error";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, platform::kPathFileAccessError);
  }
}

TEST_F(Semaphores, ASecondRunUnderTheNameHoldsNothingAndDeletesNothing) {
  TaskSemaphore first, second;
  ASSERT_TRUE(first.Create("C:\\SEMA\\ZOVIX.1", kTextWriteShared));
  EXPECT_FALSE(second.Create("C:\\SEMA\\ZOVIX.1", kTextWriteShared));
  EXPECT_FALSE(second.Held());
  RemoveSemaphore(second, "C:\\SEMA\\ZOVIX.1");
  EXPECT_TRUE(There("ZOVIX.1"));
  EXPECT_TRUE(SemaphoreHeld("C:\\SEMA\\ZOVIX.1"));
  first.Remove();
  EXPECT_FALSE(There("ZOVIX.1"));
  // Once it has gone the name is free again.
  EXPECT_TRUE(second.Create("C:\\SEMA\\ZOVIX.1", kTextWriteShared));
}

TEST_F(Semaphores, AHoldEndsWithItsProcessHoweverItEnds) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    TaskSemaphore held;
    bool made = held.Create("C:\\SEMA\\ZOVINDEX.4", kAppendShared);
    char byte = made ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    pause();  // until killed
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(byte, 'y');
  EXPECT_TRUE(SemaphoreHeld("C:\\SEMA\\ZOVINDEX.4"));
  DeleteStaleSemaphore("C:\\SEMA\\ZOVINDEX.4");
  EXPECT_TRUE(There("ZOVINDEX.4"));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // Killed: the file stays, and nobody holds it any more.
  EXPECT_TRUE(There("ZOVINDEX.4"));
  EXPECT_FALSE(SemaphoreHeld("C:\\SEMA\\ZOVINDEX.4"));
  DeleteStaleSemaphore("C:\\SEMA\\ZOVINDEX.4");
  EXPECT_FALSE(There("ZOVINDEX.4"));
}

}  // namespace
}  // namespace shared
