// The run's error handler: what each step marker and error number lead to.
#include "indexer/errors.h"

#include <optional>

#include "indexer_fixture.h"
#include "support/expect_stop.h"

namespace indexer {
namespace {

using shared::Resume;

// What the handler decided: a resume, or the way out (nullopt).
using Decision = std::optional<shared::Resume>;

class ErrorPolicyTest : public IndexerTest {
 protected:
  Decision Decide(StepMarker marker, int16_t number) {
    HandlerDecision decision;
    std::optional<shared::Stop> stop =
        testsupport::StopOf([&] { decision = ErrorHandler(run_.step, marker, number); });
    offlineSwitchesOff_ = !stop && decision.offlineSwitchesOff;
    if (!stop) return decision.resume;
    EXPECT_EQ(stop->kind, shared::StopKind::Finish);
    return std::nullopt;
  }
  bool offlineSwitchesOff_ = false;  // what the last decision left to the caller
};

struct Case {
  StepMarker marker;
  int16_t number;
  Decision decision;
};

TEST_F(ErrorPolicyTest, EachMarkerDecidesBeforeTheNumber) {
  const Case cases[] = {
      {StepMarker::General, platform::kFileNotFound, std::nullopt},
      {StepMarker::General, platform::kDiskFull, std::nullopt},
      {StepMarker::General, platform::kDeviceTimeout, shared::Resume::Retry},
      {StepMarker::General, kErrOfflineNotEnabled, shared::Resume::Next},
      {StepMarker::General, kErrSetupMissing, std::nullopt},
      {StepMarker::Purge, platform::kFileNotFound, shared::Resume::Next},
      {StepMarker::Purge, platform::kDeviceTimeout, shared::Resume::Next},
      {StepMarker::NetmailScan, platform::kDiskFull, shared::Resume::Next},
      {StepMarker::NetmailScan, platform::kDeviceTimeout, shared::Resume::Next},
      {StepMarker::VolumePhase, platform::kDiskNotReady, shared::Resume::Next},
      {StepMarker::VolumePhase, platform::kDeviceTimeout, shared::Resume::Next},
      {StepMarker::VolumePhase, kErrOfflineNotEnabled, shared::Resume::Next},
  };
  for (const Case& c : cases) {
    PrepareRun();
    SCOPED_TRACE(testing::Message()
                 << "marker " << static_cast<int>(c.marker) << " error " << c.number);
    EXPECT_EQ(Decide(c.marker, c.number), c.decision);
    EXPECT_EQ(run_.step.lastError, c.number);
    // Only the general rules count device timeouts and leave the offline
    // switches to be turned off.
    const bool general = c.marker == StepMarker::General;
    EXPECT_EQ(run_.step.error24Count, general && c.number == platform::kDeviceTimeout ? 1 : 0);
    EXPECT_EQ(offlineSwitchesOff_, general && c.number == kErrOfflineNotEnabled);
  }
}

TEST_F(ErrorPolicyTest, EveryErrorIsLoggedWhateverTheMarker) {
  const StepMarker markers[] = {StepMarker::General, StepMarker::Purge, StepMarker::NetmailScan,
                                StepMarker::VolumePhase};
  for (StepMarker marker : markers) Decide(marker, kErrOfflineNotEnabled);
  EXPECT_EQ(LogLines().size(), 4u);
}

TEST_F(ErrorPolicyTest, TheFourthDeviceTimeoutOfARunTakesTheWayOut) {
  EXPECT_EQ(Decide(StepMarker::General, platform::kDeviceTimeout), shared::Resume::Retry);
  EXPECT_EQ(Decide(StepMarker::VolumePhase, platform::kDeviceTimeout), shared::Resume::Next);
  EXPECT_EQ(Decide(StepMarker::General, platform::kDeviceTimeout), shared::Resume::Retry);
  EXPECT_EQ(Decide(StepMarker::General, platform::kDeviceTimeout), shared::Resume::Retry);
  EXPECT_EQ(Decide(StepMarker::General, platform::kDeviceTimeout), std::nullopt);
  EXPECT_EQ(run_.step.error24Count, 0);
  // The count starts again.
  EXPECT_EQ(Decide(StepMarker::General, platform::kDeviceTimeout), shared::Resume::Retry);
}

TEST_F(ErrorPolicyTest, AnErrorWhileLoggingTakesTheWayOutUnderAnyMarker) {
  run_.step.log.file.Close();
  EXPECT_EQ(Decide(StepMarker::VolumePhase, platform::kDiskNotReady), std::nullopt);
  EXPECT_EQ(Decide(StepMarker::Purge, platform::kFileNotFound), std::nullopt);
}

TEST_F(ErrorPolicyTest, AttemptRunsTheOperationUnderTheMarkerItNames) {
  int tries = 0;
  auto timesOut = [&] {
    ++tries;
    platform::ThrowDos(platform::kDeviceTimeout, "C:\\ZOV\\X");
  };
  EXPECT_FALSE(Attempt(run_.step, StepMarker::VolumePhase, timesOut));
  EXPECT_EQ(tries, 1);
  tries = 0;
  testsupport::ExpectStop(shared::StopKind::Finish,
                          [&] { Attempt(run_.step, StepMarker::General, timesOut); });
  EXPECT_EQ(tries, 4);
  EXPECT_TRUE(Attempt(run_.step, StepMarker::General, [] {}));
}

// The handler changes no switch: error 150 under the general rules comes back
// to the caller, who turns /OFFLINE and /CDIMPORT off.
TEST_F(ErrorPolicyTest, TheOfflineSwitchesAreLeftToTheCaller) {
  auto notEnabled = [&] { Raise(run_.step.log, kErrOfflineNotEnabled); };
  Attempted general = AttemptWithOutcome(run_.step, StepMarker::General, notEnabled);
  EXPECT_FALSE(general.completed);
  EXPECT_TRUE(general.offlineSwitchesOff);
  Attempted phase = AttemptWithOutcome(run_.step, StepMarker::VolumePhase, notEnabled);
  EXPECT_FALSE(phase.completed);
  EXPECT_FALSE(phase.offlineSwitchesOff);
  EXPECT_TRUE(AttemptWithOutcome(run_.step, StepMarker::General, [] {}).completed);
}

// The first error of a step that failed, whether the run went on or ended,
// is the exit code of the way out; a timeout tried again, error 150 and a
// netmail message of the scans that went away meanwhile fail no step, but
// any other error of a scan does.
TEST_F(ErrorPolicyTest, TheFirstFailedStepGivesTheExitCode) {
  struct Exit {
    std::vector<std::pair<StepMarker, int16_t>> errors;
    int code;
  } cases[] = {
      {{}, 0},
      {{{StepMarker::VolumePhase, platform::kDiskFull}, {StepMarker::General, 53}}, 61},
      {{{StepMarker::General, kErrOfflineNotEnabled}, {StepMarker::General, 76}}, 76},
      {{{StepMarker::General, platform::kDeviceTimeout}}, 0},
      {{{StepMarker::Purge, 75}, {StepMarker::NetmailScan, 61}}, 75},
      {{{StepMarker::Purge, 53}, {StepMarker::NetmailScan, 53}, {StepMarker::NetmailScan, 61}}, 61},
      {{{StepMarker::Purge, platform::kFileNotFound}}, 0},
      {{{StepMarker::General, kErrOfflineNotEnabled}}, 0},
  };
  for (const Exit& c : cases) {
    PrepareRun();
    for (auto [marker, number] : c.errors) Decide(marker, number);
    EXPECT_EQ(ProgramEnd(run_), c.code);
  }
  // The fourth timeout in a row is no longer tried again.
  PrepareRun();
  for (int i = 0; i < 4; ++i) Decide(StepMarker::General, platform::kDeviceTimeout);
  EXPECT_EQ(ProgramEnd(run_), platform::kDeviceTimeout);
}

TEST_F(ErrorPolicyTest, TheStepsAfterTheVolumePhaseKeepItsRulesOnceADriveWasChecked) {
  VolumePhase phase;
  EXPECT_EQ(AfterVolumePhase(phase), StepMarker::General);
  phase.driveChecked = true;
  EXPECT_EQ(AfterVolumePhase(phase), StepMarker::VolumePhase);
}

}  // namespace
}  // namespace indexer
