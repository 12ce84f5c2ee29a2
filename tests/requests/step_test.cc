// The error handlers a step of the request processor runs under, and what
// the general handler leaves for the steps after it.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_error.h"
#include "requests/report.h"
#include "requests/session.h"
#include "requests/step.h"
#include "support/expect_stop.h"
#include "support/quiet_platform.h"

namespace requests {
namespace {

class ErrorHandlers : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::ResetQuietPlatform(); }

  // A step that fails with the error, under the handler; what the handler
  // said on standard error (there is no log) goes to `said_`.
  bool Fail(Handler handler, int16_t number) {
    ::testing::internal::CaptureStderr();
    bool done = false;
    try {
      done = Step(s_.step, handler, [&] { throw platform::DosError(number, "C:\\ZOV\\X.ZOV"); });
    } catch (...) {
      said_ = ::testing::internal::GetCapturedStderr();
      throw;
    }
    said_ = ::testing::internal::GetCapturedStderr();
    return done;
  }

  RequestSession s_;
  std::string said_;
};

TEST_F(ErrorHandlers, TheGeneralHandlerGoesToTheFinish) {
  s_.step.log.lastFile = "FILE: C:\\ZOV\\X.ZOV";
  testsupport::ExpectStop(shared::StopKind::Finish,
                          [&] { Fail(Handler::General, platform::kFileNotFound); });
  EXPECT_NE(said_.find("FILE: C:\\ZOV\\X.ZOV does not exist"), std::string::npos) << said_;
}

TEST_F(ErrorHandlers, TheGeneralHandlerResumesOnceThenTheNextErrorEndsTheProgram) {
  EXPECT_FALSE(Fail(Handler::General, platform::kInputPastEnd));  // resumed
  EXPECT_TRUE(s_.step.generalHandlerUsed);
  // A second error after the general handler resumed ends the program.
  const shared::Stop stop = testsupport::ExpectStop(
      shared::StopKind::Exit, [&] { Fail(Handler::General, platform::kPathNotFound); });
  EXPECT_EQ(stop.code, platform::kPathNotFound);
}

TEST_F(ErrorHandlers, AConfigurationStepPutsTheGeneralHandlerBackInForce) {
  EXPECT_FALSE(Fail(Handler::General, platform::kInputPastEnd));
  ASSERT_TRUE(s_.step.generalHandlerUsed);
  // The configuration handler logs and resumes, whatever came before.
  EXPECT_FALSE(Fail(Handler::Config, kErrSetupMissing));
  EXPECT_FALSE(s_.step.generalHandlerUsed);
  EXPECT_FALSE(Fail(Handler::General, platform::kPermissionDenied));  // resumed again
  // A step under the configuration handler that runs through does the same.
  EXPECT_TRUE(s_.step.generalHandlerUsed);
  EXPECT_TRUE(Step(s_.step, Handler::Config, [] {}));
  EXPECT_FALSE(s_.step.generalHandlerUsed);
}

TEST_F(ErrorHandlers, TheOptionSummaryPutsTheGeneralHandlerBackInForce) {
  EXPECT_FALSE(Fail(Handler::General, platform::kPermissionDenied));
  ASSERT_TRUE(s_.step.generalHandlerUsed);
  AppendOptionSummary(s_.step, s_.run, s_.mailer, s_.caller, s_.semaphores, s_.node, s_.texts,
                      s_.outputs);
  EXPECT_FALSE(s_.step.generalHandlerUsed);
}

TEST_F(ErrorHandlers, AnAddressingErrorCancelsThePacketAndResumes) {
  s_.step.packet.path = "C:\\WORK\\11F6B34A.PKT";
  EXPECT_FALSE(Fail(Handler::Addressing, platform::kDiskFull));
  EXPECT_TRUE(s_.step.packet.cancel);
  EXPECT_FALSE(s_.step.generalHandlerUsed);
}

TEST_F(ErrorHandlers, TheFinishHandlerEndsTheProgramWithTheError) {
  const shared::Stop stop = testsupport::ExpectStop(
      shared::StopKind::Exit, [&] { Fail(Handler::Finish, platform::kDiskFull); });
  EXPECT_EQ(stop.code, platform::kDiskFull);
  ASSERT_TRUE(s_.step.failures.last.has_value());
  EXPECT_EQ(s_.step.failures.last->file, "C:\\ZOV\\X.ZOV");
  EXPECT_TRUE(s_.step.failures.endedRun);
}

}  // namespace
}  // namespace requests
