// The task record: SETUP.ZOV searched for the run's task, the settings taken
// from the record, and what a missing record or file does to the run.
#include "requests/tasksetup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "requests/data_file.h"
#include "requests/session.h"
#include "requests/task_semaphores.h"
#include "shared/open_specs.h"
#include "support/expect_stop.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/zovix_fixture.h"

namespace requests {
namespace {

class TaskSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    z.WriteConfig();
    inProcess.emplace(z);
    paths.homeDir = "C:\\ZOV\\";
    paths.setupPath = "C:\\ZOV\\setup.zov";
    Start();
  }
  // The run as far as the task record: the first log, the response list,
  // the own semaphore.
  void Start() {
    step = StepContext();
    out = Outputs();
    semaphores = Semaphores();
    OpenDataFile(step.log, "zovix.err", shared::kAppendShared, step.log.file);
    OpenDataFile(step.log, "C:\\MAIL\\RESP.RSP", shared::kTextWriteShared, out.responseList);
    MailerContext mailer;
    mailer.semaphoreDir = "C:\\FD\\SEMA\\";
    GuardSemaphores(step.log, run, mailer, paths, semaphores);
  }
  void WriteSetup(const std::vector<testsupport::SetupZovBuilder>& records) const {
    testsupport::WriteSetupZov(z.Host("C:\\ZOV\\SETUP.ZOV"), records);
  }
  void Load() { LoadSetupRecord(step, run, paths, semaphores, out, setup, limits); }
  std::string FirstLog() const { return z.Read("C:\\WORK\\zovix.err"); }

  testsupport::ZovixInstall z;
  std::optional<testsupport::ZovixInProcess> inProcess;
  StepContext step;
  Invocation run;
  RunPaths paths;
  Semaphores semaphores;
  Outputs out;
  TaskSetup setup;
  Limits limits;
};

testsupport::SetupZovBuilder Task(int16_t task, std::string_view log) {
  testsupport::SetupZovBuilder b(task);
  b.LogFile(log);
  return b;
}

// The first record of the task counts; the limits, the keep-alive, the
// help file and the allowance come from it, and its log takes over.
TEST_F(TaskSetupTest, TheFirstRecordOfTheTaskGivesTheSettings) {
  testsupport::SetupZovBuilder mine = Task(1, "C:\\ZOV\\TASK1.LOG");
  mine.Limits(3, 20, 40, 300, 600, 4, 8)
      .KeepAliveSeconds(30)
      .ComPort(2)
      .HelpFile("C:\\HELP\\ZOVIX.HLP")
      .Allowance("y", 5, 0);
  WriteSetup({Task(2, "C:\\ZOV\\TWO.LOG"), mine, Task(1, "C:\\ZOV\\OTHER.LOG")});
  Load();
  EXPECT_EQ(step.log.fileName, "C:\\ZOV\\TASK1.LOG");
  EXPECT_TRUE(step.log.file.IsOpen());
  EXPECT_EQ(limits.callsPerDay, 3);
  EXPECT_EQ(limits.minutesPerCall, 20);
  EXPECT_EQ(limits.kbPerDay, 600);
  EXPECT_EQ(limits.filesPerDay, 8);
  EXPECT_EQ(step.keepAlive.seconds, 30);
  EXPECT_EQ(step.keepAlive.comPort, 2);
  EXPECT_EQ(setup.helpFilePath, "C:\\HELP\\ZOVIX.HLP");
  EXPECT_EQ(setup.helpName, "ZOVIX.HLP ");
  EXPECT_EQ(setup.record.allowanceCheck, "y");
  EXPECT_EQ(setup.record.allowanceDivisor, 30000);
  EXPECT_EQ(FirstLog(), "");
}

// A log field of blanks keeps zovix.err; a NUL ends the name; an allowance
// flag other than Y becomes N.
TEST_F(TaskSetupTest, TheLogNameEndsAtItsFirstNulAndTheAllowanceFlagIsYOrN) {
  struct Case {
    std::string field, log, allowance;
  } cases[] = {
      {"", "zovix.err", "N"},
      {std::string("C:\\ZOV\\A.LOG\0XYZ", 16), "C:\\ZOV\\A.LOG", "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    testsupport::SetupZovBuilder b = Task(1, c.field);
    b.Allowance("x", 5, 7);
    WriteSetup({b});
    step.log.fileName = "zovix.err";
    Load();
    EXPECT_EQ(step.log.fileName, c.log);
    EXPECT_EQ(setup.record.allowanceCheck, c.allowance);
    EXPECT_EQ(setup.record.allowanceDivisor, 7);
  }
}

// A task with no record in SETUP.ZOV cannot run: the program ends with 255
// and leaves no semaphore behind.  A file of 900 bytes holds no record, one
// of 1000 bytes holds one.
TEST_F(TaskSetupTest, ATaskWithoutARecordEndsTheProgram) {
  const auto record = Task(1, "C:\\ZOV\\TASK1.LOG").Bytes();
  const std::string bytes(record.begin(), record.end());
  struct Case {
    const char* what;
    std::string setupZov;
    bool ends;
  } cases[] = {
      {"900 bytes", bytes.substr(0, 900), true},
      {"1000 bytes", bytes.substr(0, 1000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    z.Write("C:\\ZOV\\SETUP.ZOV", c.setupZov);
    ::testing::internal::CaptureStderr();
    std::optional<shared::Stop> stop = testsupport::StopOf([&] { Load(); });
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(stop.has_value(), c.ends);
    EXPECT_EQ(z.Exists("C:\\FD\\SEMA\\ZOVIX.1"), !c.ends);
  }
  Start();
  WriteSetup({Task(2, "C:\\ZOV\\TWO.LOG")});
  ::testing::internal::CaptureStderr();
  const shared::Stop stop = testsupport::ExpectStop(shared::StopKind::Exit, [&] { Load(); });
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(stop.code, kExitTaskCannotRun);
  EXPECT_NE(said.find("No record for task 1 found !"), std::string::npos) << said;
  EXPECT_FALSE(out.responseList.IsOpen());
  EXPECT_FALSE(step.log.file.IsOpen());
}

// A SETUP.ZOV that is missing or empty is logged by the configuration
// handler, and the run goes on with a record of zeros and blanks.
TEST_F(TaskSetupTest, AMissingOrEmptySetupFileGivesARecordOfZeros) {
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "empty");
    if (missing) std::remove(z.Host("C:\\ZOV\\SETUP.ZOV").c_str());
    else z.Write("C:\\ZOV\\SETUP.ZOV", "");
    step.log.message.clear();
    const size_t before = FirstLog().size();
    EXPECT_FALSE(testsupport::StopOf([&] { Load(); }).has_value());
    EXPECT_EQ(FirstLog().substr(before),
              "? 10:00:00  error in definitions in configfile\r\n? 10:00:00  error# 202\r\n");
    EXPECT_EQ(step.log.fileName, "zovix.err");
    EXPECT_EQ(limits.callsPerDay, 0);
    EXPECT_EQ(limits.kbPerCall, 0);
    EXPECT_EQ(step.keepAlive.seconds, 0);
    EXPECT_EQ(setup.record.taskNumber, 0);
  }
}

}  // namespace
}  // namespace requests
