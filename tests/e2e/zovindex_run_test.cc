// zovindex end to end: run control — help text, mailer variables, the
// temporary directory, task semaphores, SETUP.ZOV failures, the screen, and
// the index pair that a refused or interrupted build leaves in force.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/hexdiff.h"
#include "support/zovindex_install.h"

namespace {

// Runs the built zovindex program against a small DOS-style directory tree and judges each run by
// its traces: exit code, both output streams, logs, semaphore directory and index files. The
// fixture lays down one area holding one archive plus a task record pointing at it, so a
// successful default build has a known result. A test then plants whatever the run should stumble
// over, starts it through inst_ with switches and extra environment variables, and reads the tree
// back. Planting has to come before the run, because the helpers only write or read files and keep
// nothing in memory.
class RunE2e : public ::testing::Test {
 protected:
  // HD.ZIP, two bytes long, is the only file in the listed area. That is why tests that build
  // expect exactly the list {"HD.ZIP", 1}; another file put here would change their expected
  // bytes.
  void SetUp() override {
    inst_.MakeDir("c/AREA");
    testsupport::WriteFileText(inst_.C("AREA/HD.ZIP"), "hd");
    testsupport::WriteFileText(inst_.C("ZOV/INBOUND.LST"), "C:\\AREA\r\n");
    inst_.WriteSetup({inst_.DefaultSetup().InboundList("C:\\ZOV\\INBOUND.LST")});
  }
  std::string ErrLog() { return testsupport::ReadFileText(inst_.C("ZOV/ZOVIX.ERR")); }
  // The marker texts are not real index data. They exist to be compared byte for byte afterwards,
  // so a run that rewrites either file shows up at once. Call this before the run.
  void PreviousIndex() {
    testsupport::WriteFileText(inst_.C("ZOV/DIRS.ZOV"), "previous dirs");
    testsupport::WriteFileText(inst_.C("ZOV/FILES.ZOV"), "previous files");
  }
  // Both halves are checked, since DIRS.ZOV and FILES.ZOV belong together: one new file beside one
  // old one would be a broken index even though each file is whole.
  void ExpectPreviousIndex() {
    EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/DIRS.ZOV")), "previous dirs");
    EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/FILES.ZOV")), "previous files");
  }
  // Callers compare the result with a literal vector, so the order of names counts as well as
  // their presence.
  std::vector<std::string> Semaphores() { return testsupport::ListDir(inst_.C("SEMA")); }

  // googletest constructs a new fixture object for each test, so changes made through Env() or
  // WriteSetup() last for the later runs of the same test but do not reach the next test.
  testsupport::ZovindexInstall inst_{ZOVINDEX_EXE};
};

TEST_F(RunE2e, HelpTextAndNothingElse) {
  PreviousIndex();
  for (const char* sw : {"/H", "-?", "/help"}) {
    testsupport::RunResult r = inst_.Run({sw});
    EXPECT_EQ(r.exitCode, 0) << sw;
    // The block is searched as one string, which pins the order of the lines and the blanks
    // between columns while leaving room for other output around it.
    EXPECT_NE(r.out.find(" possible switches:\n"
                         " ZOVINDEX /H(ELP)        this help\n"
                         " ZOVINDEX /MONO          ZOVINDEX works in monochrome mode\n"
                         " ZOVINDEX /CDIMPORT      ZOVINDEX imports new CD-ROM-volume(s)\n"
                         "                         only once per CD-ROM-drive\n"
                         " ZOVINDEX /MORE          ZOVINDEX imports new CD-ROM-volume(s)\n"
                         "                         interactively for each CD-ROM-drive\n"
                         " ZOVINDEX /OFFLINE       works on offline requests after indexing\n"
                         " ZOVINDEX /OFFLINEONLY   works on offline requests w/o indexing\n"),
              std::string::npos)
        << r.out;
    // Runs that fail at the task record still print this closing line, so its absence shows that
    // help leaves before the ordinary end of a run.
    EXPECT_EQ(r.out.find("ready, have fun"), std::string::npos);
  }
  ExpectPreviousIndex();
  EXPECT_EQ(Semaphores(), std::vector<std::string>{});
}

TEST_F(RunE2e, MailerVariables) {
  PreviousIndex();
  // Erased from the install's environment for the rest of this test, which is why the second run
  // has to name MCM again in its own map next to FD.
  inst_.Env().erase("MCM");
  // The run cannot do its job: the message reaches standard error too (the
  // screen is no terminal) and the exit code is 1.
  testsupport::RunResult none = inst_.Run();
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.err, "Did you forget to set the mailers environment-variable ?\n");
  EXPECT_EQ(ErrLog(), "");  // nothing is logged
  testsupport::RunResult two = inst_.Run({}, {{"MCM", "C:\\MCM"}, {"FD", "C:\\FD"}});
  EXPECT_EQ(two.exitCode, 1);
  EXPECT_NE(two.out.find("ERROR, Environmet-vars for more than one mailer set, please strip one."),
            std::string::npos);
  EXPECT_EQ(two.err, "ERROR, Environmet-vars for more than one mailer set, please strip one.\n");
  ExpectPreviousIndex();
  EXPECT_EQ(Semaphores(), std::vector<std::string>{});
}

TEST_F(RunE2e, MissingFrontDoorSetupEndsTheRunThroughTheWayOut) {
  PreviousIndex();
  inst_.Env().erase("MCM");
  // The directory exists and only SETUP.FD in it does not, so the error must name the file and not
  // the directory.
  inst_.MakeDir("c/FD");
  testsupport::RunResult r = inst_.Run({}, {{"FD", "C:\\FD"}});
  // The failed step's error number is the exit code, and said.
  EXPECT_EQ(r.exitCode, 53);
  // rfind with position 0 can match only at the start, so this is a prefix test; what follows the
  // path in the message is left open.
  EXPECT_EQ(r.err.rfind("zovindex: error 53 (does not exist) on C:\\FD\\SETUP.FD", 0), 0u) << r.err;
  // The comparison is exact and has no dated heading, unlike the log of the TEMP failure below:
  // this run ends before the heading is written.
  EXPECT_EQ(ErrLog(), "? 10:00:00  C:\\FD\\SETUP.FD does not exist\r\n");
  ExpectPreviousIndex();
}

TEST_F(RunE2e, TemporaryDirectoryThatDoesNotExist) {
  PreviousIndex();
  testsupport::RunResult r = inst_.Run({}, {{"TMP", "C:\\NOSUCH"}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "zovindex: Problems with your TEMP-variable, check it please ! (C:\\NOSUCH is not a "
            "directory)\n");
  // The log gets the short message, while the path and the reason appear only on standard error.
  // The leading blank line and heading are part of the exact match.
  EXPECT_EQ(ErrLog(),
            "\r\n----------  Friday, 1st March 1996 ZOV_Index v1.18 working\r\n"
            "? 10:00:00  Problems with your TEMP-variable, check it please !\r\n");
  ExpectPreviousIndex();
  EXPECT_EQ(Semaphores(), std::vector<std::string>{});
}

TEST_F(RunE2e, StaleSemaphoreOfTheOwnTaskIsDeleted) {
  // The record from SetUp is for task 1. A run as task 3 needs a record of its own, or it would
  // end as not configured before building anything.
  inst_.WriteSetup({inst_.DefaultSetup(3).InboundList("C:\\ZOV\\INBOUND.LST")});
  testsupport::WriteFileText(inst_.C("MCM/MCMAIL3.cfg"), "SEMAPHORE C:\\SEMA\r\n");
  for (const char* s : {"ZOVINDEX.3", "ZOVIX.3", "ZOVSTAT.3", "ZOVSETUP.3"})
    testsupport::WriteFileText(inst_.C(std::string("SEMA/") + s), "");
  testsupport::RunResult r = inst_.Run({}, {{"TASK", "3"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Empty means two things here: the four planted files are gone, and so is the semaphore the run
  // set for itself.
  EXPECT_EQ(Semaphores(), std::vector<std::string>{});
  // The build went through to the end, so the stale ZOVINDEX.3 was taken as the task's own and not
  // as another builder at work, which would have ended the run with 255.
  EXPECT_TRUE(testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}}),
                                     testsupport::ReadFileBytes(inst_.C("ZOV/FILES.ZOV"))));
}

// A run that a failure ended says it on standard error: an own semaphore
// left read-only can neither be replaced nor deleted on the way out.
TEST_F(RunE2e, ARunEndedByAFailureSaysItOnStandardError) {
  PreviousIndex();
  testsupport::WriteFileText(inst_.C("MCM/MCMAIL3.cfg"), "SEMAPHORE C:\\SEMA\r\n");
  testsupport::WriteFileText(inst_.C("SEMA/ZOVINDEX.3"), "");
  ::chmod(inst_.C("SEMA/ZOVINDEX.3").c_str(), 0444);
  testsupport::RunResult r = inst_.Run({}, {{"TASK", "3"}});
  EXPECT_EQ(r.exitCode, 75);
  EXPECT_EQ(r.err, "zovindex: error 75 (file-access-error) on C:\\SEMA\\ZOVINDEX.3\n");
  // Searched for and not compared whole, so other log lines may stand around it.
  EXPECT_NE(ErrLog().find("? 10:00:00  file-access-error (C:\\SEMA\\ZOVINDEX.3)\r\n"),
            std::string::npos)
      << ErrLog();
  ExpectPreviousIndex();
  ::chmod(inst_.C("SEMA/ZOVINDEX.3").c_str(), 0644);
}

TEST_F(RunE2e, AnotherIndexBuilderEndsTheRunAtOnce) {
  PreviousIndex();
  testsupport::WriteFileText(inst_.C("SEMA/ZOVINDEX.3"), "");
  testsupport::WriteFileText(inst_.C("MCM/MCMAIL4.cfg"), "SEMAPHORE C:\\SEMA\r\n");
  // The number is read by value: "04" means task 4, whose configuration is MCMAIL4.cfg. No task
  // record exists for 4, yet the outcome is the semaphore message, so semaphores are checked
  // before SETUP.ZOV is consulted.
  testsupport::RunResult r = inst_.Run({}, {{"TASK", "04"}});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(ErrLog(), "? 10:00:00  ZOVINDEX is active on task # 3 !\r\n");
  EXPECT_NE(r.out.find(" Task 3 is just indexing, I'll skip."), std::string::npos);
  // The other task's semaphore must survive, because deleting it would let a further builder start
  // beside the active one; the run's own is gone.
  EXPECT_EQ(Semaphores(), std::vector<std::string>{"ZOVINDEX.3"});
  ExpectPreviousIndex();
}

TEST_F(RunE2e, AnotherProgramIsWaitedForOnceThenTheRunEnds) {
  PreviousIndex();
  testsupport::WriteFileText(inst_.C("SEMA/ZOVIX.2"), "");
  testsupport::WriteFileText(inst_.C("SEMA/ZOVSTAT.5"), "");
  // Starting at 23:59:55, a wait of 15 seconds ends at 00:00:10. A wait measured by plain
  // subtraction of times of day would go wrong at midnight; the second accepted log line allows
  // for one more second passing.
  testsupport::RunResult r = inst_.Run({}, {{"ZOVCLOCK", "1996-03-01 23:59:55"}});
  EXPECT_EQ(r.exitCode, 255);
  std::string log = ErrLog();
  // The wait of more than 15 seconds runs over midnight.
  EXPECT_TRUE(log == "? 00:00:10  ZOVIX, ZOVSTAT, ZOVSETUP is active on task # 2 !\r\n" ||
              log == "? 00:00:11  ZOVIX, ZOVSTAT, ZOVSETUP is active on task # 2 !\r\n")
      << log;
  EXPECT_NE(r.out.find(" ZOVIX, ZOVSETUP or ZOVSTAT is active on task 2. "), std::string::npos);
  // Two foreign semaphores are present, but the log names only task 2, the lower number. Neither
  // file is touched.
  EXPECT_EQ(Semaphores(), (std::vector<std::string>{"ZOVIX.2", "ZOVSTAT.5"}));
  ExpectPreviousIndex();
}

TEST_F(RunE2e, SemaphoresBeyondTask255AreNotLookedAt) {
  // 255 is the highest task number searched, so 256 is the first one past the limit. Were it seen,
  // the run would wait and end with 255 instead of 0.
  testsupport::WriteFileText(inst_.C("SEMA/ZOVIX.256"), "");
  testsupport::RunResult r = inst_.Run();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Semaphores(), std::vector<std::string>{"ZOVIX.256"});
}

TEST_F(RunE2e, SetupZovMissingEmptyOrWithoutTheTask) {
  PreviousIndex();
  // The run cannot do its job: the screen's notice reaches standard error too
  // and the error raised is the exit code.
  struct Case {
    const char* name;
    // Bytes written as SETUP.ZOV, unused when missing is set. The 900-byte case expects the same
    // "empty" outcome as zero bytes: an incomplete record counts as none.
    std::vector<uint8_t> setup;
    bool missing;
    // Exact content of ZOVIX.ERR after the run, including the line for the raised error number,
    // which follows the specific message where there is one.
    const char* log;
    int code;
    const char* err;
  } cases[] = {
      {"missing",
       {},
       true,
       "? 10:00:00  undefined error # 254\r\n",
       254,
       "C:\\ZOV\\SETUP.ZOV missing !\n"},
      {"empty",
       {},
       false,
       "? 10:00:00  C:\\ZOV\\SETUP.ZOV empty !\r\n? 10:00:00  undefined error # 255\r\n",
       255,
       "C:\\ZOV\\SETUP.ZOV empty !\n"},
      {"truncated", std::vector<uint8_t>(900, 1), false,
       "? 10:00:00  C:\\ZOV\\SETUP.ZOV empty !\r\n? 10:00:00  undefined error # 255\r\n", 255,
       "C:\\ZOV\\SETUP.ZOV empty !\n"},
      {"other task", testsupport::SetupZovBytes({inst_.DefaultSetup(2).Record()}), false,
       "? 10:00:00  Task 1 not configured !\r\n? 10:00:00  undefined error # 255\r\n", 255,
       "Task 1 not configured !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one install, so the log is removed to keep lines of the previous case out of
    // the exact comparison. On a file that is not there the call merely fails, and its result is
    // ignored.
    std::remove(inst_.C("ZOV/ZOVIX.ERR").c_str());
    if (c.missing) std::remove(inst_.C("ZOV/SETUP.ZOV").c_str());
    else testsupport::WriteFileBytes(inst_.C("ZOV/SETUP.ZOV"), c.setup);
    testsupport::RunResult r = inst_.Run();
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ErrLog(), c.log);
    EXPECT_NE(r.out.find("  ready, have fun"), std::string::npos);
    EXPECT_EQ(Semaphores(), std::vector<std::string>{});  // the way out deleted it
    // The marker files are planted once before the loop, so a change made by one case would also
    // fail the cases after it.
    ExpectPreviousIndex();
  }
}

TEST_F(RunE2e, TheSystemScreenIsDrawnIntoTheCellsAndNotOntoAPipe) {
  // A host path, since the test itself opens the same file afterwards.
  std::string dump = inst_.Host("screen.dump");
  testsupport::RunResult r = inst_.Run({"/MONO"}, {{"ZOVSCREENDUMP", dump}});
  // ASSERT stops the test here; without a complete dump, the substr calls below could start past
  // the end and throw.
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);  // no escape codes on a pipe
  std::string screen = testsupport::ReadFileText(dump);
  // The dump has one byte per cell, 80 cells and a line end per row, so rows lie 81 bytes apart. n
  // counts from 1: row(8) starts at 7 * 81 = 567.
  auto row = [&](int n) { return screen.substr(static_cast<size_t>(n - 1) * 81, 80); };
  EXPECT_EQ(row(2), std::string(80, '\xCD'));
  EXPECT_EQ(row(8).substr(30, 20), "  ZOV_Index v1.18   ");
  EXPECT_NE(row(4).find("CPU 80486  FPU 387  DOS 6.22"), std::string::npos);
  EXPECT_NE(row(1).find("ZOVINDEX"), std::string::npos);
  EXPECT_EQ(row(24).substr(0, 17), "  ready, have fun");
  EXPECT_EQ(row(23), std::string(80, '\xB2'));
}

TEST_F(RunE2e, ARefusedBuildLeavesThePreviousIndex) {
  PreviousIndex();
  std::string zone;
  // 32768 entries are one more than the 32767 allowed. They all name the same directory, so if
  // they were merged the limit would never be reached.
  for (int i = 0; i < 32768; ++i) zone += "C:\\AREA 2:\r\n";  // classes 2 stay apart
  testsupport::WriteFileText(inst_.C("ZOV/ZONE.LST"), zone);
  inst_.WriteSetup({inst_.DefaultSetup().ZoneDirList("C:\\ZOV\\ZONE.LST")});
  testsupport::RunResult r = inst_.Run();
  // Refusing the build does not count as a failed run: the exit code stays 0, and only standard
  // error and the log tell of it.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "zovindex: more than 32767 directories, C:\\ZOV\\DIRS.ZOV not rebuilt !\n");
  ExpectPreviousIndex();
  // Here the task record has been read, so the message goes to the task's own log and not to
  // ZOVIX.ERR.
  EXPECT_NE(inst_.Log().find("? 10:00:00  more than 32767 directories, C:\\ZOV\\DIRS.ZOV not "
                             "rebuilt !\r\n"),
            std::string::npos);
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/DIRS.$$$")));
  EXPECT_EQ(Semaphores(), std::vector<std::string>{});
}

TEST_F(RunE2e, AnIndexHalfPutInPlaceIsCompletedByTheNextRun) {
  // A run stopped after DIRS.ZOV was put in place, before FILES.ZOV.
  testsupport::WriteFileText(inst_.C("ZOV/DIRS.ZOV"), "new dirs");
  // FILES.$$$ without a DIRS.$$$ is the sign that the first half is already in place and the
  // second still has to follow.
  testsupport::WriteFileText(inst_.C("ZOV/FILES.$$$"), "new files");
  testsupport::WriteFileText(inst_.C("ZOV/FILES.ZOV"), "old files");
  // /OFFLINEONLY skips indexing, so a changed FILES.ZOV can come only from completing the
  // interrupted replacement, not from a new build.
  testsupport::RunResult r = inst_.Run({"/OFFLINEONLY"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/FILES.ZOV")), "new files");
  // Logged before the task record names the task's log.
  EXPECT_NE(ErrLog().find("- 10:00:00  C:\\ZOV\\FILES.ZOV of an interrupted run put in place"),
            std::string::npos);

  // A run stopped before: its new files are dropped, the pair stays.
  testsupport::WriteFileText(inst_.C("ZOV/DIRS.$$$"), "half dirs");
  testsupport::WriteFileText(inst_.C("ZOV/FILES.$$$"), "half files");
  // With both work files present nothing had been replaced yet, so neither can be relied on to be
  // whole. Both go, and the pair completed by the first run stays in force.
  r = inst_.Run({"/OFFLINEONLY"});
  EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/DIRS.ZOV")), "new dirs");
  EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/FILES.ZOV")), "new files");
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/DIRS.$$$")));
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/FILES.$$$")));
}

TEST_F(RunE2e, AHalfPutInPlaceIndexIsCompletedEvenByARunThatEndsEarly) {
  testsupport::WriteFileText(inst_.C("ZOV/DIRS.ZOV"), "new dirs");
  testsupport::WriteFileText(inst_.C("ZOV/FILES.$$$"), "new files");
  testsupport::WriteFileText(inst_.C("ZOV/FILES.ZOV"), "old files");
  std::remove(inst_.C("ZOV/SETUP.ZOV").c_str());  // the run ends at the task record
  testsupport::RunResult r = inst_.Run();
  // The run fails at SETUP.ZOV, yet the pair is whole below, so completing it must happen before
  // the task record is read.
  EXPECT_EQ(r.exitCode, 254);  // the missing SETUP.ZOV
  EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/FILES.ZOV")), "new files");
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/FILES.$$$")));
  EXPECT_EQ(Semaphores(), std::vector<std::string>{});
}

TEST_F(RunE2e, LeftoverRunFilesDoNotEnterTheIndex) {
  std::string junk = "JUNK.ZIP    \x01\x00\r\n";
  testsupport::WriteFileText(inst_.C("TMP/$$files.002"), std::string(junk.data(), 16));
  testsupport::WriteFileText(inst_.C("TMP/$$FILES$.001"), std::string(junk.data(), 16));
  testsupport::RunResult r = inst_.Run();
  EXPECT_EQ(r.exitCode, 0);
  // Only the listed area feeds the index; a name found in TMP has no place in it.
  EXPECT_TRUE(testsupport::SameBytes(testsupport::FileListBytes({{"HD.ZIP", 1}}),
                                     testsupport::ReadFileBytes(inst_.C("ZOV/FILES.ZOV"))));
  // Covers the planted leftovers and the work files of this run alike.
  EXPECT_EQ(testsupport::ListDir(inst_.C("TMP")), std::vector<std::string>{});
}

// A run killed before its end leaves its work files in TMP; the next run
// removes them before it starts, even one that ends before the index build.
TEST_F(RunE2e, WorkFilesOfAKilledRunAreRemovedBeforeTheNextStarts) {
  const std::vector<std::string> leftovers = {"$$$$DIRS.ZOV", "$$$$TEMP.ZOV", "$$$FILES.ZOV",
                                              "$$FILES$.001", "$$files.001",  "$$files.069"};
  for (const std::string& name : leftovers)
    testsupport::WriteFileText(inst_.C("TMP/" + name), "left");
  // Guards against clearing the whole directory: removal must go by the names of the program's own
  // work files, as TMP may be shared with others.
  testsupport::WriteFileText(inst_.C("TMP/OTHER.TMP"), "not ours");
  testsupport::RunResult r = inst_.Run({"/OFFLINEONLY"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(testsupport::ListDir(inst_.C("TMP")), std::vector<std::string>{"OTHER.TMP"});
}

// Killed between putting DIRS.ZOV and FILES.ZOV in place: the new DIRS.ZOV
// is in place and its FILES.ZOV waits, whole, under its work name; the next
// run (or zovix) completes the pair from there.
TEST_F(RunE2e, AKillBetweenTheRenamesLeavesTheSecondHalfWaitingWhole) {
  PreviousIndex();
  testsupport::RunResult r = inst_.Run({}, {{"ZOVFAIL", "kill-after-replace=1"}});
  // Death by a signal is reported as 128 plus its number, as shells do; SIGKILL is 9, giving 137.
  // No handler or way out can run after it.
  EXPECT_EQ(r.exitCode, 128 + 9);
  std::vector<uint8_t> files = testsupport::FileListBytes({{"HD.ZIP", 1}});
  // Being different from the marker is enough to show that the first replacement took place before
  // the kill.
  EXPECT_NE(testsupport::ReadFileText(inst_.C("ZOV/DIRS.ZOV")), "previous dirs");
  EXPECT_EQ(testsupport::ReadFileText(inst_.C("ZOV/FILES.ZOV")), "previous files");
  EXPECT_TRUE(testsupport::SameBytes(files, testsupport::ReadFileBytes(inst_.C("ZOV/FILES.$$$"))));
  EXPECT_FALSE(testsupport::FileExists(inst_.C("ZOV/DIRS.$$$")));
  // ZOVFAIL was passed for the first run only, so this one is not killed. It does no indexing, so
  // the bytes compared below are those the killed run had left in FILES.$$$.
  r = inst_.Run({"/OFFLINEONLY"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(testsupport::SameBytes(files, testsupport::ReadFileBytes(inst_.C("ZOV/FILES.ZOV"))));
}

}  // namespace
