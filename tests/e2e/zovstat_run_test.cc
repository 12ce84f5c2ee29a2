// The frame of a zovstat run: the switch words alone and combined, the usage
// text, the other programs' semaphores, SETUP.ZOV missing, empty or without
// the task, the log and the exit codes.
#include <sys/stat.h>

#include <cstdio>

#include "zovstat_e2e.h"

namespace zovstate2e {
namespace {

class ZovstatRun : public ZovstatTest {
 protected:
  void SetUp() override {
    // The last call lies on 20 May and most runs below take place on 21 May, so YD would clear
    // these 10 kB of the day. A kbToday still at 10 therefore shows that a run stopped before
    // that.
    WriteNodes({Node("Some Sysop", "2:1/1", 10, 20, 30, "05-20-1995")});
    // YF deletes this log of served files when it is done, so its presence tells whether YF ran.
    z.Write("C:\\ZOV\\zovix.rq", "2:1/1 C:\\FILES\\PUB\\A.ZIP\r\n");
  }
  // Which bulletins exist, as "d m a f" letters.
  std::string Bulletins() const {
    // A letter needs both the .asc and the .ans file. The letters follow the order of this list,
    // not of the command line, so "tu monthly" gives "ma". The l of last month is looked for as
    // well and would show up if written by mistake.
    std::string out;
    for (const char* k : {"d", "m", "l", "a", "f"})
      if (Exists(std::string("C:\\ZOV\\zovtop_") + k + ".asc") &&
          Exists(std::string("C:\\ZOV\\zovtop_") + k + ".ans"))
        out += k;
    return out;
  }
  std::string Log() const { return Read("C:\\ZOV\\ZOVIX.LOG"); }
};

struct WordsCase {
  std::vector<std::string> args;
  const char* bulletins;
};

class ZovstatWords : public ZovstatRun, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(ZovstatWords, EachWordRunsItsSection) {
  auto r = Stat(GetParam().args, "1995-05-21 00:05:00");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Bulletins(), GetParam().bulletins);
  EXPECT_NE(Log().find("\r\n----------  Sunday, 21st May 1995, ZOVStat v1.18 on Task 1\r\n+ "
                       "00:05:00  doing stats\r\n"),
            std::string::npos);
  EXPECT_FALSE(Exists("C:\\FD\\SEMA\\ZOVSTAT.1")) << "the own semaphore goes at the end";
}

// Words count in either case and also when run together, as in YDYF. SM adds no letter because it
// writes no bulletin, and neither does DL beside YF.
INSTANTIATE_TEST_SUITE_P(Words, ZovstatWords,
                         ::testing::Values(WordsCase{{"YD"}, "d"}, WordsCase{{"MONTHLY"}, "m"},
                                           WordsCase{{"TU"}, "a"}, WordsCase{{"YF"}, "f"},
                                           WordsCase{{"SM"}, ""}, WordsCase{{"yd"}, "d"},
                                           WordsCase{{"YDYF"}, "df"},
                                           WordsCase{{"tu", "monthly"}, "ma"},
                                           WordsCase{{"YD", "MONTHLY", "TU", "YF", "DL"}, "dmaf"}),
                         [](const ::testing::TestParamInfo<WordsCase>& info) {
                           // gtest refuses duplicate names, and the index keeps the cases apart
                           // whatever their words are.
                           std::string name = "n" + std::to_string(info.index);
                           for (const auto& a : info.param.args) name += "_" + a;
                           return name;
                         });

// A command line that asks for nothing, or names a word the program does
// not know, is said on standard error with the known words; without any
// known word the run ends at once with 64 and touches no file.
struct WordTextCase {
  std::vector<std::string> args;
  // 64 goes with a command line without any known word. One known word beside an unknown one is
  // enough for 0, and its section still runs.
  int exitCode;
  const char* said;  // on standard error
  const char* bulletins;
};

class ZovstatWordTexts : public ZovstatRun, public ::testing::WithParamInterface<WordTextCase> {};

TEST_P(ZovstatWordTexts, SaidOnStandardError) {
  const WordTextCase& c = GetParam();
  auto r = Stat(c.args, "1995-05-21 00:05:00");
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  // The word is reported in capitals however it was typed: "yesterday" is answered as YESTERDAY.
  EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("YD, MONTHLY, TU, YF, DL, KILL<days>, SM"), std::string::npos) << r.err;
  EXPECT_EQ(Bulletins(), c.bulletins);
  // A refused run must leave no trace: no zovix.err, nothing in the log and the 10 kB of the day
  // still in the record.
  if (c.exitCode != 0) {
    EXPECT_FALSE(Exists("C:\\WORK\\zovix.err"));
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Nodes()[0].kbToday, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Words, ZovstatWordTexts,
    ::testing::Values(
        WordTextCase{{}, 64, "zovstat: no word on the command line says what to do", ""},
        WordTextCase{{"YESTERDAY"}, 64, "zovstat: unknown word YESTERDAY left alone", ""},
        WordTextCase{{"yesterday", "yd"}, 0, "zovstat: unknown word YESTERDAY left alone", "d"}),
    [](const ::testing::TestParamInfo<WordTextCase>& info) {
      // For the case without arguments the loop below adds nothing and the name is just n0.
      std::string name = "n" + std::to_string(info.index);
      for (const auto& a : info.param.args) name += "_" + a;
      return name;
    });

TEST_F(ZovstatRun, WordsThatRunOnlyBesideAnotherAreSaid) {
  // Both words are known, so the run is not refused with 64; it skips them, says so and ends with
  // 0.
  auto r = Stat({"DL", "KILL30"}, "1995-05-21 00:05:00");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err,
            "zovstat: DL runs only together with YF: no download counter changed\n"
            "zovstat: KILL runs only together with TU: nobody marked as removed\n");
  // The separate arguments 3 and 0 are taken as the number of KILL, so neither is reported as an
  // unknown word.
  r = Stat({"TU", "KILL", "3", "0"}, "1995-05-21 00:05:00");
  EXPECT_EQ(r.err, "") << "the number of KILL may stand apart";
}

TEST_F(ZovstatRun, NoMailerVariableIsSaid) {
  // An empty FD counts as not set. That SM cannot send its mail then is only said, not treated as
  // a failure, and YD still writes its bulletin.
  auto r = Stat({"YD", "SM"}, "1995-05-21 00:05:00", {{"FD", ""}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("zovstat: none of FD, IM, MCM is set: no mailer's configuration is read, "
                       "the semaphores are looked for in the current directory and no "
                       "statistics mail can be sent\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Bulletins(), "d");
}

// SETUP.ZOV that gives the run no task record: what is wrong, in words, on
// standard error, with the exit codes of the refusals.
TEST_F(ZovstatRun, SetupProblemsAreSaidInWords) {
  // The full configuration is written first, so that afterwards only SETUP.ZOV and the task number
  // change from run to run.
  z.WriteConfig();
  std::string setup = Host("C:\\ZOV\\SETUP.ZOV");
  auto run = [&](const std::string& task) {
    auto env = z.Env(1, "1995-05-21 00:05:00");
    env["TEMP"] = "C:\\WORK\\TMP";
    env["TASK"] = task;
    return z.Run(ZOVSTAT_EXE, {"YD"}, env);
  };
  // Three states follow in turn, each with its own code: 254 for a missing file, 64 for an empty
  // one, 255 for one without the wanted task.
  std::remove(setup.c_str());
  auto r = run("1");
  EXPECT_EQ(r.exitCode, 254);
  EXPECT_EQ(r.err, "zovstat: C:\\ZOV\\Setup.zov is missing: there is no task record to run by\n");

  testsupport::WriteFileText(setup, "");
  r = run("1");
  EXPECT_EQ(r.exitCode, 64);
  EXPECT_NE(r.err.find("zovstat: C:\\ZOV\\Setup.zov is empty: it holds no record for task 1, "
                       "so no log file is named\n"),
            std::string::npos)
      << r.err;
  // The sentence about the empty file replaces the general error line; both together would report
  // one problem twice.
  EXPECT_EQ(r.err.find("zovstat: error"), std::string::npos) << r.err;

  // The only record in the file is for task 2, while the run asks for task 7.
  testsupport::WriteSetupZov(
      setup, std::vector<testsupport::SetupZovBuilder>{testsupport::SetupZovBuilder(2)});
  r = run("7");
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err, "zovstat: there is no record for task 7 in C:\\ZOV\\Setup.zov\n");
  EXPECT_NE(r.out.find("No record for task 7 found !"), std::string::npos);
}

// A working directory where zovix.err cannot be written: the error line and
// the standard error line name it.
TEST_F(ZovstatRun, AWorkingDirectoryThatCannotBeWrittenIsNamed) {
  // W: names the same directory as C:\WORK but is mapped read-only, so creating zovix.err fails
  // while the rest of C: stays writable.
  auto r = Stat({"YD"}, "1995-05-21 00:05:00",
                {{"ZOVDRIVES", "C:=" + z.Root() + ";W:=" + Host("C:\\WORK") + ",readonly"}});
  EXPECT_EQ(r.exitCode, 75);
  // The first line has the form of a log entry. With no file to take it, it comes out on standard
  // error, ahead of the program's closing error line.
  EXPECT_EQ(r.err,
            "? 00:05:00  file-access-error (W:\\zovix.err)\n"
            "zovstat: error 75 (file-access-error) on W:\\zovix.err\n");
  EXPECT_FALSE(Exists("C:\\FD\\SEMA\\ZOVSTAT.1"));
  EXPECT_EQ(Nodes()[0].kbToday, 10);
}

TEST_F(ZovstatRun, WithoutYfTheLogOfServedFilesStays) {
  // YD and TU leave the log alone, so the YF run a minute later still finds it and is the one that
  // deletes it.
  ASSERT_EQ(Stat({"YD", "TU"}, "1995-05-21 00:05:00").exitCode, 0);
  EXPECT_TRUE(Exists("C:\\ZOV\\zovix.rq"));
  ASSERT_EQ(Stat({"YF"}, "1995-05-21 00:06:00").exitCode, 0);
  EXPECT_FALSE(Exists("C:\\ZOV\\zovix.rq"));
}

TEST_F(ZovstatRun, UsageTextBeforeAnythingElse) {
  // The help word stands behind YD and still wins: the usage text appears, the code is 0 and YD
  // writes nothing.
  for (const char* word : {"?", "-h", "/H"}) {
    auto r = Stat({"YD", word}, "1995-05-21 00:05:00");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(" call me like this:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ZOVStat v1.18\n"), std::string::npos);
    EXPECT_NE(r.out.find(" No more features actually\n"), std::string::npos);
  }
  EXPECT_FALSE(Exists("C:\\WORK\\zovix.err"));
  EXPECT_FALSE(Exists("C:\\ZOV\\zovtop_d.asc"));
}

TEST_F(ZovstatRun, AnotherProgramOnAnyTaskStopsTheRunBeforeItTouchesAFile) {
  // The extension is a task number, here from 0 to 255. ZOVSTAT itself also blocks when its task
  // differs from this run's task 1.
  for (const char* other : {"ZOVIX.3", "ZOVINDEX.0", "ZOVSETUP.255", "ZOVSTAT.2"}) {
    SCOPED_TRACE(other);
    z.Write(std::string("C:\\FD\\SEMA\\") + other, "");
    // YF writes a count file of this name in the temporary directory. Finding the old text
    // afterwards shows that the semaphores are checked before that work begins.
    z.Write("C:\\WORK\\TMP\\reqftmp1.zov", "another run's count file");
    auto r = Stat({"YD", "YF"}, "1995-05-21 00:05:00");
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(Read("C:\\WORK\\TMP\\reqftmp1.zov"), "another run's count file");
    EXPECT_TRUE(Exists("C:\\ZOV\\zovix.rq"));
    EXPECT_FALSE(Exists("C:\\ZOV\\zovtop_d.asc"));
    EXPECT_FALSE(Exists("C:\\FD\\SEMA\\ZOVSTAT.1"));
    EXPECT_EQ(Nodes()[0].kbToday, 10);
    // Each name has to go before the next round, or the following runs would be stopped by this
    // one instead of their own.
    std::remove(Host(std::string("C:\\FD\\SEMA\\") + other).c_str());
  }
  // Not a task number: no program of the system.
  z.Write("C:\\FD\\SEMA\\ZOVIX.LOG", "");
  EXPECT_EQ(Stat({"YD"}, "1995-05-21 00:05:00").exitCode, 0);
}

TEST_F(ZovstatRun, OwnLeftOverSemaphoreIsTakenOver) {
  // Unlike ZOVSTAT.2 above, this semaphore carries the run's own task number, so it does not stop
  // the run, which also deletes it at the end.
  z.Write("C:\\FD\\SEMA\\ZOVSTAT.1", "");
  EXPECT_EQ(Stat({"YD"}, "1995-05-21 00:05:00").exitCode, 0);
  EXPECT_FALSE(Exists("C:\\FD\\SEMA\\ZOVSTAT.1"));
}

TEST_F(ZovstatRun, SetupMissingEmptyOrWithoutTheTask) {
  z.WriteConfig();
  std::string setup = Host("C:\\ZOV\\SETUP.ZOV");
  auto run = [&] {
    auto env = z.Env(1, "1995-05-21 00:05:00");
    env["TEMP"] = "C:\\WORK\\TMP";
    return z.Run(ZOVSTAT_EXE, {"YD"}, env);
  };

  std::remove(setup.c_str());
  auto r = run();
  EXPECT_EQ(r.exitCode, 254);
  // Code 254 has no text of its own, so the closing line calls it an undefined error; the same
  // holds for 255 further down.
  EXPECT_EQ(Read("C:\\WORK\\zovix.err"),
            "? 00:05:00  SETUP.ZOV missing !\r\n? 00:05:00  undefined error # 254\r\n");
  EXPECT_FALSE(Exists("C:\\FD\\SEMA\\ZOVSTAT.1"));

  testsupport::WriteFileText(setup, "");
  r = run();
  EXPECT_EQ(r.exitCode, 64);
  EXPECT_NE(Read("C:\\WORK\\zovix.err").find("? 00:05:00  SETUP.ZOV empty !\r\n"),
            std::string::npos);
  // With SETUP.ZOV empty the log's name is empty too, which is why nothing stands between the
  // brackets.
  EXPECT_NE(r.err.find("? 00:05:00  bad filename  ()"), std::string::npos) << r.err;

  // Records exist, but for tasks 2 and 3 while the run is for task 1; another task's record must
  // not be used in its place.
  testsupport::WriteSetupZov(
      setup, std::vector<testsupport::SetupZovBuilder>{testsupport::SetupZovBuilder(2),
                                                       testsupport::SetupZovBuilder(3)});
  r = run();
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.out.find("No record for task 1 found !"), std::string::npos);
  EXPECT_NE(
      Read("C:\\WORK\\zovix.err")
          .find(
              "? 00:05:00  No record for task 1 found !\r\n? 00:05:00  undefined error # 255\r\n"),
      std::string::npos);
  EXPECT_FALSE(Exists("C:\\FD\\SEMA\\ZOVSTAT.1"));
  EXPECT_EQ(Nodes()[0].kbToday, 10);
}

TEST_F(ZovstatRun, MissingMailerSetupEndsWithItsError) {
  auto r = Stat({"YD"}, "1995-05-21 00:05:00", {{"FD", "C:\\NOFD"}});
  EXPECT_EQ(r.exitCode, 76);
  EXPECT_NE(Read("C:\\WORK\\zovix.err").find("? 00:05:00  path not found (C:\\NOFD\\setup.fd)"),
            std::string::npos)
      << Read("C:\\WORK\\zovix.err");
}

TEST_F(ZovstatRun, ALogOfServedFilesThatCannotBeDeletedIsReported) {
  ::chmod(Host("C:\\ZOV\\zovix.rq").c_str(), 0444);
  // A POSIX unlink goes by the mode of the directory, not of the file, so the expected 75 means
  // that zovstat itself respects the read-only state of the log.
  auto r = Stat({"YF"}, "1995-05-21 00:05:00");
  EXPECT_EQ(r.exitCode, 75);
  // This failure is written to ZOVIX.LOG, whereas the missing setup.fd in the test before is
  // reported in zovix.err.
  EXPECT_NE(Log().find("? 00:05:00  file-access-error (C:\\ZOV\\zovix.rq)\r\n"), std::string::npos)
      << Log();
  EXPECT_FALSE(Exists("C:\\FD\\SEMA\\ZOVSTAT.1"));
}

// A run that a failure ended says it on standard error, with the file the
// failing operation was given; a run that ends well says nothing there.
TEST_F(ZovstatRun, ARunEndedByAFailureSaysItOnStandardError) {
  auto missing = Stat({"YD"}, "1995-05-21 00:05:00", {{"FD", "C:\\NOFD"}});
  EXPECT_EQ(missing.exitCode, 76);
  EXPECT_EQ(missing.err, "zovstat: error 76 (path not found) on C:\\NOFD\\setup.fd\n");
  ::chmod(Host("C:\\ZOV\\zovix.rq").c_str(), 0444);
  auto kept = Stat({"YF"}, "1995-05-21 00:05:00");
  EXPECT_EQ(kept.exitCode, 75);
  EXPECT_EQ(kept.err, "zovstat: error 75 (file-access-error) on C:\\ZOV\\zovix.rq\n");
  ::chmod(Host("C:\\ZOV\\zovix.rq").c_str(), 0644);
  // The failed run kept the log, so with its mode restored the same file can now be deleted.
  auto fine = Stat({"YF"}, "1995-05-21 00:05:00");
  EXPECT_EQ(fine.exitCode, 0);
  EXPECT_EQ(fine.err, "");
}

TEST_F(ZovstatRun, TaskAndTemporaryDirectoryFromTheEnvironment) {
  z.Setup().Task(7);
  // TASK is read as a number, so 07 finds the record of task 7. The closing backslash of TEMP must
  // lead to the same file as a path without it.
  auto r = Stat({"YF"}, "1995-05-21 00:05:00", {{"TASK", "07"}, {"TEMP", "C:\\WORK\\TMP\\"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(Log().find(" on Task 7\r\n"), std::string::npos);
  // The 1 in this name is not the task number, since the run is for task 7.
  EXPECT_TRUE(Exists("C:\\WORK\\TMP\\reqftmp1.zov"));
  // TEMP is empty here and TMP names a directory; the run has to end well with that.
  r = Stat({"YF"}, "1995-05-21 00:05:00", {{"TASK", "7"}, {"TEMP", ""}, {"TMP", "C:\\WORK"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(ZovstatRun, TitleScreenWithTheBox) {
  auto r = Stat({"YD"}, "1995-05-21 00:05:00", {{"ZOVSCREENDUMP", Host("C:\\WORK\\screen.dump")}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> rows;
  std::string dump = Read("C:\\WORK\\screen.dump");
  // The dump holds one text line for each of the 25 screen rows, and end + 1 steps over the line
  // feed.
  for (size_t pos = 0, i = 0; i < 25; ++i) {
    size_t end = dump.find('\n', pos);
    rows.push_back(dump.substr(pos, end - pos));
    pos = end + 1;
  }
  std::string banner = "ZOVSTAT  -  top-ten bulletins and download counters for ZOVIX";
  // The banner has 61 characters: (80 - 61) / 2 = 9 blanks go to the left and the odd one to the
  // right, which gets 10.
  size_t left = (80 - banner.size()) / 2;
  EXPECT_EQ(rows[0], std::string(left, ' ') + banner + std::string(80 - left - banner.size(), ' '));
  EXPECT_EQ(rows[1], std::string(80, '\xCD'));
  // Screen columns count from 1, substr from 0: ten characters centred on column 40 start at 40 -
  // 5 = 35, which is index 34.
  EXPECT_EQ(rows[3].substr(34, 10), " DOS 6.22 ");
  EXPECT_EQ(rows[7].substr(31, 15), " ZOVStat v1.18 ");  // column 40 - 7.5, a half to the even 32
  // The blank inside of the box covers indexes 14 to 66 and its shadow 67 and 68. The shadow below
  // runs from 15 to 68, one column further right than the box.
  EXPECT_EQ(rows[9].substr(14, 53), std::string(53, ' '));
  EXPECT_EQ(rows[12].substr(67, 2), std::string(2, '\xB0'));
  EXPECT_EQ(rows[20].substr(15, 54), std::string(54, '\xB0'));
  EXPECT_EQ(rows[11].substr(15, 51), "reading yesterday's requesters and calculating ....");
  EXPECT_EQ(rows[23], std::string(80, '\xC4'));
}

}  // namespace
}  // namespace zovstate2e
