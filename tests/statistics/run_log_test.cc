// zovstat's log writer.
#include "statistics/run_log.h"

#include <gtest/gtest.h>

#include "shared/open_specs.h"
#include "statistics_fixture.h"
#include "support/files.h"

namespace statistics {
namespace {

// zovstat's log writer: every text is a line, and one while no log is open
// goes to standard error without its leading line ends.
TEST_F(DriveTest, EveryTextIsALineAndWithoutALogItGoesToStandardError) {
  RunLog log;
  log.name = "C:\\zovix.err";
  ::testing::internal::CaptureStderr();
  LogLine(log, "\r\n----------  header\r\n+ 10:00:17  doing stats");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "----------  header\r\n+ 10:00:17  doing stats\n");
  log.file = platform::File::Open(log.name, shared::kAppendShared);
  LogLine(log, "");
  LogLine(log, "? 10:00:17  C:\\zovix.err named");
  log.file.Close();
  EXPECT_EQ(testsupport::ReadFileText(dir_ / "zovix.err"),
            "\r\n? 10:00:17  C:\\zovix.err named\r\n");
}

}  // namespace
}  // namespace statistics
