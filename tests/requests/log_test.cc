// zovix's own rules for the log writer it shares with the other programs.
#include <gtest/gtest.h>

#include <string>

#include "requests/log.h"
#include "shared/open_specs.h"
#include "support/drive_c_test.h"
#include "support/files.h"

namespace requests {
namespace {

using LogTest = testsupport::DriveCTest;

TEST_F(LogTest, ALineWithoutALogIsLostAndOneThatNamesTheLogStaysOut) {
  RunLog log;
  log.message = "- 10:00:00  nowhere";
  LogLine(log);  // no log open: nothing happens
  EXPECT_EQ(log.message, "- 10:00:00  nowhere") << "the message is kept";
  log.fileName = "C:\\TASK.LOG";
  log.file = platform::File::Open(log.fileName, shared::kAppendShared);
  Log(log, "? 10:00:00  disk full (C:\\TASK.LOG)");
  Log(log, "");
  Log(log, "- 10:00:00  a line");
  log.file.Close();
  EXPECT_EQ(testsupport::ReadFileText(dir_ / "TASK.LOG"), "\r\n- 10:00:00  a line\r\n");
}

}  // namespace
}  // namespace requests
