// zovindex end to end: how a run that did not do its whole job ends.  A
// step that failed gives the run its error number as the exit code (the run
// going on after it or ending there), and a run from cron learns on standard
// error what the log alone would tell: the failure, an index left without a
// file because nothing listed is there, a word that is no switch.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/files.h"
#include "support/full_disk.h"
#include "support/hexdiff.h"
#include "support/zovindex_install.h"

namespace {

const std::string kWho = "John Smith          2:5020/2                 ";

class EndingsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.MakeDir("c/AREA");
    testsupport::WriteFileText(inst_.C("AREA/HD.ZIP"), "hd");
    testsupport::WriteFileText(inst_.C("ZOV/INBOUND.LST"), "C:\\AREA\r\n");
    inst_.WriteSetup({TaskSetup()});
  }
  testsupport::SetupZovBuilder TaskSetup() const {
    return inst_.DefaultSetup().InboundList("C:\\ZOV\\INBOUND.LST");
  }
  bool Logged(const std::string& line) const {
    std::vector<std::string> log = inst_.RunLogLines();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  std::vector<uint8_t> Bytes(const std::string& rel) const {
    return testsupport::ReadFileBytes(inst_.C(rel));
  }

  testsupport::ZovindexInstall inst_{ZOVINDEX_EXE};
};

// The netmail and hold directories on a full disk: the "not found" notice
// and the sysop's summary of the offline service cannot be written.  The run
// goes on, builds the index, and ends with the number of the first failure.
TEST_F(EndingsE2e, AStepThatFailedOnAFullDiskGivesTheRunItsNumber) {
  testsupport::WriteFileText(inst_.Host("disc/PUB/Q1.ZIP"), "q");
  inst_.AddCdDrive('E', "disc");
  inst_.MakeDir("c/OUT/NETMAIL");
  inst_.MakeDir("c/OUT/HOLD");
  testsupport::WriteFileText(inst_.C("MCM/MCMAIL1.cfg"),
                             "SEMAPHORE C:\\SEMA\r\nNETMAIL C:\\OUT\\NETMAIL\r\n"
                             "AKA 2:246/1@fidonet\r\n");
  inst_.WriteSetup(
      {TaskSetup().OfflineMode(1).HoldDir("C:\\OUT\\HOLD").AgeLimitDays(30).CdDrive(0, "E:")});
  ASSERT_EQ(inst_.Run({"/CDIMPORT"}).exitCode, 0);
  const std::string queued = "NOSUCH.ZIP  " + kWho + "03-01-1996\r\n";
  testsupport::WriteFileText(inst_.C("ZOV/OFFL_URQ.1"), queued);

  {
    testsupport::FullDisk disk(inst_.C("OUT/NETMAIL"));
    disk.Fill();
    std::map<std::string, std::string> env;
    if (!disk.Hook().empty()) env["ZOVFAIL"] = disk.Hook();
    testsupport::RunResult r = inst_.Run({"/OFFLINE"}, env);
    EXPECT_EQ(r.exitCode, 61);
    EXPECT_EQ(r.err.rfind("zovindex: error 61 (disk full) on C:\\OUT\\NETMAIL\\", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/OFFL_URQ.1")), queued);
    // The index is built all the same.
    EXPECT_TRUE(testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}, {"Q1.ZIP", 2}}),
                                       Bytes("ZOV/FILES.ZOV")));
    EXPECT_EQ(testsupport::ListDir(inst_.C("SEMA")), std::vector<std::string>{});
  }
  // The same run with room again ends with 0.
  EXPECT_EQ(inst_.Run({"/OFFLINE"}).exitCode, 0);
}

// A run that a failure ends before its index ends with that failure's
// number and says it on standard error; the way out is taken.
TEST_F(EndingsE2e, ARunEndedBeforeItsIndexSaysWhyAndEndsWithTheErrorNumber) {
  inst_.MakeDir("c/LOG");
  testsupport::FullDisk disk(inst_.C("LOG"));
  disk.Fill();
  std::map<std::string, std::string> fullLog;
  if (!disk.Hook().empty()) fullLog["ZOVFAIL"] = disk.Hook();
  const std::string readOnlySema = "C:=" + inst_.C("") + ";S:=" + inst_.C("SEMA") + ",readonly";
  struct Case {
    const char* what;
    const char* logFile;
    const char* semaphores;
    std::map<std::string, std::string> env;
    int code;
    std::string err;
  } cases[] = {
      {"task log in a missing directory",
       "C:\\NOSUCH\\ZOVINDEX.LOG",
       "C:\\SEMA",
       {},
       76,
       "zovindex: error 76 (path not found) on C:\\NOSUCH\\ZOVINDEX.LOG"},
      {"task log on a full disk", "C:\\LOG\\ZOVINDEX.LOG", "C:\\SEMA", fullLog, 61,
       "zovindex: error 61 (disk full) on C:\\LOG\\ZOVINDEX.LOG"},
      {"read-only semaphore directory",
       "C:\\ZOV\\ZOVINDEX.LOG",
       "S:\\",
       {{"ZOVDRIVES", readOnlySema}},
       75,
       "zovindex: error 75 (file-access-error) on S:\\ZOVINDEX.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(inst_.C("ZOV/ZOVIX.ERR").c_str());
    testsupport::WriteFileText(inst_.C("MCM/MCMAIL1.cfg"),
                               std::string("SEMAPHORE ") + c.semaphores + "\r\n");
    inst_.WriteSetup({TaskSetup().LogFile(c.logFile)});
    testsupport::RunResult r = inst_.Run({}, c.env);
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.out.find("  ready, have fun"), std::string::npos);
    EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/FILES.ZOV")));
    EXPECT_EQ(testsupport::ListDir(inst_.C("SEMA")), std::vector<std::string>{});
  }
}

// Every directory the lists name is missing (or the list itself is): the
// run builds an index without a file and says so on standard error.
TEST_F(EndingsE2e, AnIndexWithoutAFileBecauseNothingListedExistsIsSaid) {
  const std::string said =
      "zovindex: C:\\ZOV\\FILES.ZOV holds no file: none of the listed directories exists "
      "(C:\\ZOV\\ZOVINDEX.LOG names them)\n";
  struct Case {
    const char* what;
    const char* inboundLines;  // nullptr: no list file
    std::string err;
  } cases[] = {
      {"every listed directory missing", "C:\\GONE\r\nC:\\AWAY\r\n", said},
      {"the list file missing", nullptr, said},
      {"an empty directory beside a missing one", "C:\\EMPTY\r\nC:\\GONE\r\n", ""},
      {"nothing listed", "", ""},
  };
  inst_.MakeDir("c/EMPTY");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(inst_.C("ZOV/INBOUND.LST").c_str());
    if (c.inboundLines) testsupport::WriteFileText(inst_.C("ZOV/INBOUND.LST"), c.inboundLines);
    testsupport::RunResult r = inst_.Run({}, {{"ZOVSCREEN", "auto"}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(testsupport::SameBytes(testsupport::FileListBytes({}), Bytes("ZOV/FILES.ZOV")));
  }
}

// A word that is no switch is named on standard error; the run does what the
// other words ask, here a plain build.
TEST_F(EndingsE2e, AnUnknownSwitchIsNamedAndTheRunGoesOn) {
  testsupport::RunResult r = inst_.Run({"/OFLINE", "-mono", "-Cdimprt"});
  EXPECT_EQ(r.exitCode, 0);
  const std::string known =
      " ignored (known: /MONO /CDIMPORT /MORE /OFFLINE /OFFLINEONLY "
      "/BASEDIR=DIR /DELREQ /H /?)\n";
  EXPECT_EQ(r.err, "zovindex: unknown switch /OFLINE" + known +
                       "zovindex: unknown switch -Cdimprt" + known);
  EXPECT_TRUE(
      testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}}), Bytes("ZOV/FILES.ZOV")));
  EXPECT_FALSE(Logged("- 10:00:00  servicing offline-requests"));
}

}  // namespace
