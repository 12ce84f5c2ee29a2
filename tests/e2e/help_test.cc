// --help: every program and the binkd wrapper answer with their usage on
// standard output and exit 0, in a full installation's environment, without
// writing a file anywhere.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// Each case runs in its own fresh directory tree, so a file left by one program cannot fail the
// next. The zovstat case exists only in builds that define ZOVSTAT_EXE.
TEST(HelpE2e, EveryProgramAnswersHelpWithItsUsageAndWritesNothing) {
  struct Case {
    const char* name;
    // What is started; for the wrapper this is /bin/sh, with the script's path ahead of --help in
    // args.
    std::string exe;
    std::vector<std::string> args;
    const char* first;  // how the usage begins
  } cases[] = {
      {"zovix", ZOVIX_EXE, {"--help"}, "Zovix v1.18"},
      {"zovindex", ZOVINDEX_EXE, {"--help"}, "ZOVINDEX  -  "},
#ifdef ZOVSTAT_EXE
      {"zovstat", ZOVSTAT_EXE, {"--help"}, "ZOVSTAT  -  "},
#endif
      {"zovcfg", ZOVCFG_EXE, {"--help"}, "usage: zovcfg "},
      {"binkd-srif-wrapper",
       "/bin/sh",
       {std::string(ZOV_SOURCE_DIR) + "/requests/binkd-srif-wrapper.sh", "--help"},
       "usage: binkd-srif-wrapper SRIF-FILE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir("zovhelp-");
    for (const char* d : {"ZOV", "MCM", "SEMA", "WORK", "TMP"}) dir.MakeDir(d);
    // Written before the run, so it is the one file the MCM check at the end expects.
    testsupport::WriteFileText(dir / "MCM/MCMAIL1.CFG", "SEMAPHORE C:\\SEMA\r\n");
    testsupport::RunOptions o;
    o.args = c.args;
    o.env = {{"ZOVDRIVES", "C:=" + dir.path()},
             {"ZOVIX", "C:\\ZOV"},
             {"MCM", dir / "MCM"},
             {"TMP", "C:\\TMP"},
             {"TASK", "1"},
             {"TASKS", "1-4"},
             {"ZOVWORK", dir / "WORK"},
             {"PATH", "/usr/bin:/bin"}};
    o.workDir = dir / "WORK";
    auto r = testsupport::RunProgram(c.exe, o);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // rfind from position 0 can match only at the very start, so any output ahead of the usage
    // fails here.
    EXPECT_EQ(r.out.rfind(c.first, 0), 0u) << r.out;
    // The opening words alone would pass the check above; the length demands more text after them.
    EXPECT_GT(r.out.size(), 200u) << r.out;
    EXPECT_EQ(r.err, "");
    // MCM is left out because it is not empty.
    for (const char* d : {"ZOV", "SEMA", "WORK", "TMP"})
      EXPECT_EQ(testsupport::ListDir(dir / d), std::vector<std::string>{}) << d;
    EXPECT_EQ(testsupport::ListDir(dir / "MCM"), std::vector<std::string>{"MCMAIL1.CFG"});
  }
}

}  // namespace
