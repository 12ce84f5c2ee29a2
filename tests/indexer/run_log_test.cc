// zovindex's own rules for the run control it shares with the other
// programs: its log writer.
#include "indexer/run_log.h"

#include <gtest/gtest.h>

#include "indexer_fixture.h"
#include "platform/dos_error.h"

namespace indexer {
namespace {

using RunControlTest = IndexerTest;

TEST_F(RunControlTest, AnEmptyTextIsNoLineAndALineWithoutALogIsAnError) {
  std::string text = "- 10:00:00  a line";
  LogLine(run_.step.log, text);
  EXPECT_EQ(text, "") << "the text is taken";
  LogLine(run_.step.log, text);
  EXPECT_EQ(LogText(), "- 10:00:00  a line\r\n");
  run_.step.log.file.Close();
  text = "- 10:00:00  lost";
  try {
    LogLine(run_.step.log, text);
    ADD_FAILURE() << "no error";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.number, platform::kBadFileNameOrNumber);
    EXPECT_EQ(e.file, "C:\\ZOV\\TEST.LOG");
  }
}

}  // namespace
}  // namespace indexer
