// What zovstat rewrites stays whole and is counted once: the month's close
// run twice, killed at each of its system calls or stopped by a full disk;
// YF and DL killed at each of theirs; bulletins on a full disk; FILES.BBS
// and bulletins that are symbolic links.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "support/crashmail.h"
#include "support/full_disk.h"
#include "support/kill_points.h"
#include "zovstat_e2e.h"

namespace zovstate2e {
namespace {

// The system calls of a run that change what a file holds or which file a
// name gives.  (A kill at the open that creates a file leaves what a kill at
// its first write leaves.)
const std::vector<std::string> kChangingCalls = {"write",     "pwrite64", "ftruncate", "rename",
                                                 "renameat2", "unlink",   "fsync"};

class ZovstatIntegrity : public ZovstatTest {
 protected:
  // The files a run leaves, by DOS name; a missing one reads as "(none)".
  std::map<std::string, std::string> Files(const std::vector<std::string>& names) const {
    std::map<std::string, std::string> out;
    for (const auto& n : names) out[n] = Exists(n) ? Read(n) : "(none)";
    return out;
  }
  // What follows a kill: what changes the files before the next run (calls
  // that come in meanwhile), and that run's options when it is not the
  // killed run again (a later day).
  struct AfterTheKill {
    std::function<void()> meanwhile;
    std::optional<testsupport::RunOptions> rerun;
  };
  // Runs the program killed at every point of a clean run, each time on the
  // files `prepare` writes.  After each kill, every file of `whole` holds
  // what it held before or what the clean run left; then a run without a
  // kill must leave `names` as the clean run did.
  void KillAtEveryPoint(const std::function<void()>& prepare,
                        const testsupport::RunOptions& options,
                        const std::vector<std::string>& names,
                        const std::vector<std::string>& whole = {}) {
    KillAtPoints(prepare, options, names, whole, {}, [&] {
      return testsupport::CountKillPoints(ZOVSTAT_EXE, options, kChangingCalls);
    });
  }
  // The same at the points `pick` finds in a clean run, with `after` between
  // the kill and the next run.  The files the clean run leaves, then `after`
  // and the next run, are what every kill must lead to.
  void KillAtPoints(const std::function<void()>& prepare, const testsupport::RunOptions& options,
                    const std::vector<std::string>& names, const std::vector<std::string>& whole,
                    const AfterTheKill& after,
                    const std::function<std::vector<testsupport::KillPoint>()>& pick) {
    auto next = [&] {
      if (after.meanwhile) after.meanwhile();
      return testsupport::RunProgram(ZOVSTAT_EXE, after.rerun.value_or(options));
    };
    prepare();
    auto wholeBefore = Files(whole);
    auto clean = testsupport::RunProgram(ZOVSTAT_EXE, options);
    ASSERT_EQ(clean.exitCode, 0) << clean.err;
    auto wholeAfter = Files(whole);
    if (after.meanwhile || after.rerun) {
      ASSERT_EQ(next().exitCode, 0);
    }
    auto expected = Files(names);
    prepare();
    auto points = pick();
    ASSERT_GT(points.size(), 10u);
    for (const auto& point : points) {
      SCOPED_TRACE(testsupport::Describe(point));
      prepare();
      auto killed = testsupport::RunKilledAt(ZOVSTAT_EXE, options, point);
      for (const auto& [name, text] : Files(whole))
        EXPECT_TRUE(text == wholeBefore[name] || text == wholeAfter[name])
            << name << ": " << text.size();
      auto again = next();
      ASSERT_EQ(again.exitCode, 0) << again.err;
      for (const auto& [name, text] : Files(names))
        EXPECT_TRUE(text == expected[name])
            << name << " differs (" << text.size() << " bytes, " << expected[name].size()
            << " expected), killed with " << killed.exitCode;
      if (HasFailure()) return;
    }
  }
};

// ------------------------------------------------------------ month close

class ZovstatMonthClose : public ZovstatIntegrity {
 protected:
  // Three callers in May, one not; a year-old archive and bulletin.
  void Prepare() {
    WriteNodes({Node("May One", "2:1/1", 0, 300, 900, "05-30-1995"),
                Node("April Only", "2:1/2", 0, 0, 40, "04-10-1995"),
                Node("May Two", "2:1/3", 0, 200, 800, "05-31-1995"),
                Node("May Three", "2:1/4", 0, 100, 700, "05-12-1995")});
    z.Write("C:\\ZOV\\Mai_reqs.zov", "last year's archive");
    z.Write("C:\\ZOV\\zovtop_l.asc", "last year's bulletin");
    std::remove(Host("C:\\ZOV\\zovtop_l.ans").c_str());
    std::remove(Host("C:\\ZOV\\monthend.zov").c_str());
  }
  const std::vector<std::string> kCloseFiles = {"C:\\ZOV\\Mai_reqs.zov", "C:\\ZOV\\allnodes.zov",
                                                "C:\\ZOV\\zovtop_l.asc", "C:\\ZOV\\zovtop_l.ans",
                                                "C:\\ZOV\\monthend.zov"};
  // 1,100 callers: more than the close clears between two notes of its
  // progress once did; record 1024 and every seventh had no calls in May.
  void PrepareMany() {
    std::vector<formats::NodeStatsRecord> nodes;
    for (int n = 1; n <= 1100; ++n) {
      bool idle = n == 1024 || n % 7 == 0;
      nodes.push_back(Node("Caller " + std::to_string(n), "2:1/" + std::to_string(n), 0,
                           idle ? 0 : 100 + n, 5000 + n, "05-30-1995"));
    }
    WriteNodes(nodes);
    for (const char* left : {"Mai_reqs.zov", "zovtop_l.asc", "zovtop_l.ans", "monthend.zov"})
      std::remove(Host(std::string("C:\\ZOV\\") + left).c_str());
  }
  // A call with a file of 5 kB from every caller, as zovix counts it.
  void CallEveryone() {
    auto nodes = Nodes();
    for (auto& n : nodes) n.AddCall({5, 1, 1}, formats::NodeStatsRecord::Today::Add);
    WriteNodes(nodes);
  }
};

// The kill points of a clean run once the copy of ALLNODES.ZOV is in place
// (a kill before leaves a close that never began): those after the write of
// its records, which start with `firstName`, and its rename.
std::vector<testsupport::KillPoint> FromTheCopy(const testsupport::RunOptions& options,
                                                const std::string& firstName) {
  auto points = testsupport::CountKillPointsBetween(ZOVSTAT_EXE, options, kChangingCalls, firstName,
                                                    "\x01 not written");
  auto renamed = std::find_if(points.begin(), points.end(),
                              [](const auto& p) { return p.syscall == "rename"; });
  return {renamed == points.end() ? renamed : renamed + 1, points.end()};
}

// Of the points, those of `name` at the given shares of their number (0 for
// the first, 1 for the last).
std::vector<testsupport::KillPoint> Sample(const std::vector<testsupport::KillPoint>& points,
                                           const std::string& name,
                                           const std::vector<double>& shares) {
  std::vector<testsupport::KillPoint> named, picked;
  for (const auto& p : points)
    if (p.syscall == name) named.push_back(p);
  for (double share : shares)
    if (!named.empty())
      picked.push_back(named[static_cast<size_t>(share * static_cast<double>(named.size() - 1))]);
  return picked;
}

TEST_F(ZovstatMonthClose, ASecondRunOfTheDayKeepsTheClose) {
  Prepare();
  ASSERT_EQ(Stat({"MONTHLY"}, "1995-06-01 00:10:00").exitCode, 0);
  auto closed = Files(kCloseFiles);
  ASSERT_EQ(closed["C:\\ZOV\\Mai_reqs.zov"].size(), 3u * 219);
  EXPECT_EQ(closed["C:\\ZOV\\monthend.zov"], "(none)");
  EXPECT_NE(closed["C:\\ZOV\\zovtop_l.asc"].find("May One"), std::string::npos);

  // A call of June before the second run: its month counters are June's.
  auto nodes = Nodes();
  nodes[1].callsMonth = 1;
  nodes[1].kbMonth = 7;
  WriteNodes(nodes);
  closed["C:\\ZOV\\allnodes.zov"] = Read("C:\\ZOV\\allnodes.zov");
  auto r = Stat({"MONTHLY"}, "1995-06-01 12:00:00");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Files(kCloseFiles), closed);
  EXPECT_NE(Read("C:\\ZOV\\ZOVIX.LOG")
                .find("- 12:00:00  Mai was closed today already: C:\\ZOV\\Mai_reqs.zov and its "
                      "bulletin are kept\r\n"),
            std::string::npos);

  // The next first of June closes May again.
  ASSERT_EQ(Stat({"MONTHLY"}, "1996-06-01 00:10:00").exitCode, 0);
  EXPECT_EQ(Read("C:\\ZOV\\Mai_reqs.zov").size(), 219u);
  EXPECT_EQ(Nodes()[1].kbMonth, 0);
}

TEST_F(ZovstatMonthClose, KilledAtAnyPointTheNextRunMakesTheOneClose) {
  ZOV_REQUIRE_STRACE();
  KillAtEveryPoint([&] { Prepare(); }, StatOptions({"MONTHLY"}, "1995-06-01 00:10:00"), kCloseFiles,
                   {"C:\\ZOV\\Mai_reqs.zov", "C:\\ZOV\\zovtop_l.asc", "C:\\ZOV\\zovtop_l.ans"});
}

// Killed while it clears the month counters of many records, the close is
// made once by the next run: no record cleared twice, and calls that come in
// between the kill and that run stay, whether their record was cleared
// before the kill or not.
TEST_F(ZovstatMonthClose, KilledAmongManyRecordsTheNextRunClearsEachRecordOnce) {
  ZOV_REQUIRE_STRACE();
  // Records 1,000 to 1,060 lie at 0.91 to 0.965 of the writes.
  std::vector<double> shares = {0, 0.5, 0.91, 0.925, 0.93, 0.935, 0.94, 0.95, 0.97, 0.99, 1};
  auto close = StatOptions({"MONTHLY"}, "1995-06-01 00:10:00");
  KillAtPoints([&] { PrepareMany(); }, close, kCloseFiles, {},
               {.meanwhile = [&] { CallEveryone(); }},
               [&] { return Sample(FromTheCopy(close, "Caller 1 "), "pwrite64", shares); });
  auto nodes = Nodes();
  ASSERT_EQ(nodes.size(), 1100u);
  EXPECT_EQ(nodes[1022].kbMonth, 5);
  EXPECT_EQ(nodes[1023].kbMonth, 5);
  EXPECT_EQ(nodes[1023].callsMonth, 1);
}

// A close killed on the first of a month and not run again that day is
// finished by the next MONTHLY run, on a later day: last month's archive,
// bulletin and counters as the close that was never killed left them, and
// the calls of the new month ranked.
TEST_F(ZovstatMonthClose, KilledOnTheFirstTheNextDayFinishesTheClose) {
  ZOV_REQUIRE_STRACE();
  auto close = StatOptions({"MONTHLY"}, "1995-06-01 00:10:00");
  std::vector<std::string> names = kCloseFiles;
  names.insert(names.end(), {"C:\\ZOV\\zovtop_m.asc", "C:\\ZOV\\zovtop_m.ans"});
  KillAtPoints(
      [&] {
        Prepare();
        for (const char* left : {"C:\\ZOV\\zovtop_m.asc", "C:\\ZOV\\zovtop_m.ans"})
          std::remove(Host(left).c_str());
      },
      close, names, {},
      {.meanwhile = [&] { CallEveryone(); },
       .rerun = StatOptions({"MONTHLY"}, "1995-06-02 00:10:00")},
      [&] { return FromTheCopy(close, "May One"); });
  EXPECT_EQ(Read("C:\\ZOV\\Mai_reqs.zov").size(), 3u * 219);
  EXPECT_EQ(Nodes()[0].kbMonth, 5);
  EXPECT_NE(Read("C:\\ZOV\\zovtop_l.asc").find("May One"), std::string::npos);
}

TEST_F(ZovstatMonthClose, AFullDiskStopsTheCloseAndTheNextRunMakesIt) {
  z.Write("C:\\FULL\\.keep", "");
  auto inFull = [&](const std::string& name) { return "C:\\FULL\\" + name; };
  auto prepare = [&] {
    Prepare();
    z.WriteConfig();
    for (const char* name : {"allnodes.zov", "Mai_reqs.zov", "zovtop_l.asc", "SETUP.ZOV"})
      z.Write(inFull(name), Read(std::string("C:\\ZOV\\") + name));
  };
  std::vector<std::string> names;
  for (const auto& n : kCloseFiles) names.push_back(inFull(n.substr(n.rfind('\\') + 1)));

  prepare();
  ASSERT_EQ(Stat({"MONTHLY"}, "1995-06-01 00:10:00", {{"ZOVIX", "C:\\FULL"}}).exitCode, 0);
  auto expected = Files(names);
  prepare();
  auto before = Files(names);
  auto full = Stat({"MONTHLY"}, "1995-06-01 00:10:00",
                   {{"ZOVIX", "C:\\FULL"}, {"ZOVFAIL", "full=" + Host("C:\\FULL")}});
  EXPECT_EQ(full.exitCode, 61) << full.err;
  EXPECT_EQ(Files(names), before) << "nothing changed, nothing lost";
  EXPECT_TRUE(testsupport::NamesEndingIn(Host("C:\\FULL"), ".$$$").empty());
  ASSERT_EQ(Stat({"MONTHLY"}, "1995-06-01 00:20:00", {{"ZOVIX", "C:\\FULL"}}).exitCode, 0);
  EXPECT_EQ(Files(names), expected);
}

// ------------------------------------------------------------ YF and DL

class ZovstatServedOnce : public ZovstatIntegrity {
 protected:
  void Prepare() {
    z.Write("C:\\ZOV\\zovix.rq",
            "2:1/1 C:\\FILES\\PUB\\A.ZIP\r\n2:1/2 C:\\FILES\\PUB\\B.ZIP\r\n"
            "2:1/3 C:\\FILES\\PUB\\A.ZIP\r\n2:1/3 C:\\FILES\\NEW\\N.ZIP\r\n");
    z.Write("C:\\ZOV\\zovixreq.all", "C:\\FILES\\PUB\\OLD.ZIP\r\n");
    z.Write("C:\\FILES\\PUB\\FILES.BBS", "A.ZIP          [5] a\r\nB.ZIP          b\r\n");
    z.Write("C:\\FILES\\NEW\\FILES.BBS", "N.ZIP          n\r\n");
    for (const char* left : {"C:\\ZOV\\zovix.rqc", "C:\\ZOV\\zovix.rqj", "C:\\ZOV\\zovtop_f.asc",
                             "C:\\ZOV\\zovtop_f.ans"})
      std::remove(Host(left).c_str());
  }
  const std::vector<std::string> kServedFiles = {
      "C:\\ZOV\\zovixreq.all", "C:\\FILES\\PUB\\FILES.BBS", "C:\\FILES\\NEW\\FILES.BBS",
      "C:\\ZOV\\zovtop_f.asc", "C:\\ZOV\\zovix.rq",         "C:\\ZOV\\zovix.rqc",
      "C:\\ZOV\\zovix.rqj"};
};

TEST_F(ZovstatServedOnce, KilledAtAnyPointTheNextRunCountsEachFileOnce) {
  ZOV_REQUIRE_STRACE();
  KillAtEveryPoint([&] { Prepare(); }, StatOptions({"YF", "DL"}, "1995-05-21 00:05:00"),
                   kServedFiles, {"C:\\FILES\\PUB\\FILES.BBS", "C:\\ZOV\\zovtop_f.asc"});
  EXPECT_EQ(Read("C:\\FILES\\PUB\\FILES.BBS"), "A.ZIP          [7] a\r\nB.ZIP          [1] b\r\n");
}

// What zovix appends while the served files are counted waits for the next
// run instead of going with the log.
TEST_F(ZovstatServedOnce, LinesAppendedMeanwhileWaitForTheNextRun) {
  ZOV_REQUIRE_STRACE();
  Prepare();
  // A run killed before its first bulletin was put in place (its lines in
  // the archive already), then a call served before the next run.
  auto options = StatOptions({"YF", "DL"}, "1995-05-21 00:05:00");
  ASSERT_EQ(testsupport::RunKilledAt(ZOVSTAT_EXE, options, {"rename", 1}).exitCode, 137);
  z.Write("C:\\ZOV\\zovix.rq", "2:1/4 C:\\FILES\\PUB\\B.ZIP\r\n");
  ASSERT_EQ(testsupport::RunProgram(ZOVSTAT_EXE, options).exitCode, 0);
  EXPECT_EQ(Read("C:\\ZOV\\zovix.rq"), "2:1/4 C:\\FILES\\PUB\\B.ZIP\r\n");
  EXPECT_EQ(Read("C:\\FILES\\PUB\\FILES.BBS"), "A.ZIP          [7] a\r\nB.ZIP          [1] b\r\n");
  ASSERT_EQ(Stat({"YF", "DL"}, "1995-05-21 00:06:00").exitCode, 0);
  EXPECT_FALSE(Exists("C:\\ZOV\\zovix.rq"));
  EXPECT_EQ(Read("C:\\FILES\\PUB\\FILES.BBS"), "A.ZIP          [7] a\r\nB.ZIP          [2] b\r\n");
  EXPECT_EQ(Read("C:\\ZOV\\zovixreq.all"),
            "C:\\FILES\\PUB\\OLD.ZIP\r\nC:\\FILES\\PUB\\A.ZIP\r\nC:\\FILES\\PUB\\B.ZIP\r\n"
            "C:\\FILES\\PUB\\A.ZIP\r\nC:\\FILES\\NEW\\N.ZIP\r\nC:\\FILES\\PUB\\B.ZIP\r\n");
}

// ------------------------------------------------------------ bulletins

TEST_F(ZovstatIntegrity, ABulletinThatCannotBeWrittenKeepsTheOldOne) {
  z.WriteConfig();
  std::filesystem::create_directories(Host("C:\\FULL"));
  testsupport::FullDisk disk(Host("C:\\FULL"));
  WriteNodes({Node("Some Sysop", "2:1/1", 0, 0, 30)});
  z.Write("C:\\FULL\\allnodes.zov", Read("C:\\ZOV\\allnodes.zov"));
  z.Write("C:\\FULL\\SETUP.ZOV", Read("C:\\ZOV\\SETUP.ZOV"));
  z.Write("C:\\FULL\\zovtop_a.asc", "yesterday's bulletin");
  z.Write("C:\\FULL\\zovtop_a.ans", "yesterday's ANSI bulletin");
  disk.Fill();
  std::map<std::string, std::string> env = {{"ZOVIX", "C:\\FULL"}};
  if (!disk.Hook().empty()) env["ZOVFAIL"] = disk.Hook();
  auto r = Stat({"TU"}, "1995-05-21 00:05:00", env);
  EXPECT_EQ(r.exitCode, 61) << r.err;
  EXPECT_EQ(Read("C:\\FULL\\zovtop_a.asc"), "yesterday's bulletin");
  EXPECT_EQ(Read("C:\\FULL\\zovtop_a.ans"), "yesterday's ANSI bulletin");
  EXPECT_TRUE(testsupport::NamesEndingIn(Host("C:\\FULL"), ".$$$").empty());
  EXPECT_NE(Read("C:\\ZOV\\ZOVIX.LOG").find("disk full (C:\\FULL\\zovtop_a.asc)"),
            std::string::npos)
      << Read("C:\\ZOV\\ZOVIX.LOG");
}

// A FILES.BBS or a bulletin that is a symbolic link keeps the link; the
// file it leads to gets the new text.
TEST_F(ZovstatIntegrity, SymbolicLinksStayAndTheirFilesGetTheNewText) {
  z.Write("C:\\LISTS\\pub.bbs", "A.ZIP          a\r\n");
  z.Write("C:\\FILES\\PUB\\.keep", "");
  ASSERT_EQ(::symlink("../../LISTS/pub.bbs", Host("C:\\FILES\\PUB\\FILES.BBS").c_str()), 0);
  z.Write("C:\\BULL\\files.txt", "old bulletin");
  ASSERT_EQ(::symlink(Host("C:\\BULL\\files.txt").c_str(), Host("C:\\ZOV\\zovtop_f.asc").c_str()),
            0);
  z.Write("C:\\ZOV\\zovix.rq", "2:1/1 C:\\FILES\\PUB\\A.ZIP\r\n");
  auto r = Stat({"YF", "DL"}, "1995-05-21 00:05:00");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(Host("C:\\FILES\\PUB\\FILES.BBS")));
  EXPECT_EQ(Read("C:\\LISTS\\pub.bbs"), "A.ZIP          [1] a\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(Host("C:\\ZOV\\zovtop_f.asc")));
  EXPECT_NE(Read("C:\\BULL\\files.txt").find("A.ZIP"), std::string::npos);
  EXPECT_EQ(testsupport::ListDir(Host("C:\\LISTS")), std::vector<std::string>{"pub.bbs"});
  EXPECT_EQ(testsupport::ListDir(Host("C:\\BULL")), std::vector<std::string>{"files.txt"});
}

}  // namespace
}  // namespace zovstate2e
