// The programs meet on one task (cron's zovindex or zovstat on a task the
// mailer's calls use too): a semaphore whose program is still at work is
// never deleted, and the program that comes second answers busy as it would
// beside a program on another task; a semaphore that a killed run left is
// still cleared by the next run.
#include <atomic>
#include <chrono>
#include <thread>

#include "shared/open_specs.h"
#include "shared/task_semaphores.h"
#include "support/kill_points.h"
#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

constexpr int kPauseMicros = 3000000;
// The calls that delete a file, and those that rename one (zovstat YF takes
// zovix.rq aside by a rename before it counts it).
const std::vector<std::string> kUnlinks = {"unlink", "unlinkat"};
const std::vector<std::string> kRenames = {"rename", "renameat", "renameat2"};

class OneTask : public ZovixTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
    z.WriteConfig();
    z.WriteIndex();
    testsupport::WriteFileText(Host("C:\\TMP\\.keep"), "");
    testsupport::WriteFileText(Host("C:\\WORK\\TMP\\.keep"), "");
  }
  // A call that asks for the file (the mailer writes the request list anew
  // for every call; zovix deletes it at the end).  The installation stays as
  // SetUp wrote it: a run at work beside the call may be reading SETUP.ZOV.
  testsupport::RunResult Call() {
    Request("FILE1.ZIP\r\n");
    return z.Run(ZOVIX_EXE, FdArgs(), z.Env());
  }
  // What cron gives zovindex and zovstat on the task the calls use.
  std::map<std::string, std::string> CronEnv() const {
    auto e = z.Env(1);
    e["TMP"] = "C:\\TMP";
    e["TEMP"] = "C:\\WORK\\TMP";
    e["ZOVSCREEN"] = "none";
    return e;
  }
  testsupport::RunOptions Cron(std::vector<std::string> args) const {
    testsupport::RunOptions o;
    o.args = std::move(args);
    o.env = CronEnv();
    o.workDir = Host("C:\\WORK");
    o.timeoutSeconds = 60;
    return o;
  }
  std::string Semaphore(const std::string& name) const { return Host("C:\\FD\\SEMA\\" + name); }
  // The report of the last call: the packet its response list names first.
  std::string LastReport() const {
    std::string rsp = Response();
    if (rsp.empty() || rsp[0] != '-') return {};
    return Body(testsupport::ReadFileText(rsp.substr(1, rsp.find("\r\n") - 1)));
  }
  bool AnsweredBusy() const {
    return LastReport().find("Busy on task 1, please call") != std::string::npos;
  }
  bool ServedTheFile() const { return Response().find("FILE1.ZIP") != std::string::npos; }

  // What came of a program's run at work on task 1 (paused on entry to the
  // calls on `pausedOn`) and of a call and a second run of the same program
  // beside it.
  struct Beside {
    testsupport::RunResult atWork, call, second;
    bool whileAtWork = false;  // the others ran before the first one ended
  };
  Beside RunBesideOneAtWork(const std::string& exe, const std::vector<std::string>& args,
                            const std::vector<std::string>& calls, const std::string& pausedOn,
                            const std::string& semaphore) {
    Beside b;
    std::atomic<bool> ended{false};
    std::thread atWork([&] {
      b.atWork = testsupport::RunPausedOnPath(exe, Cron(args), calls, pausedOn, kPauseMicros);
      ended = true;
    });
    EXPECT_TRUE(HeldWithin(Semaphore(semaphore), std::chrono::seconds(20)));
    b.call = Call();
    b.second = testsupport::RunProgram(exe, Cron(args));
    b.whileAtWork = !ended;
    atWork.join();
    EXPECT_TRUE(b.whileAtWork) << "the paused " << semaphore << " run ended before the others ran";
    return b;
  }

  // Waits until a program's run has made its semaphore and holds it (the
  // file exists a moment before its hold is taken).
  static bool HeldWithin(const std::string& path, std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (testsupport::FileExists(path) && shared::SemaphoreHeld(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

// A run still at work holds its semaphore: a call on its task leaves it and
// answers busy, with the busy task in the report, and sends no file.
TEST_F(OneTask, ACallBesideARunOfItsTaskAnswersBusyAndLeavesItsSemaphore) {
  for (const char* name : {"ZOVINDEX.1", "ZOVSTAT.1", "ZOVSETUP.1", "ZOVIX.1"}) {
    SCOPED_TRACE(name);
    shared::TaskSemaphore atWork;
    ASSERT_TRUE(atWork.Create(Semaphore(name), shared::kAppendShared));
    auto r = Call();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(AnsweredBusy()) << LastReport();
    EXPECT_FALSE(ServedTheFile()) << Response();
    EXPECT_TRUE(shared::SemaphoreHeld(Semaphore(name)));
    atWork.Remove();
    EXPECT_EQ(testsupport::ListDir(Host("C:\\FD\\SEMA")), std::vector<std::string>{});
  }
  EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"), "");  // nothing served
  // Once the runs have ended the call is served.
  ASSERT_EQ(Call().exitCode, 0);
  EXPECT_TRUE(ServedTheFile()) << Response();
}

// A run that was killed left its semaphore, which nobody holds: the next call
// on the task deletes it and is served.
TEST_F(OneTask, ASemaphoreAKilledRunLeftIsClearedByTheNextCall) {
  ZOV_REQUIRE_STRACE();
  ASSERT_EQ(Call().exitCode, 0);  // a served file for zovstat's YF
  auto killed =
      testsupport::RunKilledOnPath(ZOVSTAT_EXE, Cron({"YF"}), kRenames, Host("C:\\ZOV\\zovix.rq"));
  ASSERT_EQ(killed.exitCode, 137) << killed.err;
  ASSERT_TRUE(testsupport::FileExists(Semaphore("ZOVSTAT.1")));
  EXPECT_FALSE(shared::SemaphoreHeld(Semaphore("ZOVSTAT.1")));
  auto r = Call();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(AnsweredBusy()) << LastReport();
  EXPECT_TRUE(ServedTheFile()) << Response();
  EXPECT_EQ(testsupport::ListDir(Host("C:\\FD\\SEMA")), std::vector<std::string>{});
}

// zovstat YF is at work on the served-files log (about to take it aside for
// counting) when a call comes on its task: the call answers busy rather than
// serve and log beside it, and a second zovstat ends with 255 instead of
// counting the same log.  What was served is archived once.
TEST_F(OneTask, ZovstatAtWorkKeepsCallsAndASecondZovstatAway) {
  ZOV_REQUIRE_STRACE();
  ASSERT_EQ(Call().exitCode, 0);
  ASSERT_EQ(z.Read("C:\\ZOV\\zovix.rq"), "2:5020/2 C:\\FILES\\PUB\\FILE1.ZIP\r\n");
  Beside b =
      RunBesideOneAtWork(ZOVSTAT_EXE, {"YF"}, kRenames, Host("C:\\ZOV\\zovix.rq"), "ZOVSTAT.1");
  EXPECT_EQ(b.call.exitCode, 0) << b.call.err;
  EXPECT_TRUE(AnsweredBusy()) << LastReport();
  EXPECT_EQ(b.second.exitCode, 255) << b.second.err;
  EXPECT_EQ(b.atWork.exitCode, 0) << b.atWork.err;
  EXPECT_EQ(z.Read("C:\\ZOV\\zovixreq.all"), "C:\\FILES\\PUB\\FILE1.ZIP\r\n");
  EXPECT_FALSE(z.Exists("C:\\ZOV\\zovix.rq"));
  EXPECT_EQ(testsupport::ListDir(Host("C:\\FD\\SEMA")), std::vector<std::string>{});
}

// zovindex at work on the task: a call answers busy, a second zovindex ends
// at once with 255 instead of registering and indexing beside it.
TEST_F(OneTask, ZovindexAtWorkKeepsCallsAndASecondZovindexAway) {
  ZOV_REQUIRE_STRACE();
  Beside b = RunBesideOneAtWork(ZOVINDEX_EXE, {}, kUnlinks, Semaphore("ZOVINDEX.1"), "ZOVINDEX.1");
  EXPECT_EQ(b.call.exitCode, 0) << b.call.err;
  EXPECT_TRUE(AnsweredBusy()) << LastReport();
  EXPECT_EQ(b.second.exitCode, 255) << b.second.err;
  EXPECT_NE(b.second.err.find(" Task 1 is just indexing, I'll skip."), std::string::npos)
      << b.second.err;
  EXPECT_EQ(b.atWork.exitCode, 0) << b.atWork.err;
  EXPECT_EQ(testsupport::ListDir(Host("C:\\FD\\SEMA")), std::vector<std::string>{});
}

// Two programs that start together both find nothing at their first look;
// the one that holds its semaphore later finds the other's on its second
// look.  Each program here stands still once it has made its semaphore and
// before it holds it, while another program's run takes its hold.

// A call beside zovstat YF: the call answers busy (and keeps its semaphore
// to its finish, as every busy call does), so no served line is appended to
// zovix.rq while zovstat takes it aside.
TEST_F(OneTask, ACallFindsAProgramThatBeganWhileItMadeItsSemaphore) {
  ZOV_REQUIRE_STRACE();
  Request("FILE1.ZIP\r\n");
  testsupport::RunOptions call;
  call.args = FdArgs();
  call.env = z.Env();
  call.workDir = Host("C:\\WORK");
  shared::TaskSemaphore zovstat;
  bool began = false;
  auto r = testsupport::RunStoppedAfterOpen(ZOVIX_EXE, call, Semaphore("ZOVIX.1"), [&] {
    began = zovstat.Create(Semaphore("ZOVSTAT.1"), shared::kAppendShared);
  });
  ASSERT_TRUE(began);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(AnsweredBusy()) << LastReport();
  EXPECT_FALSE(ServedTheFile()) << Response();
  EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"), "");  // nothing served
  EXPECT_TRUE(shared::SemaphoreHeld(Semaphore("ZOVSTAT.1")));
  zovstat.Remove();
  EXPECT_EQ(testsupport::ListDir(Host("C:\\FD\\SEMA")), std::vector<std::string>{});
}

// zovstat YF beside a call: it ends with 255 and takes its semaphore back;
// zovix.rq stays as it was for the call to append to.
TEST_F(OneTask, ZovstatFindsACallThatBeganWhileItMadeItsSemaphore) {
  ZOV_REQUIRE_STRACE();
  ASSERT_EQ(Call().exitCode, 0);
  const std::string served = z.Read("C:\\ZOV\\zovix.rq");
  ASSERT_NE(served, "");
  shared::TaskSemaphore call;
  bool began = false;
  auto r = testsupport::RunStoppedAfterOpen(ZOVSTAT_EXE, Cron({"YF"}), Semaphore("ZOVSTAT.1"), [&] {
    began = call.Create(Semaphore("ZOVIX.1"), shared::kTextWriteShared);
  });
  ASSERT_TRUE(began);
  EXPECT_EQ(r.exitCode, 255) << r.err;
  EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"), served);
  EXPECT_FALSE(z.Exists("C:\\ZOV\\zovixreq.all"));
  EXPECT_EQ(testsupport::ListDir(Host("C:\\FD\\SEMA")), std::vector<std::string>{"ZOVIX.1"});
  call.Remove();
}

// Two zovindex on different tasks: the later holder ends at once with 255,
// naming the other's task, and takes its semaphore back.
TEST_F(OneTask, ZovindexFindsAnotherThatBeganWhileItMadeItsSemaphore) {
  ZOV_REQUIRE_STRACE();
  shared::TaskSemaphore other;
  bool began = false;
  auto r = testsupport::RunStoppedAfterOpen(ZOVINDEX_EXE, Cron({}), Semaphore("ZOVINDEX.1"), [&] {
    began = other.Create(Semaphore("ZOVINDEX.2"), shared::kAppendShared);
  });
  ASSERT_TRUE(began);
  EXPECT_EQ(r.exitCode, 255) << r.err;
  EXPECT_NE(r.err.find(" Task 2 is just indexing, I'll skip."), std::string::npos) << r.err;
  EXPECT_EQ(testsupport::ListDir(Host("C:\\FD\\SEMA")), std::vector<std::string>{"ZOVINDEX.2"});
  other.Remove();
}

}  // namespace
}  // namespace zovixe2e
