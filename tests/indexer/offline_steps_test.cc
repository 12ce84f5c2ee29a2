// The offline-request steps: which rules an error in them is under, by what
// happened earlier in the run.
#include "indexer/offline_steps.h"

#include <optional>

#include "indexer/errors.h"
#include "indexer_fixture.h"
#include "support/expect_stop.h"

namespace indexer {
namespace {

// Makes both scans fail in the same way, so that the cases differ only in offlineMode and
// driveChecked, which decide whether a failure is skipped or ends the run.
class OfflineStepsTest : public IndexerTest {
 protected:
  void SetUp() override {
    // Must come first: it replaces run_ with a fresh one, so settings made before it would be
    // lost.
    IndexerTest::SetUp();
    tmp_.MakeDir("c/NET");
    run_.task.taskText = "1";
    run_.task.taskNumber = 1;
    run_.mailer.kind = formats::MailerKind::FrontDoor;
    run_.mailer.netmailDir = "C:\\NET\\";
    run_.mailer.semaphoreDir = "C:\\NOSEMA\\";  // missing: each scan fails outside its messages
    run_.mailer.mainAddress = "2:246/1";
  }
  // Runs the steps; true when they took the way out.
  bool EndedRun() {
    std::optional<shared::Stop> stop = testsupport::StopOf([&] { RunRequestSteps(run_); });
    if (stop) {
      EXPECT_EQ(stop->kind, shared::StopKind::Finish);
    }
    return stop.has_value();
  }
};

TEST_F(OfflineStepsTest, AfterACheckedDriveAFailedScanIsSkippedAndTheStepsGoOn) {
  run_.setup.offlineMode = 1;
  run_.volumes.driveChecked = true;
  EXPECT_FALSE(EndedRun());
  std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 6u) << LogText();
  EXPECT_EQ(log[0], "- 10:00:00  checking and purging old fileattaches");
  EXPECT_EQ(log[2], "? 10:00:00  skipping old fileattaches");
  EXPECT_EQ(log[3], "- 10:00:00  checking netmailrequests");
  EXPECT_EQ(log[5], "? 10:00:00  skipping netmail-requests");
  // Both scans stop at the same missing directory and log the same error line, which is compared
  // without fixing its wording.
  EXPECT_EQ(log[1], log[4]);
}

TEST_F(OfflineStepsTest, WithoutACheckedDriveAFailedPurgeEndsTheRun) {
  run_.setup.offlineMode = 1;
  EXPECT_TRUE(EndedRun());
  std::vector<std::string> log = LogLines();
  // The announcement and the error only: no "skipping" line, and the request scan is not reached.
  ASSERT_EQ(log.size(), 2u) << LogText();
  EXPECT_EQ(log[0], "- 10:00:00  checking and purging old fileattaches");
}

TEST_F(OfflineStepsTest, WithOfflineSupportOffAFailedRequestScanIsSkipped) {
  run_.setup.offlineMode = 0;
  EXPECT_FALSE(EndedRun());
  std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 4u) << LogText();
  // The purge is skipped without being announced. The request scan does start and fail, but here
  // its failure is skipped although driveChecked was not set.
  EXPECT_EQ(log[0], "? 10:00:00  skipping old fileattaches");
  EXPECT_EQ(log[1], "- 10:00:00  checking netmailrequests");
  EXPECT_EQ(log[3], "? 10:00:00  skipping netmail-requests");
}

}  // namespace
}  // namespace indexer
