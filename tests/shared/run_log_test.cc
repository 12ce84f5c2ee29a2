/*
 * Checks how a log line is worded and what becomes of it when the log is open or closed. A fixed
 * clock makes the time predictable, and a temporary directory serves as C:. One table drives
 * WriteLogLine through its rules, comparing the log, standard error, the exception and the return
 * value for each case.
 */
#include "shared/run_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/dos_error.h"
#include "platform/testing.h"
#include "shared/open_specs.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace shared {
namespace {

class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ZOVDRIVES", ("C:=" + tmp_.path()).c_str(), 1);
    ::setenv("ZOVCLOCK", "1995-05-20 14:05:09", 1);
    platform::testing::ResetAll();
  }
  void TearDown() override {
    ::unsetenv("ZOVDRIVES");
    ::unsetenv("ZOVCLOCK");
    platform::testing::ResetAll();
  }
  std::string Logged() const { return testsupport::ReadFileText(tmp_ / "RUN.LOG"); }

  testsupport::TempDir tmp_{"zovlog-"};
};

TEST_F(RunLogTest, LogTextIsPrefixTimeAndTheTextWithItsBlanks) {
  // Nothing is put between the time and the text; the two blanks in the result are the text's own.
  EXPECT_EQ(LogText("? ", "  disk not ready"), "? 14:05:09  disk not ready");
}

TEST_F(RunLogTest, EachRuleDecidesWhatBecomesALine) {
  struct Case {
    const char* what;
    LogRules rules;
    bool open;
    const char* text;
    const char* logged;  // what the log holds afterwards
    const char* said;    // what standard error got
    bool raised;
    bool written;
  } cases[] = {
      {"open log", {}, true, "- line", "- line\r\n", "", false, true},
      {"empty text is a line", {}, true, "", "\r\n", "", false, true},
      {"empty text skipped", {ClosedLog::Raise, true}, true, "", "", "", false, false},
      {"names the log",
       {ClosedLog::Drop, false, true},
       true,
       "C:\\RUN.LOG full",
       "",
       "",
       false,
       false},
      {"names the log, not kept out", {}, true, "C:\\RUN.LOG", "C:\\RUN.LOG\r\n", "", false, true},
      {"closed: raise", {ClosedLog::Raise}, false, "- x", "", "", true, false},
      {"closed: drop", {ClosedLog::Drop}, false, "- x", "", "", false, false},
      {"closed: standard error",
       {ClosedLog::StandardError},
       false,
       "\r\n- x\r\n- y",
       "",
       "- x\r\n- y\n",
       false,
       false},
      {"closed, empty and skipped", {ClosedLog::Raise, true}, false, "", "", "", false, false},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty log that already exists, so nothing carries over from the
    // case before.
    testsupport::WriteFileText(tmp_ / "RUN.LOG", "");
    // A default-constructed File stands for the closed log.
    platform::File file;
    if (c.open) file = platform::File::Open("C:\\RUN.LOG", kAppendShared);
    ::testing::internal::CaptureStderr();
    // If WriteLogLine throws, written keeps this false, as the table expects.
    bool raised = false, written = false;
    try {
      written = WriteLogLine(file, "C:\\RUN.LOG", c.text, c.rules);
    } catch (const platform::DosError& e) {
      // Both the number and the file name must match; a DosError with other contents counts as not
      // raised and fails the case.
      raised = e.number == platform::kBadFileNameOrNumber && e.file == "C:\\RUN.LOG";
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said) << c.what;
    // Closed before the log is read back, so that the comparison sees all that was written.
    file.Close();
    EXPECT_EQ(Logged(), c.logged) << c.what;
    EXPECT_EQ(raised, c.raised) << c.what;
    EXPECT_EQ(written, c.written) << c.what;
  }
}

}  // namespace
}  // namespace shared
