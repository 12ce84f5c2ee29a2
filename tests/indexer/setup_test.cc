// The task's SetupRecord: which record is found, and the failures.
#include "indexer/setup.h"

#include "formats/text_rules.h"
#include "indexer/errors.h"
#include "indexer_fixture.h"
#include "support/fixtures.h"

namespace indexer {
namespace {

using testsupport::SetupZovBuilder;

// Runs LoadSetupRecord on the fixture's own run state, so one test can rewrite SETUP.ZOV and load
// again with the same task and log. A DosError becomes a plain number to compare; anything else
// thrown goes on to the test framework and fails the test.
class SetupTest : public IndexerTest {
 protected:
  // The error number LoadSetupRecord raises, 0 when none.
  int Load() {
    try {
      // When LoadSetupRecord throws, the assignment does not take place and run_.setup keeps the
      // record of an earlier call.
      run_.setup = LoadSetupRecord(run_.paths, run_.task, run_.step.log, run_.wayOut);
    } catch (const platform::DosError& e) {
      return e.number;
    }
    return 0;
  }
  void WriteSetup(std::vector<uint8_t> bytes) {
    testsupport::WriteFileBytes(H("c/ZOV/SETUP.ZOV"), bytes);
  }
};

TEST_F(SetupTest, TheFirstRecordOfTheTaskIsUsed) {
  // Tasks 1, 3 and 3: the search must pass over record 1 and stop at record 2, never reaching
  // "Second".
  SetupZovBuilder one(1), first(3), second(3);
  first.SysopName("First");
  second.SysopName("Second");
  testsupport::WriteSetupZov(H("c/ZOV/SETUP.ZOV"), {one, first, second});
  run_.task.taskNumber = 3;
  run_.task.taskText = "3";
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(formats::Trim(run_.setup.sysopName), "First");
}

TEST_F(SetupTest, RecordCountRoundsAndAPartRecordIsRead) {
  std::vector<uint8_t> bytes;
  for (int task : {1, 2, 3, 4}) {
    auto b = SetupZovBuilder(static_cast<int16_t>(task)).Bytes();
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  auto fifth = SetupZovBuilder(5).InboundList("C:\\IN.LST").Bytes();
  std::vector<uint8_t> with500 = bytes;
  // Four whole records and 500 bytes: the rest is less than half a record, so the count rounds
  // down to 4.
  with500.insert(with500.end(), fifth.begin(), fifth.begin() + 500);
  WriteSetup(with500);
  run_.task.taskNumber = 5;
  run_.task.taskText = "5";
  EXPECT_EQ(Load(), 255);  // 4 records: task 5 is not there
  EXPECT_NE(LogText().find("? 10:00:00  Task 5 not configured !"), std::string::npos);

  std::vector<uint8_t> with1400 = bytes;
  // With 1400 bytes the rest is more than half a record and the count rounds up to 5. The inbound
  // list lies within those bytes, so it can be compared although the record's end is not in the
  // file.
  with1400.insert(with1400.end(), fifth.begin(), fifth.begin() + 1400);
  WriteSetup(with1400);
  EXPECT_EQ(Load(), 0);  // 5 records: the fifth as far as the file goes
  EXPECT_EQ(run_.setup.taskNumber, 5);
  EXPECT_EQ(formats::Trim(run_.setup.inboundList), "C:\\IN.LST");
}

// A missing file gives 254, while a file with no usable record gives 255. The smallest file that
// counts as one record is 941 bytes, just over half a record; 940 bytes round to none.
TEST_F(SetupTest, MissingEmptyAndTruncatedFiles) {
  EXPECT_EQ(Load(), 254);
  WriteSetup({});
  EXPECT_EQ(Load(), 255);
  auto b = SetupZovBuilder(1).Bytes();
  WriteSetup(std::vector<uint8_t>(b.begin(), b.begin() + 940));  // no whole record
  EXPECT_EQ(Load(), 255);
  std::vector<std::string> log = LogLines();
  // Three calls have failed by now but only two lines are there: the missing file itself adds no
  // line to this log.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "? 10:00:00  C:\\ZOV\\SETUP.ZOV empty !");
  EXPECT_EQ(log[1], "? 10:00:00  C:\\ZOV\\SETUP.ZOV empty !");
  WriteSetup(std::vector<uint8_t>(b.begin(), b.begin() + 941));  // rounds to one record
  EXPECT_EQ(Load(), 0);
}

TEST_F(SetupTest, ApplySetupTakesTheLogTheSlotsAndTheOfflineCheck) {
  SetupZovBuilder rec(1, '\0');
  // Slot 1 gets no drive on purpose, between two that do, so a drive that slips into the next slot
  // would show.
  rec.LogFile("C:\\ZOV\\TASK1.LOG").CdDrive(0, "E:").CdDrive(2, "G:").OfflineMode(0).TimeSlice(0);
  run_.setup = rec.Record();
  run_.step.log.headerText = "\r\n----------  header";
  run_.sw.offline = true;
  run_.sw.cdImport = true;
  // Starts at a value other than the record's 0, so the check below proves that the field was
  // taken over.
  run_.task.timeSliceFlag = -1;
  ApplySetup(run_.step, run_.setup, run_.paths, run_.task, run_.sw, run_.slots);
  EXPECT_EQ(run_.step.log.name, "C:\\ZOV\\TASK1.LOG");
  EXPECT_EQ(run_.slots[0].drive, "E:");
  EXPECT_EQ(run_.slots[1].drive, "");
  EXPECT_EQ(run_.slots[2].drive, "G:");
  EXPECT_EQ(run_.task.timeSliceFlag, 0);
  EXPECT_FALSE(run_.sw.offline);  // error 150 turns /OFFLINE and /CDIMPORT off
  EXPECT_FALSE(run_.sw.cdImport);
  // ApplySetup leaves the log open; it is closed before its bytes are read back. The header must
  // come ahead of the first logged line.
  run_.step.log.file.Close();
  EXPECT_EQ(Read("c/ZOV/TASK1.LOG"),
            "\r\n----------  header\r\n"
            "? 10:00:00  you didn't activate offline-request-support in ZOVSETUP\r\n");
}

TEST_F(SetupTest, ALogNameThatBeginsWithNulKeepsTheLog) {
  SetupZovBuilder rec(1, '\0');
  run_.setup = rec.Record();
  // Stands for the log in use before the setup is applied. The record's empty name must not
  // replace it, and the header still goes to this file.
  run_.step.log.name = run_.paths.zovixErr;
  run_.step.log.headerText = "\r\n----------  header";
  ApplySetup(run_.step, run_.setup, run_.paths, run_.task, run_.sw, run_.slots);
  EXPECT_EQ(run_.step.log.name, "C:\\ZOV\\ZOVIX.ERR");
  run_.step.log.file.Close();
  EXPECT_EQ(Read("c/ZOV/ZOVIX.ERR"), "\r\n----------  header\r\n");
}

}  // namespace
}  // namespace indexer
