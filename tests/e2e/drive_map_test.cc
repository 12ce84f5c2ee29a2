// A drive map no program can use stops every program before it touches a
// file, with the problem on standard error and exit code 1.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

// The programs that take a drive map: name and executable.
std::vector<std::pair<std::string, std::string>> Programs() {
  std::vector<std::pair<std::string, std::string>> programs = {{"zovix", ZOVIX_EXE},
                                                               {"zovindex", ZOVINDEX_EXE}};
#ifdef ZOVSTAT_EXE
  programs.push_back({"zovstat", ZOVSTAT_EXE});
#endif
  return programs;
}

TEST(DriveMapE2e, EveryProgramRefusesAMapItCannotUse) {
  testsupport::TempDir dir;
  for (const auto& [name, exe] : Programs()) {
    testsupport::RunOptions o;
    o.args = {"A2:5020/2"};
    o.env = {
        {"ZOVDRIVES", "C:=" + dir.path() + ",readonly,bogus;Q:/x"}, {"MCM", "C:\\"}, {"TASK", "1"}};
    o.workDir = dir.path();
    auto r = testsupport::RunProgram(exe, o);
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_EQ(r.err,
              name + ": ZOVDRIVES: unknown option 'bogus' in 'C:=" + dir.path() +
                  ",readonly,bogus'\n" + name +
                  ": ZOVDRIVES: cannot read the entry 'Q:/x' (LETTER:=/HOSTDIR[,option...])\n")
        << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(testsupport::ListDir(dir.path()), std::vector<std::string>{}) << name;
  }
}

// Two directories for one drive letter are refused as well: the programs
// would put files where the sysop does not look for them.
TEST(DriveMapE2e, ADriveLetterGivenTwiceIsRefused) {
  testsupport::TempDir dir;
  const std::string a = dir.MakeDir("a"), b = dir.MakeDir("b");
  for (const auto& [name, exe] : Programs()) {
    testsupport::RunOptions o;
    o.args = {"A2:5020/2"};
    o.env = {{"ZOVDRIVES", "C:=" + a + ";C:=" + b}, {"MCM", "C:\\"}, {"TASK", "1"}};
    o.workDir = a;
    auto r = testsupport::RunProgram(exe, o);
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_EQ(r.err, name + ": ZOVDRIVES: drive C: is given twice (" + a + " and " + b + ")\n")
        << name;
    EXPECT_EQ(testsupport::ListDir(a), std::vector<std::string>{}) << name;
    EXPECT_EQ(testsupport::ListDir(b), std::vector<std::string>{}) << name;
  }
}

}  // namespace
