// The MSGID serial of a moment and its text, and the installation's record
// of the last serial that keeps serials from repeating across runs.
#include "shared/netmail_serial.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "support/date_time.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include "formats/netmail_control.h"
#include "platform/testing.h"

namespace shared {
namespace {

using testsupport::DateTimeAt;

TEST(MsgIdSerial, ExactNumberInHex) {
  struct Case {
    platform::DateTime at;
    uint32_t value;
    const char* text;
  } cases[] = {
      {DateTimeAt(1995, 5, 20, 10, 0, 0), 514036000, "1ea39120"},
      // Seconds apart give different serials (single precision would merge them).
      {DateTimeAt(1995, 5, 20, 10, 0, 17), 514036017, "1ea39131"},
      {DateTimeAt(1995, 5, 20, 10, 0, 18), 514036018, "1ea39132"},
      {DateTimeAt(1995, 2, 14, 10, 20, 30), 504537230, "1e12a08e"},
      {DateTimeAt(1995, 2, 14, 10, 20, 31), 504537231, "1e12a08f"},
      {DateTimeAt(1996, 1, 1, 0, 0, 0), 60010, "ea6a"},  // "6" "001" "0"
      {DateTimeAt(1999, 12, 31, 23, 59, 59), 936586399, "37d32c9f"},
      // No leap-day correction: 1 March is day 060 in every year.
      {DateTimeAt(1996, 3, 1, 0, 0, 1), 60601, "ecb9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MsgIdSerial(c.at), c.value) << c.text;
    EXPECT_EQ(formats::MsgIdSerialText(MsgIdSerial(c.at)), c.text);
  }
}

TEST(SerialAfter, TheMomentsOwnUnlessTakenThenOneAboveTheLast) {
  struct Case {
    const char* what;
    uint32_t moment, last, serial;
  } cases[] = {
      {"nothing written yet", 504537230, 0, 504537230},
      {"the same second", 504537230, 504537230, 504537231},
      {"the last one ran ahead", 504537231, 504537232, 504537233},
      {"after a pause: the time's own", 504537300, 504537232, 504537300},
      {"a clock set back an hour", 504533630, 504537230, 504537231},
      // 10:00:00 of day 045, then 00:00:05 of day 046: the scale begins again.
      {"the first seconds of a day", 50465, 504536000, 50465},
      {"the turn of a decade", 10010, 936586399, 10010},
      {"the largest last", 504537230, 0xFFFFFFFF, 504537230},
  };
  for (const Case& c : cases) EXPECT_EQ(SerialAfter(c.moment, c.last), c.serial) << c.what;
}

TEST(SerialRecord, HexadecimalDigitsUpToTheFirstOther) {
  EXPECT_EQ(ParseSerialRecord("1ea517c3\r\n"), 0x1ea517c3u);
  EXPECT_EQ(ParseSerialRecord("1EA517C3"), 0x1ea517c3u);
  EXPECT_EQ(ParseSerialRecord("1ea517c3\r\n7"), 0x1ea517c3u);  // what a cut left behind
  EXPECT_EQ(ParseSerialRecord(""), 0u);
  EXPECT_EQ(ParseSerialRecord("xyz"), 0u);
  EXPECT_EQ(ParseSerialRecord("123456789"), 0u);  // more than a serial holds
}

class SerialRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDir("c/ZOV");
    dir_.MakeDir("r");
    std::string drives = "C:=" + dir_.path() + "/c;R:=" + dir_.path() + "/r,readonly";
    ::setenv("ZOVDRIVES", drives.c_str(), 1);
    platform::testing::ResetAll();
  }
  void TearDown() override {
    ::unsetenv("ZOVDRIVES");
    platform::testing::ResetAll();
  }
  std::string Record() const { return testsupport::ReadFileText(dir_ / "c/ZOV/MSGID.ZOV"); }
  SerialTaken Take(const platform::DateTime& at) {
    return TakeMsgIdSerial("C:\\ZOV\\", at, runLast_);
  }

  testsupport::TempDir dir_{"zov-serial-"};
  uint32_t runLast_ = 0;
};

TEST_F(SerialRecordTest, AFreshInstallationGivesTheMomentsSerialsAndKeepsTheLast) {
  const platform::DateTime at = DateTimeAt(1995, 5, 21, 10, 0, 0);
  EXPECT_EQ(Take(at).serial, 0x1ea517c0u);
  EXPECT_EQ(Record(), "1ea517c0\r\n");
  EXPECT_EQ(Take(at).serial, 0x1ea517c1u);  // the same second
  EXPECT_EQ(Record(), "1ea517c1\r\n");
  EXPECT_EQ(runLast_, 0x1ea517c1u);
}

TEST_F(SerialRecordTest, AnotherRunOrProgramNeverRepeatsASerialYetAPauseGivesTheTimes) {
  const platform::DateTime at = DateTimeAt(1995, 5, 21, 10, 0, 0);
  // An earlier run wrote 1,500 messages within its first second.
  testsupport::WriteFileText(dir_ / "c/ZOV/MSGID.ZOV", "1ea51d9b\r\n");
  const platform::DateTime fiveLater = DateTimeAt(1995, 5, 21, 10, 0, 5);
  EXPECT_EQ(Take(fiveLater).serial, 0x1ea51d9cu);
  uint32_t otherRun = 0;  // another program, its own run
  EXPECT_EQ(TakeMsgIdSerial("C:\\ZOV\\", at, otherRun).serial, 0x1ea51d9du);
  // An hour later the serials are the time's own again.
  EXPECT_EQ(Take(DateTimeAt(1995, 5, 21, 11, 0, 0)).serial,
            MsgIdSerial(DateTimeAt(1995, 5, 21, 11, 0, 0)));
  // A record cut short after its line end, or one that holds no number, in
  // a later run.
  runLast_ = 0;
  testsupport::WriteFileText(dir_ / "c/ZOV/MSGID.ZOV", "1ea51d9b\r\n7\r\n");
  EXPECT_EQ(Take(fiveLater).serial, 0x1ea51d9cu);
  EXPECT_EQ(Record(), "1ea51d9c\r\n");
  testsupport::WriteFileText(dir_ / "c/ZOV/MSGID.ZOV", "none");
  runLast_ = 0;
  EXPECT_EQ(Take(fiveLater).serial, MsgIdSerial(fiveLater));
}

TEST_F(SerialRecordTest, ARecordThatCannotBeWrittenLeavesTheRunsOwnSerials) {
  const platform::DateTime at = DateTimeAt(1995, 5, 21, 10, 0, 0);
  SerialTaken first = TakeMsgIdSerial("R:\\", at, runLast_);
  EXPECT_EQ(first.serial, 0x1ea517c0u);
  EXPECT_NE(first.error, 0);
  EXPECT_EQ(first.file, "R:\\MSGID.ZOV");
  EXPECT_EQ(TakeMsgIdSerial("R:\\", at, runLast_).serial, 0x1ea517c1u);
}

}  // namespace
}  // namespace shared
