/*
 * Checks the one-line error message: a question mark, the time of the call, and a wording chosen
 * by the error number, with the file name set in where the wording has a place for it. The fixture
 * pins the virtual clock, so the expected lines share one beginning and the tables list only what
 * follows it. Comparisons are exact, down to doubled and trailing blanks.
 */
#include "shared/error_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing.h"

namespace shared {
namespace {

class FormatErrorLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetAll();
    // Hour, minute and second have one digit each, so the expected 09:05:03 also shows that zeros
    // are filled in.
    platform::testing::SetVirtualClock({1996, 3, 1, 5, 9, 5, 3, 0});
  }
};

struct Row {
  int16_t number;
  const char* text;  // what follows "? 09:05:03" with the file name F.ZOV
};

// The two leading blanks belong to each text, and the wordings differ in whether one or two blanks
// stand before the bracket. Numbers without a wording of their own end in the number itself, with
// a blank in the place of a plus sign: 56 gives "# 56" and -1 gives "#-1". The values 32767 and
// -32768 are the limits of the 16-bit number.
const Row kTable[] = {
    {4, "  memory error"},
    {5, "  illegal function call"},
    {6, "  overflow"},
    {7, "  out of memory"},
    {9, "  variable overflow"},
    {11, "  division by zero"},
    {24, "  device timeout"},
    {25, "  device fault"},
    {26, "  loop-error 1"},
    {29, "  loop-error 2"},
    {30, "  loop-error 3"},
    {33, "  wrong label"},
    {35, "  undefined subroutine"},
    {37, "  argument count mismatch"},
    {38, "  undefined array"},
    {40, "  variable required"},
    {50, "  field overflow"},
    {51, "  internal error"},
    {52, "  F.ZOV wrong name"},
    {53, "  F.ZOV does not exist"},
    {54, "  F.ZOV wrong mode"},
    {55, "  F.ZOV file open"},
    {57, "  device I/O error"},
    {61, "  disk full (F.ZOV)"},
    {62, "  input past end of file  (F.ZOV)"},
    {64, "  bad filename  (F.ZOV)"},
    {67, "  too many opened files  (F.ZOV)"},
    {68, "  device not available: F.ZOV"},
    {70, "  record locked (F.ZOV)"},
    {71, "  disk not ready"},
    {72, "  disk-media-defect"},
    {75, "  file-access-error (F.ZOV)"},
    {76, "  path not found (F.ZOV)"},
    {81, "  invalid name (F.ZOV)"},
    {150, "  you didn't activate offline-request-support in ZOVSETUP"},
    {200, "  wrong pointentry (missing phone# or komma), stripped "},
    {201, "  wrong pointentry (missing komma), stripped "},
    {202, "  SETUP.ZOV missing or empty!"},
    {249, "  wrong hostentry, fixed "},
    // Numbers without a row.
    {0, "  undefined error # 0"},
    {1, "  undefined error # 1"},
    {3, "  undefined error # 3"},
    {56, "  undefined error # 56"},
    {82, "  undefined error # 82"},
    {99, "  undefined error # 99"},
    {254, "  undefined error # 254"},
    {255, "  undefined error # 255"},
    {32767, "  undefined error # 32767"},
    {-1, "  undefined error #-1"},
    {-53, "  undefined error #-53"},
    {-32768, "  undefined error #-32768"},
};

TEST_F(FormatErrorLineTest, EveryRowOfTheTable) {
  for (const Row& row : kTable) {
    std::string message;
    FormatErrorLine(row.number, message, "F.ZOV");
    // The error number is added to the failure output because all rows share this one check.
    EXPECT_EQ(message, std::string("? 09:05:03") + row.text) << "error " << row.number;
  }
}

TEST_F(FormatErrorLineTest, FileNameInsertedUnchanged) {
  std::string message;
  FormatErrorLine(61, message, "C:\\ZOV\\FILES.ZOV");
  EXPECT_EQ(message, "? 09:05:03  disk full (C:\\ZOV\\FILES.ZOV)");
  FormatErrorLine(53, message, " x.txt ");
  // The name is not trimmed: the three blanks after the time are two from the wording and one from
  // the name.
  EXPECT_EQ(message, "? 09:05:03   x.txt  does not exist");
}

// The wording does not close up around a missing name. For error 53 the two leading blanks and the
// one before "does" remain, which makes three.
TEST_F(FormatErrorLineTest, EmptyFileNameLeavesNothingBetweenTheWords) {
  const Row rows[] = {
      {61, "  disk full ()"},
      {53, "   does not exist"},
      {68, "  device not available: "},
      {62, "  input past end of file  ()"},
  };
  for (const Row& row : rows) {
    std::string message;
    FormatErrorLine(row.number, message, "");
    EXPECT_EQ(message, std::string("? 09:05:03") + row.text) << "error " << row.number;
  }
}

TEST_F(FormatErrorLineTest, PreviousMessageIsDiscarded) {
  // The message is output only: neither the older text nor its line end survives, and no new line
  // end is added.
  std::string message = "? 01:02:03  an older line\r\n";
  FormatErrorLine(71, message, "E:\\");
  EXPECT_EQ(message, "? 09:05:03  disk not ready");
}

TEST_F(FormatErrorLineTest, TimeIsThatOfTheCall) {
  std::string message;
  platform::testing::SetVirtualClock({1996, 3, 1, 5, 23, 59, 59, 0});
  FormatErrorLine(71, message, "");
  EXPECT_EQ(message, "? 23:59:59  disk not ready");
  // 1000 milliseconds take the clock from 23:59:59 past midnight. The second line must show
  // 00:00:00, so the time has to be read afresh at every call.
  platform::testing::AdvanceClock(1000);
  FormatErrorLine(71, message, "");
  EXPECT_EQ(message, "? 00:00:00  disk not ready");
}

}  // namespace
}  // namespace shared
