// zovindex's own rules for the run control it shares with the other
// programs: the check of the task semaphores.
#include "indexer/semaphores.h"

#include <gtest/gtest.h>

#include "indexer/errors.h"
#include "indexer_fixture.h"
#include "support/expect_stop.h"

namespace indexer {
namespace {

using RunControlTest = IndexerTest;

// The semaphores of every program on the tasks 0 to 255 keep the index
// builder from its work: another index builder at once, the others after a
// wait for their task; the own task's leftovers of every program go first.
TEST_F(RunControlTest, WhichSemaphoresEndTheRun) {
  struct Case {
    std::vector<const char*> there;
    bool ends;
    const char* logged;
    std::vector<std::string> left;
  } cases[] = {
      {{"ZOVIX.1", "ZOVSTAT.1", "ZOVSETUP.1", "ZOVINDEX.1"}, false, "", {}},
      {{"ZOVINDEX.0"}, true, "? 10:00:00  ZOVINDEX is active on task # 0 !", {"ZOVINDEX.0"}},
      {{"ZOVSETUP.9", "ZOVINDEX.7"},
       true,
       "? 10:00:00  ZOVINDEX is active on task # 7 !",
       {"ZOVINDEX.7", "ZOVSETUP.9"}},
      {{"ZOVIX.255"},
       true,
       "? 10:00:15  ZOVIX, ZOVSTAT, ZOVSETUP is active on task # 255 !",
       {"ZOVIX.255"}},
      {{"ZOVIX.256", "ZOVSTAT.X"}, false, "", {"ZOVIX.256", "ZOVSTAT.X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.there.front());
    tmp_.MakeDir("c/SEMA");
    for (const char* name : c.there) Write(std::string("c/SEMA/") + name, "");
    Map("C:=@c");
    run_.mailer.semaphoreDir = "C:\\SEMA\\";
    std::optional<shared::Stop> stop = testsupport::StopOf(
        [&] { GuardSemaphores(run_.mailer, run_.task, run_.step.log, run_.wayOut); });
    EXPECT_EQ(stop.has_value(), c.ends);
    if (stop) {
      EXPECT_EQ(stop->kind, shared::StopKind::Exit);
      EXPECT_EQ(stop->code, kExitOtherProgramActive);
    }
    EXPECT_EQ(LogText(), c.ends ? std::string(c.logged) + "\r\n" : "");
    EXPECT_EQ(testsupport::ListDir(H("c/SEMA")), c.left);
    EXPECT_EQ(run_.wayOut.ownSemaphore, "C:\\SEMA\\ZOVINDEX.1");
    std::filesystem::remove_all(H("c/SEMA"));
    std::filesystem::remove(H("c/ZOV/TEST.LOG"));
  }
}

}  // namespace
}  // namespace indexer
