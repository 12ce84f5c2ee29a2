// The run's error handler: what each step marker and error number lead to.
#include <optional>

#include "indexer/errors.h"
#include "indexer_fixture.h"

namespace indexer {
namespace {

using shared::Resume;

// What the handler decided: a resume, or the way out (nullopt).
using Decision = std::optional<shared::Resume>;

// Feeds single errors to the handler as pairs of step marker and number and checks both the
// decision and the traces left in run_: last error, timeout count, switches, log and exit code.
// Decide turns the handler's two ways of answering, a return and a thrown Stop, into one value to
// compare. The traces outlive a call, so the tests that walk a table of cases call PrepareRun
// before each one. Two tests go around Decide: one runs operations through Attempt with its
// retries, the other asks AfterVolumePhase for a marker.
class ErrorPolicyTest : public IndexerTest {
 protected:
  // A Stop becomes nullopt; an exception of another type passes through and fails the test. A Stop
  // of another kind than Finish is reported but still gives nullopt.
  Decision Decide(StepMarker marker, int16_t number) {
    try {
      return ErrorHandler(run_, marker, number);
    } catch (const shared::Stop& stop) {
      EXPECT_EQ(stop.kind, shared::StopKind::Finish);
      return std::nullopt;
    }
  }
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
    // Each case needs a fresh run with both switches on: the handler changes the count and the
    // switches in run_, and a switch already off could not show that it was turned off.
    PrepareRun();
    run_.sw.cdImport = true;
    run_.sw.offline = true;
    SCOPED_TRACE(testing::Message()
                 << "marker " << static_cast<int>(c.marker) << " error " << c.number);
    EXPECT_EQ(Decide(c.marker, c.number), c.decision);
    EXPECT_EQ(run_.errors.lastError, c.number);
    // Only the general rules count device timeouts and turn the offline
    // switches off.
    const bool general = c.marker == StepMarker::General;
    EXPECT_EQ(run_.errors.error24Count, general && c.number == platform::kDeviceTimeout ? 1 : 0);
    // Error 150 gives Next under General and VolumePhase alike; only the switches tell the two
    // apart.
    const bool switchesOff = general && c.number == kErrOfflineNotEnabled;
    EXPECT_EQ(run_.sw.cdImport, !switchesOff);
    EXPECT_EQ(run_.sw.offline, !switchesOff);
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
  // Neither counted nor a reset: the general timeouts before and after it are the first and the
  // second, so the way out comes with the fourth general one, the fifth call.
  EXPECT_EQ(Decide(StepMarker::VolumePhase, platform::kDeviceTimeout), shared::Resume::Next);
  EXPECT_EQ(Decide(StepMarker::General, platform::kDeviceTimeout), shared::Resume::Retry);
  EXPECT_EQ(Decide(StepMarker::General, platform::kDeviceTimeout), shared::Resume::Retry);
  EXPECT_EQ(Decide(StepMarker::General, platform::kDeviceTimeout), std::nullopt);
  EXPECT_EQ(run_.errors.error24Count, 0);
  // The count starts again.
  EXPECT_EQ(Decide(StepMarker::General, platform::kDeviceTimeout), shared::Resume::Retry);
}

TEST_F(ErrorPolicyTest, AnErrorWhileLoggingTakesTheWayOutUnderAnyMarker) {
  // With the log closed the handler fails at its own log line. Both pairs below give Next in the
  // table above, so the way out comes from the logging alone.
  run_.log.file.Close();
  EXPECT_EQ(Decide(StepMarker::VolumePhase, platform::kDiskNotReady), std::nullopt);
  EXPECT_EQ(Decide(StepMarker::Purge, platform::kFileNotFound), std::nullopt);
}

TEST_F(ErrorPolicyTest, AttemptRunsTheOperationUnderTheMarkerItNames) {
  int tries = 0;
  auto timesOut = [&] {
    ++tries;
    platform::ThrowDos(platform::kDeviceTimeout, "C:\\ZOV\\X");
  };
  EXPECT_FALSE(Attempt(run_, StepMarker::VolumePhase, timesOut));
  EXPECT_EQ(tries, 1);
  tries = 0;
  // One call and three retries make four; the fourth timeout ends in a Stop, which Attempt lets
  // through instead of returning false.
  EXPECT_THROW(Attempt(run_, StepMarker::General, timesOut), shared::Stop);
  EXPECT_EQ(tries, 4);
  EXPECT_TRUE(Attempt(run_, StepMarker::General, [] {}));
}

// The first error of a step that failed, whether the run went on or ended,
// is the exit code of the way out; a timeout tried again, error 150 and an
// error on one netmail message of the scans fail no step.
TEST_F(ErrorPolicyTest, TheFirstFailedStepGivesTheExitCode) {
  struct Exit {
    std::vector<std::pair<StepMarker, int16_t>> errors;
    int code;
  } cases[] = {
      {{}, 0},
      {{{StepMarker::VolumePhase, platform::kDiskFull}, {StepMarker::General, 53}}, 61},
      {{{StepMarker::General, kErrOfflineNotEnabled}, {StepMarker::General, 76}}, 76},
      {{{StepMarker::General, platform::kDeviceTimeout}}, 0},
      {{{StepMarker::Purge, 75}, {StepMarker::NetmailScan, 61}}, 0},
      {{{StepMarker::General, kErrOfflineNotEnabled}}, 0},
  };
  for (const Exit& c : cases) {
    PrepareRun();
    // The decisions are dropped, as ProgramEnd works from what run_ has kept. In the second case
    // 61 stays the code although the run resumed after it and a later 53 ended it.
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
  // A phase starts with driveChecked false, so the general rules hold until a drive was checked.
  EXPECT_EQ(AfterVolumePhase(phase), StepMarker::General);
  phase.driveChecked = true;
  EXPECT_EQ(AfterVolumePhase(phase), StepMarker::VolumePhase);
}

}  // namespace
}  // namespace indexer
