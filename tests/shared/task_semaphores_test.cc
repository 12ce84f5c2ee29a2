/*
 * Tests semaphore files that mark a running task: a file counts while some run holds it, and one
 * left behind by a broken run can be deleted. The tests make files either through TaskSemaphore,
 * which holds them, or as plain leftovers, and then check what deleting, clearing and scanning do
 * with both kinds. SemaphoreRules ties this together by naming the own program, the programs whose
 * leftovers are cleared, those a scan looks for and the first task number.
 */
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

// C: is mapped to a temporary directory, so C:\SEMA\ZOVIX.1 in a DOS path and SEMA/ZOVIX.1 below
// tmp_ are the same file.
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
  // Looks at the host file directly, so the answer does not depend on the code under test.
  bool There(const std::string& name) const {
    return testsupport::FileExists(tmp_ / ("SEMA/" + name));
  }
  // Makes the file without holding it, which is the state a broken run leaves.
  void Leftover(const std::string& name) const {
    testsupport::WriteFileText(tmp_ / ("SEMA/" + name), "");
  }

  // Built before SetUp, which needs its path, and destroyed after TearDown has dropped the drive
  // mapping.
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
  // Ends the hold and deletes the file in one call.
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
  // The host would let a 0444 file be unlinked from a writable directory, so the refusal tested
  // here is the DOS rule for read-only files.
  try {
    DeleteStaleSemaphore("C:\\SEMA\\ZOVINDEX.3");
    ADD_FAILURE() << "no error";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, platform::kPathFileAccessError);
  }
}

// The loser's way out goes through the same RemoveSemaphore as a normal end. As first still holds
// the name, the call must leave the file, or a third run could start beside the first.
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

// Uses a second process because the hold has to vanish without any cleanup code being run. The
// pipe makes the parent wait until the child has tried to create its semaphore.
TEST_F(Semaphores, AHoldEndsWithItsProcessHoweverItEnds) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    TaskSemaphore held;
    bool made = held.Create("C:\\SEMA\\ZOVINDEX.4", kAppendShared);
    char byte = made ? 'y' : 'n';
    // Tells the parent whether Create succeeded; a wait on time alone could look too early.
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    pause();  // until killed
    _exit(0);
  }
  // With the parent's write end closed, the read below returns 0 if the child dies before writing,
  // instead of blocking for good.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(byte, 'y');
  EXPECT_TRUE(SemaphoreHeld("C:\\SEMA\\ZOVINDEX.4"));
  DeleteStaleSemaphore("C:\\SEMA\\ZOVINDEX.4");
  EXPECT_TRUE(There("ZOVINDEX.4"));
  // SIGKILL cannot be caught, so no destructor in the child gets to remove the file.
  kill(pid, SIGKILL);
  // The child must be gone before the hold is tested again; kill returns without waiting for that.
  waitpid(pid, nullptr, 0);
  // Killed: the file stays, and nobody holds it any more.
  EXPECT_TRUE(There("ZOVINDEX.4"));
  EXPECT_FALSE(SemaphoreHeld("C:\\SEMA\\ZOVINDEX.4"));
  DeleteStaleSemaphore("C:\\SEMA\\ZOVINDEX.4");
  EXPECT_FALSE(There("ZOVINDEX.4"));
}

// The order counts: leftovers are cleared and named in the order of this array.
constexpr std::string_view kCleared[] = {kZovSetupName, kZovixName};
constexpr std::string_view kOthers[] = {kZovIndexName, kZovStatName};
// The last value is the lowest task a scan reports, so task 0 is left out under these rules.
constexpr SemaphoreRules kRules{kZovixName, kCleared, kOthers, 1};

TEST_F(Semaphores, TheOwnTasksLeftoversGoInTheirOrderAndHeldOnesStay) {
  Leftover("ZOVSETUP.3");
  Leftover("ZOVSETUP.4");
  TaskSemaphore other;
  ASSERT_TRUE(other.Create("C:\\SEMA\\ZOVIX.3", kTextWriteShared));
  std::vector<std::string> named;
  ClearStaleSemaphores("C:\\SEMA\\", kRules, "3",
                       [&](const std::string& name) { named.push_back(name); });
  // A name is passed on even when its file then stays: ZOVIX.3 is listed here and still there
  // below.
  EXPECT_EQ(named, (std::vector<std::string>{"C:\\SEMA\\ZOVSETUP.3", "C:\\SEMA\\ZOVIX.3"}));
  EXPECT_FALSE(There("ZOVSETUP.3"));
  EXPECT_TRUE(There("ZOVSETUP.4")) << "another task's";
  EXPECT_TRUE(There("ZOVIX.3")) << "held by a run still working";
}

TEST_F(Semaphores, TheOwnSemaphoreIsMadeAsTheRulesSayAndHeldByOneRun) {
  SemaphoreRules rules = kRules;
  rules.createAs = kTextWriteShared;
  Leftover("ZOVIX.6");
  // Gives the leftover some content, so that the empty file read later proves it was made anew and
  // not just taken over.
  testsupport::WriteFileText(tmp_ / "SEMA/ZOVIX.6", "left");
  TaskSemaphore first, second;
  std::string named;
  ASSERT_TRUE(CreateOwnSemaphore(first, "C:\\SEMA\\", rules, "6",
                                 [&](const std::string& name) { named = name; }));
  EXPECT_EQ(named, "C:\\SEMA\\ZOVIX.6");
  EXPECT_EQ(first.Path(), named);
  EXPECT_EQ(testsupport::ReadFileText(tmp_ / "SEMA/ZOVIX.6"), "") << "made anew for output";
  EXPECT_FALSE(CreateOwnSemaphore(second, "C:\\SEMA\\", rules, "6", [](const std::string&) {}));
  first.Remove();
}

TEST_F(Semaphores, AScanFindsTheTasksOfTheProgramsItLooksForInOrder) {
  // ZOVSTAT.7 and ZOVINDEX.7 share a task, which must come out once, and the ending LOG is no task
  // number.
  for (const char* name : {"ZOVSTAT.0", "ZOVINDEX.7", "ZOVSTAT.7", "ZOVIX.9", "ZOVSTAT.200",
                           "ZOVSTAT.256", "ZOVINDEX.LOG"})
    Leftover(name);
  SemaphoreScan scan("C:\\SEMA\\", kRules);
  int looked = 0;
  std::vector<int> found;
  while (std::optional<int> t = scan.Next([&] { ++looked; })) found.push_back(*t);
  // Task 0 is below the first task, 256 above the last; zovix is not looked for.
  EXPECT_EQ(found, (std::vector<int>{7, 200}));
  // The callback runs once for each task from 1 to 255, whether or not a semaphore is found.
  EXPECT_EQ(looked, 255);
  constexpr std::string_view kIndex[] = {kZovIndexName};
  // Has asks about particular programs: task 200 was found through ZOVSTAT, so it is absent for
  // ZOVINDEX.
  EXPECT_TRUE(scan.Has(kIndex, 7));
  EXPECT_FALSE(scan.Has(kIndex, 200));
}

TEST_F(Semaphores, AScanThatFindsNoSemaphoreLooksAtNoTask) {
  Leftover("ZOVIX.5");  // not one the rules look for
  SemaphoreScan scan("C:\\SEMA\\", kRules);
  int looked = 0;
  EXPECT_FALSE(scan.Next([&] { ++looked; }));
  // With nothing to find, Next returns before it starts on the task numbers; otherwise this would
  // be 255.
  EXPECT_EQ(looked, 0);
}

// Once the own semaphore is held the run looks again: only what another
// run holds counts (a semaphore made but not held yet, or one a broken run
// left, does not), and the own one never, though its pattern matches it.
TEST_F(Semaphores, TheLookAgainFindsOnlyWhatOtherRunsHold) {
  constexpr std::string_view kAll[] = {kZovIndexName, kZovixName};
  // The own program is among those looked for, and tasks start at 0.
  const SemaphoreRules rules{kZovIndexName, kCleared, kAll, 0};
  TaskSemaphore own;
  ASSERT_TRUE(CreateOwnSemaphore(own, "C:\\SEMA\\", rules, "3", [](const std::string&) {}));
  Leftover("ZOVIX.5");
  Leftover("ZOVINDEX.200");
  auto found = [&] {
    // A new scan for each look, so that semaphores made or removed in between are seen.
    SemaphoreScan again = SemaphoreScan::AfterOwn("C:\\SEMA\\", rules, own);
    std::vector<int> tasks;
    while (std::optional<int> t = again.Next()) tasks.push_back(*t);
    return tasks;
  };
  EXPECT_EQ(found(), std::vector<int>{});
  TaskSemaphore other, another;
  ASSERT_TRUE(other.Create("C:\\SEMA\\ZOVIX.9", kTextWriteShared));
  ASSERT_TRUE(another.Create("C:\\SEMA\\ZOVINDEX.0", kAppendShared));
  // Sorted by task and not by creation: ZOVIX.9 was made first. The own task 3 and the leftovers 5
  // and 200 are missing.
  EXPECT_EQ(found(), (std::vector<int>{0, 9}));
  // The first look takes every semaphore that is there, the own one too.
  SemaphoreScan first("C:\\SEMA\\", rules);
  std::vector<int> tasks;
  while (std::optional<int> t = first.Next()) tasks.push_back(*t);
  // The same directory seen without the test for holders: own 3 and leftovers 5 and 200 join 0 and
  // 9.
  EXPECT_EQ(tasks, (std::vector<int>{0, 3, 5, 9, 200}));
  other.Remove();
  another.Remove();
  EXPECT_EQ(found(), std::vector<int>{});
  own.Remove();
}

TEST_F(Semaphores, ADirectoryOnADriveThatIsNotThereIsAnErrorUnlessLookedAtQuietly) {
  // Constructing the scan does not fail; the missing drive shows at the first Next.
  SemaphoreScan loud("Q:\\SEMA\\", kRules);
  EXPECT_THROW(loud.Next(), platform::DosError);
  EXPECT_THROW(ClearStaleSemaphores("Q:\\SEMA\\", kRules, "1", [](const std::string&) {}),
               platform::DosError);
  SemaphoreRules quiet = kRules;
  quiet.lookQuietly = true;
  SemaphoreScan scan("Q:\\SEMA\\", quiet);
  EXPECT_FALSE(scan.Next());
  EXPECT_NO_THROW(ClearStaleSemaphores("Q:\\SEMA\\", quiet, "1", [](const std::string&) {}));
  // The name is put together from its parts without a look at the drive.
  EXPECT_EQ(SemaphoreName("Q:\\SEMA\\", kZovixName, "1"), "Q:\\SEMA\\ZOVIX.1");
}

}  // namespace
}  // namespace shared
