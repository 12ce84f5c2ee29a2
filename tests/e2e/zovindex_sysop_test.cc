// zovindex as a sysop meets it on Linux: from cron it prints nothing and logs
// its summary; files it cannot serve for their names and listed directories
// that are missing are named in the log; --help leaves no file; a drive map,
// a home or a temporary directory it cannot use ends the run with a message
// on standard error and a non-zero exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/files.h"
#include "support/full_disk.h"
#include "support/zovindex_install.h"

namespace {

class SysopE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.MakeDir("c/AREA");
    testsupport::WriteFileText(inst_.C("AREA/HD.ZIP"), "hd");
    testsupport::WriteFileText(inst_.C("AREA/README.TXT"), "read me");
    testsupport::WriteFileText(inst_.C("AREA/unzip60.tar.gz"), "long name");
    testsupport::WriteFileText(inst_.C("AREA/Release Notes.txt"), "blank in the name");
    testsupport::WriteFileText(inst_.C("AREA/.hidden"), "host-hidden");
    inst_.MakeDir("c/AREA/subdirectory.d");
    testsupport::WriteFileText(inst_.C("ZOV/INBOUND.LST"), "C:\\AREA\r\nC:\\GONE\r\n");
    inst_.WriteSetup({inst_.DefaultSetup().InboundList("C:\\ZOV\\INBOUND.LST")});
  }
  testsupport::ZovindexInstall inst_{ZOVINDEX_EXE};
};

TEST_F(SysopE2e, FromCronNothingIsPrintedAndTheLogTellsTheRun) {
  testsupport::RunResult r = inst_.Run({}, {{"ZOVSCREEN", "auto"}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  std::vector<std::string> log = inst_.RunLogLines();
  auto has = [&](const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  };
  EXPECT_TRUE(
      has("? 10:00:00  C:\\GONE (listed in C:\\ZOV\\INBOUND.LST) does not exist, left out"));
  // The long name and the one with a blank; not the host-hidden file, not
  // the sub-directory.
  EXPECT_TRUE(has("? 10:00:00  C:\\AREA\\: 2 files left out for their names (not DOS 8.3 names)"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(),
            "- 10:00:00  index in force: 2 files in 1 directories, 0 CD-ROM volumes registered");
}

TEST_F(SysopE2e, HelpLeavesNoFileBehind) {
  testsupport::RunResult r = inst_.Run({"--help"}, {{"ZOVSCREEN", "auto"}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find(" ZOVINDEX /H(ELP)        this help\n"), std::string::npos) << r.out;
  EXPECT_EQ(testsupport::ListDir(inst_.C("ZOV")),
            (std::vector<std::string>{"INBOUND.LST", "SETUP.ZOV"}));
  EXPECT_EQ(testsupport::ListDir(inst_.C("TMP")), std::vector<std::string>{});
}

TEST_F(SysopE2e, WhatTheRunCannotUseIsNamedOnStandardError) {
  testsupport::FullDisk disk(inst_.C("TMP"));
  disk.Fill();
  std::map<std::string, std::string> full;
  if (!disk.Hook().empty()) full["ZOVFAIL"] = disk.Hook();
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    int code;
    std::string err;
    std::string errLog;  // C:\ZOV\ZOVIX.ERR afterwards
  } cases[] = {
      {"drive map",
       {{"ZOVDRIVES", "C:=" + inst_.C("") + ";D:=/no/such/dir"}},
       1,
       "zovindex: ZOVDRIVES: the directory /no/such/dir of drive D: does not exist\n",
       ""},
      {"full temporary directory", full, 61,
       "zovindex: the directory C:\\TMP (" + inst_.C("TMP") + ") is on a full file system\n",
       "\r\n----------  Friday, 1st March 1996 ZOV_Index v1.18 working\r\n"
       "? 10:00:00  the directory C:\\TMP (" +
           inst_.C("TMP") + ") is on a full file system\r\n"},
      {"read-only home",
       {{"ZOVDRIVES", "C:=" + inst_.C("") + ";H:=" + inst_.C("ZOV") + ",readonly"},
        {"ZOVIX", "H:\\"}},
       75,
       "zovindex: the directory H:\\ (" + inst_.C("ZOV") + ") is on a read-only drive\n",
       ""},
  };
  for (const auto& c : cases) {
    std::remove(inst_.C("ZOV/ZOVIX.ERR").c_str());
    testsupport::RunResult r = inst_.Run({}, c.env);
    EXPECT_EQ(r.exitCode, c.code) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/ZOVIX.ERR")), c.errLog) << c.what;
    EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/FILES.ZOV"))) << c.what;
    EXPECT_EQ(testsupport::ListDir(inst_.C("SEMA")), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
