// Nothing lost or mixed up under concurrency, a killed index build, full and
// read-only disks, and caller texts that try to break lines.
#include <sys/mount.h>
#include <sys/stat.h>

#include <functional>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "formats/password.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "support/full_disk.h"
#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

class ZovixIntegrity : public ZovixTest {
 protected:
  // Runs zovix on tasks 1..n at the same time, task t with its own request
  // and response list (C:\MAIL\REQ<t>.REQ, RESP<t>.RSP) and the caller given.
  std::vector<testsupport::RunResult> RunTasks(int n,
                                               const std::function<std::string(int)>& caller) {
    std::vector<testsupport::RunResult> results(static_cast<size_t>(n));
    std::vector<std::thread> threads;
    std::latch start(n);  // all start together, so that the runs overlap
    for (int t = 1; t <= n; ++t) {
      threads.emplace_back([&, t] {
        std::string k = std::to_string(t);
        start.arrive_and_wait();
        results[t - 1] = z.Run(ZOVIX_EXE,
                               {"A" + caller(t), "B9600", "OJOHN_SMITH",
                                "RC:\\MAIL\\REQ" + k + ".REQ", "TC:\\MAIL\\RESP" + k + ".RSP"},
                               z.Env(t));
      });
    }
    for (auto& th : threads) th.join();
    return results;
  }
  void WriteTasks(int n, const std::function<void(testsupport::SetupZovBuilder&)>& more = {}) {
    std::vector<testsupport::SetupZovBuilder> records;
    for (int t = 1; t <= n; ++t) {
      testsupport::SetupZovBuilder b = z.Setup();
      b.Task(static_cast<int16_t>(t));
      if (more) more(b);
      records.push_back(b);
    }
    z.WriteConfig();
    z.WriteIndex();
    testsupport::WriteSetupZov(Host("C:\\ZOV\\SETUP.ZOV"), records);
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(pos, end - pos));
      pos = end + 2;
    }
    return out;
  }
  // A request for FILE1.ZIP with the log in `logFile`.
  void RequestOneFile(const char* logFile) {
    z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
    z.Setup().LogFile(logFile);
    z.WriteConfig();
    z.WriteIndex();
    Request("FILE1.ZIP\r\n");
  }
  // The files of the home C:\ZOV copied to `home`.
  void CopyHomeTo(const std::string& home) {
    for (const std::string& name : testsupport::ListDir(Host("C:\\ZOV")))
      testsupport::WriteFileBytes(home + "/" + name,
                                  testsupport::ReadFileBytes(Host("C:\\ZOV\\" + name)));
  }
  // The index of PUB and of the CD-ROM disc E: (held in C:\FILES\CD), with
  // CDFILE.ZIP on the disc and FILE2.ZIP in PUB; the environment maps E:.
  // The task copies CD-ROM files to `workDir`.
  std::map<std::string, std::string> InstallDisc(std::string_view workDir) {
    int cd = z.AddArea("CD");
    z.AddFile(cd, "CDFILE.ZIP", std::string(100, 'c'), "CDFILE.ZIP On the disc");
    z.AddFile(area, "FILE2.ZIP", std::string(100, 'b'), "FILE2.ZIP Second file");
    z.Setup().CdDrive(0, "E:").CopyCdFiles(true, workDir);
    ::mkdir(Host("C:\\WORK\\CD").c_str(), 0755);
    return WriteIndexWithDisc();
  }
  // The configuration and the index of PUB and of the disc E:; the
  // environment that maps E: to C:\FILES\CD.
  std::map<std::string, std::string> WriteIndexWithDisc() {
    z.WriteConfig();
    z.WriteIndex();
    testsupport::DirEntry pub, disc;
    pub.path = "C:\\FILES\\PUB\\";
    disc.path = "E:\\";
    testsupport::WriteDirList(Host("C:\\ZOV\\DIRS.ZOV"), {pub, disc});
    auto env = z.Env();
    env["ZOVDRIVES"] += ";E:=" + Host("C:\\FILES\\CD") + ",cdrom";
    return env;
  }
  // The TIC files offered in the response list.
  static int TicLines(const std::string& rsp) {
    int n = 0;
    for (const std::string& line : Lines(rsp)) n += line.size() > 4 && line.ends_with(".TIC");
    return n;
  }
  // The names in the home that a sent-files list can have.
  std::vector<std::string> SentLists() const {
    std::vector<std::string> out;
    for (const std::string& name : testsupport::ListDir(Host("C:\\ZOV")))
      if (name.size() == 9 && (name.rfind("FILES.BB", 0) == 0 || name.rfind("files.bb", 0) == 0))
        out.push_back(name);
    return out;
  }
};

// Every call has a sent-files list of its own, whether the home holds a
// files.bbs of the sysop's or not; an empty list is removed without error.
TEST_F(ZovixIntegrity, ParallelCallsEachHaveASentFilesListOfTheirOwn) {
  constexpr int kTasks = 8;
  for (int t = 1; t <= kTasks; ++t)
    z.AddFile(area, "F" + std::to_string(t) + ".ZIP", "x",
              "F" + std::to_string(t) + ".ZIP File " + std::to_string(t));
  for (bool sysopList : {false, true}) {
    for (bool wanted : {true, false}) {
      SCOPED_TRACE(std::string(sysopList ? "with" : "without") + " files.bbs, list " +
                   (wanted ? "wanted" : "not wanted"));
      if (sysopList) z.Write("C:\\ZOV\\files.bbs", "the sysop's own\r\n");
      WriteTasks(kTasks, [&](testsupport::SetupZovBuilder& b) { b.NewCallerFilesList(wanted); });
      for (int round = 0; round < (!sysopList ? 20 : 2); ++round) {
        std::remove(Host("C:\\ZOV\\allnodes.zov").c_str());
        for (int t = 1; t <= kTasks; ++t)
          z.Write("C:\\MAIL\\REQ" + std::to_string(t) + ".REQ",
                  "F" + std::to_string(t) + ".ZIP\r\n");
        auto results = RunTasks(kTasks, [](int t) { return "2:5020/" + std::to_string(100 + t); });
        std::set<std::string> lists;
        for (int t = 1; t <= kTasks; ++t) {
          ASSERT_EQ(results[t - 1].exitCode, 0) << results[t - 1].err;
          std::vector<std::string> lines =
              Lines(z.Read("C:\\MAIL\\RESP" + std::to_string(t) + ".RSP"));
          ASSERT_EQ(lines.size(), wanted ? 3u : 2u);
          if (!wanted) continue;
          std::string list = lines[2].substr(1);
          EXPECT_TRUE(lists.insert(list).second) << list;
          std::string name = "F" + std::to_string(t) + ".ZIP";
          EXPECT_EQ(testsupport::ReadFileText(list), name + std::string(13 - name.size(), ' ') +
                                                         "File " + std::to_string(t) + "\r\n");
          std::remove(list.c_str());  // sent by the mailer
        }
        EXPECT_EQ(SentLists(),
                  sysopList ? std::vector<std::string>{"files.bbs"} : std::vector<std::string>{});
      }
      std::remove(Host("C:\\ZOV\\files.bbs").c_str());
    }
  }
}

// Parallel calls of one caller see each other's counts: together they get
// no more files than the day allows.
TEST_F(ZovixIntegrity, ParallelCallsOfOneCallerKeepTheDayLimit) {
  constexpr int kTasks = 8;
  for (int t = 1; t <= kTasks; ++t) {
    z.AddFile(area, "F" + std::to_string(t) + "A.ZIP", "a");
    z.AddFile(area, "F" + std::to_string(t) + "B.ZIP", "b");
  }
  WriteTasks(kTasks,
             [](testsupport::SetupZovBuilder& b) { b.Limits(20, 60, 120, 5000, 10000, 20, 10); });
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::remove(Host("C:\\ZOV\\allnodes.zov").c_str());
    std::remove(Host("C:\\ZOV\\zovix.rq").c_str());  // files sent again are free
    for (int t = 1; t <= kTasks; ++t)
      z.Write("C:\\MAIL\\REQ" + std::to_string(t) + ".REQ",
              "F" + std::to_string(t) + "A.ZIP\r\nF" + std::to_string(t) + "B.ZIP\r\n");
    auto results = RunTasks(kTasks, [](int) { return std::string(kCaller); });
    int served = 0;
    for (int t = 1; t <= kTasks; ++t) {
      ASSERT_EQ(results[t - 1].exitCode, 0) << results[t - 1].err;
      std::string rsp = z.Read("C:\\MAIL\\RESP" + std::to_string(t) + ".RSP");
      for (const std::string& line : Lines(rsp)) served += !line.empty() && line[0] == '+';
    }
    EXPECT_EQ(served, 10);
    auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].filesToday, 10);
    EXPECT_EQ(nodes[0].callsToday, kTasks);
  }
}

// A busy call leaves no empty FILES.BBS behind, so the next call's list is
// FILES.BBS again.
TEST_F(ZovixIntegrity, BusyCallRemovesItsEmptySentFilesList) {
  z.AddFile(area, "FILE1.ZIP", "1", "FILE1.ZIP First file");
  z.Setup().NewCallerFilesList(true);
  Request("FILE1.ZIP\r\n");
  z.Write("C:\\FD\\SEMA\\ZOVINDEX.3", "");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_TRUE(SentLists().empty()) << testing::PrintToString(SentLists());
  std::remove(Host("C:\\FD\\SEMA\\ZOVINDEX.3").c_str());
  MailerSent();
  Request("FILE1.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/PUB/FILE1.ZIP") +
                            HostLine("-", "ZOV/FILES.BBS"));
}

// The index builder was killed after putting its new DIRS.ZOV in place and
// before its FILES.ZOV: zovix puts the waiting FILES.ZOV in place before it
// reads the index, so the pair it searches belongs together.
TEST_F(ZovixIntegrity, IndexHalfPutInPlaceIsCompletedBeforeTheSearch) {
  int added = z.AddArea("NEW");
  z.AddFile(area, "A.ZIP", std::string(10, 'a'));
  z.AddFile(added, "N.ZIP", std::string(20, 'n'));
  z.WriteConfig();
  // The old pair knew only PUB; the new one lists NEW first.
  testsupport::DirEntry fresh, pub;
  fresh.path = "C:\\FILES\\NEW\\";
  pub.path = "C:\\FILES\\PUB\\";
  testsupport::WriteDirList(Host("C:\\ZOV\\DIRS.ZOV"), {fresh, pub});
  testsupport::WriteFileList(Host("C:\\ZOV\\FILES.ZOV"), {{"A.ZIP", 1}});
  testsupport::WriteFileList(Host("C:\\ZOV\\FILES.$$$"), {{"A.ZIP", 2}, {"N.ZIP", 1}});
  std::vector<uint8_t> next = testsupport::ReadFileBytes(Host("C:\\ZOV\\FILES.$$$"));
  z.Write("C:\\FD\\SEMA\\ZOVINDEX.1", "");  // left by the killed run
  Request("A.ZIP\r\nN.ZIP\r\n");
  auto r = z.Run(ZOVIX_EXE, FdArgs(), z.Env());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/PUB/A.ZIP") +
                            HostLine("+", "FILES/NEW/N.ZIP"));
  EXPECT_EQ(testsupport::ReadFileBytes(Host("C:\\ZOV\\FILES.ZOV")), next);
  EXPECT_FALSE(z.Exists("C:\\ZOV\\FILES.$$$"));
}

// A home on a full disk: the lines that do not fit are not written at all,
// standard error says why, the exit code is the error and the semaphore goes.
TEST_F(ZovixIntegrity, FullHomeLeavesNoTornLineAndSaysSo) {
  RequestOneFile("C:\\FULL\\ZOVIX.LOG");
  std::string home = Host("C:\\FULL");
  ::mkdir(home.c_str(), 0755);
  testsupport::FullDisk disk(home);
  CopyHomeTo(home);
  // Lines that end just short of a page of the disk, so that the next line
  // would only partly fit.
  std::string rq, log;
  while (rq.size() < 4000) rq += "2:5020/9 C:\\FILES\\PUB\\OLDFILE.ZIP\r\n";
  rq.resize(4090 - 2);
  rq += "\r\n";
  log = rq;
  testsupport::WriteFileText(home + "/zovix.rq", rq);
  testsupport::WriteFileText(home + "/ZOVIX.LOG", log);
  testsupport::WriteFileText(home + "/allnodes.zov", "");
  disk.Fill();
  auto env = z.Env();
  env["ZOVIX"] = "C:\\FULL";
  if (!disk.Hook().empty()) env["ZOVFAIL"] = disk.Hook();
  auto r = z.Run(ZOVIX_EXE, FdArgs(), env);
  EXPECT_EQ(r.exitCode, 61);
  EXPECT_NE(r.err.find("disk full"), std::string::npos) << r.err;
  EXPECT_EQ(testsupport::ReadFileText(home + "/zovix.rq"), rq);
  EXPECT_EQ(testsupport::ReadFileText(home + "/ZOVIX.LOG"), log);
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
}

// A report packet that the full working directory could not take is not
// offered to the caller.
TEST_F(ZovixIntegrity, PacketThatCouldNotBeWrittenIsNotListed) {
  z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
  z.WriteConfig();
  z.WriteIndex();
  Request("FILE1.ZIP\r\n");
  testsupport::FullDisk disk(Host("C:\\WORK"));
  disk.Fill();
  auto env = z.Env();
  if (!disk.Hook().empty()) env["ZOVFAIL"] = disk.Hook();
  auto r = z.Run(ZOVIX_EXE, FdArgs(), env);
  EXPECT_EQ(r.exitCode, 61) << r.err;
  EXPECT_EQ(Response(), HostLine("+", "FILES/PUB/FILE1.ZIP"));
  EXPECT_FALSE(z.Exists("C:\\WORK\\11F6B34A.PKT"));
  EXPECT_NE(Log().find("disk full (FILE: C:\\WORK\\11F6B34A.PKT)"), std::string::npos) << Log();
}

// An error that the general handler let the start-up go on after does not
// make an error of the request end the program: that one too is logged and
// the run goes through its finish.
TEST_F(ZovixIntegrity, AnErrorResumedAtStartUpLeavesTheRequestItsOwnHandling) {
  z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
  z.WriteConfig();
  Request("FILE1.ZIP\r\n");
  z.Write("C:\\ZOV\\messages.zov", "short");  // read past its end: resumed
  // No FILES.ZOV: the search fails.
  auto r = z.Run(ZOVIX_EXE, FdArgs(), z.Env());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = Log();
  EXPECT_NE(log.find("input past end"), std::string::npos) << log;
  EXPECT_NE(log.find("? 10:00:00  FILE: C:\\ZOV\\files.zov does not exist\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("ready, have fun !"), std::string::npos) << log;
  EXPECT_TRUE(z.Exists("C:\\WORK\\11F6B34A.PKT"));
}

// An error resumed while the magic list is read (locked by another program)
// does not make a later error of the search end the program: the general
// handler is back in force once the request list is read, so the missing
// index is logged too and the run goes through its finish.
TEST_F(ZovixIntegrity, AnErrorResumedAtTheRequestListLeavesTheSearchItsOwnHandling) {
  z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
  z.Setup().MagicList("C:\\ZOV\\MAGIC.LST");
  z.WriteConfig();
  z.Write("C:\\ZOV\\MAGIC.LST", "NEWS C:\\FILES\\PUB\\FILE1.ZIP\r\n");
  Request("FILE1.ZIP\r\n");
  platform::File held = platform::File::Open(
      Host("C:\\ZOV\\MAGIC.LST"),
      {platform::Mode::Binary, platform::Access::Read, platform::Share::DenyAll});
  // No FILES.ZOV: the search fails.
  auto r = z.Run(ZOVIX_EXE, FdArgs(), z.Env());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = Log();
  EXPECT_NE(log.find("? 10:00:00  record locked (FILE: C:\\ZOV\\MAGIC.LST)\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("? 10:00:00  FILE: C:\\ZOV\\files.zov does not exist\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("ready, have fun !"), std::string::npos) << log;
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
  // The report is whole: its message ends, and so does the packet.
  const std::string packet = Packet();
  ASSERT_GE(packet.size(), 3u);
  EXPECT_EQ(packet.substr(packet.size() - 3), std::string(3, '\0'));
}

// An error resumed inside the admission of one file (the file locked by
// another program while its CRC is taken or its CD-ROM copy made) costs that
// step only: the file is still listed and booked, with its zovix.rq line,
// and the later names of the request are searched and served.
TEST_F(ZovixIntegrity, AnErrorResumedInOneAdmissionLeavesTheOtherNames) {
  int cd = z.AddArea("CD");
  z.AddFile(area, "LOCKED.ZIP", std::string(100, 'l'), "LOCKED.ZIP Locked file");
  z.AddFile(cd, "CDFILE.ZIP", std::string(100, 'c'), "CDFILE.ZIP On the disc");
  z.AddFile(area, "FILE2.ZIP", std::string(100, 'b'), "FILE2.ZIP Second file");
  z.Setup().NewCallerTic(true).NewCallerCrc(true).CdDrive(0, "E:").CopyCdFiles(true,
                                                                               "C:\\WORK\\CD\\");
  ::mkdir(Host("C:\\WORK\\CD").c_str(), 0755);
  struct Case {
    const char* what;
    std::string commands, name, locked, sentLine;
  } cases[] = {
      {"a locked file whose CRC the caller wants", "", "LOCKED.ZIP", "C:\\FILES\\PUB\\LOCKED.ZIP",
       HostLine("+", "FILES/PUB/LOCKED.ZIP")},
      {"a locked CD-ROM file that is copied first", "-%TIC\r\n", "CDFILE.ZIP", "E:\\CDFILE.ZIP",
       HostLine("+", "FILES/CD/CDFILE.ZIP")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"C:\\ZOV\\ZOVIX.LOG", "C:\\ZOV\\zovix.rq", "C:\\ZOV\\allnodes.zov"})
      std::remove(Host(f).c_str());
    auto env = WriteIndexWithDisc();
    Request(c.commands + c.name + "\r\nFILE2.ZIP\r\n");
    const std::string lockedHost = c.name == "CDFILE.ZIP" ? Host("C:\\FILES\\CD\\CDFILE.ZIP")
                                                          : Host("C:\\FILES\\PUB\\LOCKED.ZIP");
    platform::File held = platform::File::Open(
        lockedHost, {platform::Mode::Binary, platform::Access::Read, platform::Share::DenyAll});
    auto r = z.Run(ZOVIX_EXE, FdArgs(), env);
    held.Close();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string log = Log(), rsp = Response();
    EXPECT_NE(log.find("? 10:00:00  record locked (FILE: " + c.locked + ")\r\n"), std::string::npos)
        << log;
    EXPECT_NE(rsp.find(c.sentLine), std::string::npos) << rsp;
    EXPECT_NE(rsp.find(HostLine("+", "FILES/PUB/FILE2.ZIP")), std::string::npos) << rsp;
    EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"),
              "2:5020/2 " + c.locked + "\r\n2:5020/2 C:\\FILES\\PUB\\FILE2.ZIP\r\n");
    EXPECT_NE(log.find("got 2 file(s) with 0 kb this call"), std::string::npos) << log;
    ASSERT_EQ(Nodes().size(), 1u);
    EXPECT_EQ(Nodes()[0].filesToday, 2);
    EXPECT_NE(Report().find("FILE2.ZIP    "), std::string::npos) << Report();
    MailerSent();
  }
}

// Two errors resumed inside the admission of one file (its CRC and its
// CD-ROM copy, the file held by another program) are each resumed: the
// file goes from the disc without its TIC file, and the file listed before
// it is booked with it.
TEST_F(ZovixIntegrity, TwoErrorsResumedInOneAdmissionEachCostTheirPart) {
  z.Setup().NewCallerTic(true).NewCallerCrc(true);
  auto env = InstallDisc("C:\\WORK\\CD\\");
  Request("FILE2.ZIP\r\nCDFILE.ZIP\r\n");
  platform::File held = platform::File::Open(
      Host("C:\\FILES\\CD\\CDFILE.ZIP"),
      {platform::Mode::Binary, platform::Access::Read, platform::Share::DenyAll});
  auto r = z.Run(ZOVIX_EXE, FdArgs(), env);
  held.Close();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = Log(), rsp = Response();
  const std::string locked = "? 10:00:00  record locked (FILE: E:\\CDFILE.ZIP)\r\n";
  ASSERT_NE(log.find(locked), std::string::npos) << log;
  EXPECT_NE(log.find(locked, log.find(locked) + 1), std::string::npos) << log;
  EXPECT_NE(rsp.find(HostLine("+", "FILES/PUB/FILE2.ZIP")), std::string::npos) << rsp;
  EXPECT_NE(rsp.find(HostLine("+", "FILES/CD/CDFILE.ZIP")), std::string::npos) << rsp;
  EXPECT_EQ(TicLines(rsp), 1) << rsp;
  EXPECT_NE(rsp.find("11F6B34A.PKT"), std::string::npos) << rsp;
  EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"),
            "2:5020/2 C:\\FILES\\PUB\\FILE2.ZIP\r\n2:5020/2 E:\\CDFILE.ZIP\r\n");
  EXPECT_NE(log.find("got 2 file(s) with 0 kb this call"), std::string::npos) << log;
  ASSERT_EQ(Nodes().size(), 1u);
  EXPECT_EQ(Nodes()[0].filesToday, 2);
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
}

// A CD-ROM file whose work copy the full work directory cannot take ends
// the run: its TIC file is neither offered nor left without it, and the
// file listed before it is booked.
TEST_F(ZovixIntegrity, TicFileIsNotOfferedWithoutItsFile) {
  z.Setup().NewCallerTic(true);
  auto env = InstallDisc("C:\\WORK\\CD\\");
  Request("FILE2.ZIP\r\nCDFILE.ZIP\r\n");
  testsupport::FullDisk disk(Host("C:\\WORK\\CD"));
  disk.Fill();
  if (!disk.Hook().empty()) env["ZOVFAIL"] = disk.Hook();
  auto r = z.Run(ZOVIX_EXE, FdArgs(), env);
  EXPECT_EQ(r.exitCode, 61) << r.err;
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("-", "ZOV/RQ000001.TIC") +
                            HostLine("+", "FILES/PUB/FILE2.ZIP"));
  EXPECT_FALSE(z.Exists("C:\\ZOV\\RQ000002.TIC"));
  EXPECT_NE(Log().find("got 1 file(s) with 0 kb this call"), std::string::npos) << Log();
  EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"), "2:5020/2 C:\\FILES\\PUB\\FILE2.ZIP\r\n");
  ASSERT_EQ(Nodes().size(), 1u);
  EXPECT_EQ(Nodes()[0].filesToday, 1);
  EXPECT_EQ(Nodes()[0].callsToday, 1);
}

// A work directory written without its final backslash still takes the
// CD-ROM file's work copy under the file's own name.
TEST_F(ZovixIntegrity, WorkDirectoryWithoutFinalBackslash) {
  auto env = InstallDisc("C:\\WORK\\CD");
  Request("CDFILE.ZIP\r\n");
  auto r = z.Run(ZOVIX_EXE, FdArgs(), env);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("-", "WORK/CD/CDFILE.ZIP"));
  EXPECT_EQ(z.Read("C:\\WORK\\CD\\CDFILE.ZIP"), std::string(100, 'c'));
}

// A report body that a full disk cannot take leaves no torn sysop's copy
// in the inbound directory: the copy without its whole body goes, whether
// the report packet's body failed first (that packet goes too) or the
// copy's own (the report packet stays offered, whole).
TEST_F(ZovixIntegrity, SysopCopyWithoutItsBodyIsDeleted) {
  z.Setup().SysopCopy(true);
  z.Fd().InboundDir("C:\\FD\\IN\\");
  ::mkdir(Host("C:\\FD\\IN").c_str(), 0755);
  z.WriteConfig();
  z.WriteIndex();
  struct Case {
    const char* what;
    const char* full;  // the directory with room for a packet's header only
    bool reportOffered;
  } cases[] = {
      {"the report packet's body fails", "C:\\WORK", false},
      {"the copy's body fails", "C:\\FD\\IN", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string req;
    for (int i = 0; i < 45; ++i) req += "NOSUCH" + std::to_string(10 + i) + ".ZIP\r\n";
    Request(req);
    const std::string dir = Host(c.full);
    for (const std::string& name : testsupport::ListDir(dir))
      std::remove((dir + "/" + name).c_str());
    // Room for a packet's header, not for its body: only a real small disk
    // gives that.
    testsupport::FullDisk disk(dir);
    if (!disk.Mounted()) {
      if (std::getenv("CI") && !std::getenv("ZOV_TEST_NO_MOUNT"))
        FAIL() << "CI must be able to mount a tmpfs (run as root)";
      GTEST_SKIP() << "a small disk needs a tmpfs mount (root)";
    }
    disk.Fill(4096);
    auto r = z.Run(ZOVIX_EXE, FdArgs(), z.Env());
    EXPECT_EQ(r.exitCode, 61) << r.err;
    for (const std::string& name : testsupport::ListDir(Host("C:\\FD\\IN")))
      EXPECT_FALSE(name.ends_with(".PKT")) << name;
    EXPECT_EQ(Response().find("11F6B34A.PKT") != std::string::npos, c.reportOffered) << Response();
    if (c.reportOffered) {
      const std::string packet = Packet();
      ASSERT_GE(packet.size(), 3u);
      EXPECT_EQ(packet.substr(packet.size() - 3), std::string(3, '\0'));
      MailerSent();
    }
  }
}

// A second error after one that the general handler resumed ends the
// program with its number, on every way: the own semaphore goes, and a
// report that was begun and not ended is not offered to the caller.
TEST_F(ZovixIntegrity, AnErrorThatEndsTheProgramLeavesNoSemaphoreNorUnendedReport) {
  z.AddFile(area, "LOCKED1.ZIP", std::string(100, 'l'), "LOCKED1.ZIP Locked file");
  z.AddFile(area, "LOCKED2.ZIP", std::string(100, 'm'), "LOCKED2.ZIP Locked file");
  z.Setup().NewCallerTic(true).NewCallerCrc(true);
  z.WriteConfig();
  z.WriteIndex();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> locked;
  } cases[] = {
      {"the first log and the remote-info file locked",
       FdArgs({"FC:\\MAIL\\REMOTE.DAT"}),
       {"C:\\WORK\\zovix.err", "C:\\MAIL\\REMOTE.DAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request("LOCKED1.ZIP\r\nLOCKED2.ZIP\r\n");
    z.Write("C:\\MAIL\\REMOTE.DAT", std::string(400, '\0'));
    z.Write("C:\\WORK\\zovix.err", "");
    std::vector<platform::File> held;
    for (const std::string& f : c.locked)
      held.push_back(platform::File::Open(
          Host(f), {platform::Mode::Binary, platform::Access::Read, platform::Share::DenyAll}));
    auto r = z.Run(ZOVIX_EXE, c.args, z.Env());
    held.clear();
    EXPECT_EQ(r.exitCode, platform::kPermissionDenied) << r.err;
    EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
    EXPECT_EQ(Response().find("11F6B34A.PKT"), std::string::npos) << Response();
    EXPECT_FALSE(z.Exists("C:\\WORK\\11F6B34A.PKT"));
  }
}

// Two files locked while their CRC is taken: each admission starts under a
// fresh general handler, so both errors are resumed, both files are listed
// and booked, and the report goes out.
TEST_F(ZovixIntegrity, TwoErrorsResumedInTwoAdmissionsServeBothFiles) {
  z.AddFile(area, "LOCKED1.ZIP", std::string(100, 'l'), "LOCKED1.ZIP Locked file");
  z.AddFile(area, "LOCKED2.ZIP", std::string(100, 'm'), "LOCKED2.ZIP Locked file");
  z.AddFile(area, "FILE3.ZIP", std::string(100, 'c'), "FILE3.ZIP Third file");
  z.Setup().NewCallerTic(true).NewCallerCrc(true);
  z.WriteConfig();
  z.WriteIndex();
  Request("LOCKED1.ZIP\r\nLOCKED2.ZIP\r\nFILE3.ZIP\r\n");
  std::vector<platform::File> held;
  for (const char* f : {"C:\\FILES\\PUB\\LOCKED1.ZIP", "C:\\FILES\\PUB\\LOCKED2.ZIP"})
    held.push_back(platform::File::Open(
        Host(f), {platform::Mode::Binary, platform::Access::Read, platform::Share::DenyAll}));
  auto r = z.Run(ZOVIX_EXE, FdArgs(), z.Env());
  held.clear();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = Log(), rsp = Response();
  for (const char* f : {"LOCKED1.ZIP", "LOCKED2.ZIP"})
    EXPECT_NE(
        log.find(std::string("? 10:00:00  record locked (FILE: C:\\FILES\\PUB\\") + f + ")\r\n"),
        std::string::npos)
        << log;
  for (const char* f : {"FILES/PUB/LOCKED1.ZIP", "FILES/PUB/LOCKED2.ZIP", "FILES/PUB/FILE3.ZIP"})
    EXPECT_NE(rsp.find(HostLine("+", f)), std::string::npos) << rsp;
  EXPECT_NE(rsp.find("11F6B34A.PKT"), std::string::npos) << rsp;
  EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"),
            "2:5020/2 C:\\FILES\\PUB\\LOCKED1.ZIP\r\n2:5020/2 C:\\FILES\\PUB\\LOCKED2.ZIP\r\n"
            "2:5020/2 C:\\FILES\\PUB\\FILE3.ZIP\r\n");
  EXPECT_NE(log.find("got 3 file(s) with 0 kb this call"), std::string::npos) << log;
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
}

// A file whose response-list line could not be written is not booked: the
// summary counts only what the mailer was told to send.
TEST_F(ZovixIntegrity, AFileNotListedIsNotBooked) {
  z.AddFile(area, "FILE1.ZIP", std::string(3000, 'a'), "FILE1.ZIP First file");
  z.WriteConfig();
  z.WriteIndex();
  testsupport::FullDisk disk(Host("C:\\MAIL"));
  Request("FILE1.ZIP\r\n");
  disk.Fill();
  auto env = z.Env();
  if (!disk.Hook().empty()) env["ZOVFAIL"] = disk.Hook();
  z.Run(ZOVIX_EXE, FdArgs(), env);
  EXPECT_NE(Log().find("got 0 file(s) with 0 kb this call"), std::string::npos) << Log();
  EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"), "");
  EXPECT_FALSE(z.Exists("C:\\FD\\SEMA\\ZOVIX.1"));
}

// A run that a failure ended says so on standard error, which nothing else
// reached: the error, the file and the host's reason.  The log is on a disk
// with room; the home, where the caller's record is written back, is full.
TEST_F(ZovixIntegrity, ARunEndedByAFailureSaysItOnStandardError) {
  RequestOneFile("C:\\ZOV\\ZOVIX.LOG");
  std::string home = Host("C:\\FULL");
  ::mkdir(home.c_str(), 0755);
  testsupport::FullDisk disk(home);
  CopyHomeTo(home);
  disk.Fill();
  auto env = z.Env();
  env["ZOVIX"] = "C:\\FULL";
  env["ZOVTRACE"] = z.Root() + "/trace.txt";
  if (!disk.Hook().empty()) env["ZOVFAIL"] = disk.Hook();
  auto r = z.Run(ZOVIX_EXE, FdArgs(), env);
  EXPECT_EQ(r.exitCode, 61) << r.err;
  // The trace holds every failure: those the run went on after, and the one
  // that ended it.
  const std::string trace = testsupport::ReadFileText(z.Root() + "/trace.txt");
  EXPECT_NE(trace.find("10:00:00 error 61 file C:\\FULL\\allnodes.zov errno 28 (No space left on "
                       "device)\n"),
            std::string::npos)
      << trace;
  // The log names the file opened last; standard error the file that failed.
  EXPECT_NE(testsupport::ReadFileText(Host("C:\\ZOV\\ZOVIX.LOG"))
                .find("? 10:00:00  disk full (FILE: C:\\FILES\\PUB\\files.bbs)\r\n"),
            std::string::npos);
  EXPECT_EQ(r.err,
            "zovix: error 61 (disk full) on C:\\FULL\\allnodes.zov: No space left on device\n");
}

// A home zovix cannot write to: standard error says why, the exit code is
// the error, and the semaphore is removed on the way out.
TEST_F(ZovixIntegrity, ReadOnlyHomeRemovesTheSemaphoreAndSaysWhy) {
  z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
  z.Setup().LogFile("H:\\ZOVIX.LOG");
  z.WriteConfig();
  z.WriteIndex();
  Request("FILE1.ZIP\r\n");
  auto env = z.Env();
  env["ZOVDRIVES"] += ";H:=" + Host("C:\\ZOV") + ",readonly";
  env["ZOVIX"] = "H:\\";
  auto r = z.Run(ZOVIX_EXE, FdArgs(), env);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("H:\\ZOVIX.LOG"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("H:\\zovix.rq"), std::string::npos) << r.err;
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
}

// A home on a file system that the kernel remounted read-only (as Linux
// does after a disk error): the run says the access error on standard
// error, not a lock, ends with a non-zero code and removes its semaphore.
TEST_F(ZovixIntegrity, ReadOnlyFileSystemUnderTheHomeIsAnAccessError) {
  RequestOneFile("C:\\RO\\ZOVIX.LOG");
  const std::string home = Host("C:\\RO");
  ::mkdir(home.c_str(), 0755);
  if (std::getenv("ZOV_TEST_NO_MOUNT")) GTEST_SKIP() << "ZOV_TEST_NO_MOUNT: no mounts";
  if (::mount("tmpfs", home.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
    if (std::getenv("CI")) FAIL() << "CI must be able to mount a tmpfs (run as root)";
    GTEST_SKIP() << "mounting a tmpfs needs root";
  }
  CopyHomeTo(home);
  testsupport::WriteFileText(home + "/ZOVIX.LOG", "");
  const bool readOnly = ::mount(nullptr, home.c_str(), nullptr,
                                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
  auto env = z.Env();
  env["ZOVIX"] = "C:\\RO";
  auto r = readOnly ? z.Run(ZOVIX_EXE, FdArgs(), env) : testsupport::RunResult{};
  ::umount2(home.c_str(), MNT_DETACH);
  ASSERT_TRUE(readOnly);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("file-access-error (FILE: C:\\RO\\ZOVIX.LOG)"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("record locked"), std::string::npos) << r.err;
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
}

// A caller name with CR LF in it, from the letter words or the remote-info
// file, enters with blanks: it cannot forge a log line or split a record.
TEST_F(ZovixIntegrity, ControlCharactersInTheCallerNameBecomeBlanks) {
  z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
  const std::string forged = "\r\n? 10:00:00  forged\x1b[2J";
  const std::string info = testsupport::RemoteInfoBuilder(400).Name("Joe " + forged).Bytes();
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"letter words", FdArgs({"OJOE\r\n?_10:00:00__forged\x1b[2J"})},
      {"remote-info file", FdArgs({"FC:\\MAIL\\REMOTE.INF"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request("FILE1.ZIP\r\n");
    z.Write("C:\\MAIL\\REMOTE.INF", info);  // deleted by the run that reads it
    std::remove(Host("C:\\ZOV\\ZOVIX.LOG").c_str());
    ASSERT_EQ(Run(c.args).exitCode, 0);
    std::string log = Log();
    for (size_t i = 0; i < log.size(); ++i) {
      if (log[i] == '\r') {
        EXPECT_EQ(log.substr(i, 2), "\r\n") << log;
      }
      if (log[i] == '\n') {
        EXPECT_TRUE(i > 0 && log[i - 1] == '\r') << log;
      }
      EXPECT_NE(log[i], '\x1b') << log;
    }
    // A run without errors writes no "?" line.
    for (const std::string& line : Lines(log)) EXPECT_NE(line.rfind("?", 0), 0u) << log;
    for (const auto& node : Nodes())
      for (char ch : node.name) EXPECT_GE(static_cast<unsigned char>(ch), 32) << node.name;
  }
}

// Of a name given twice, once with its password, the one kept has it.
TEST_F(ZovixIntegrity, DuplicateNameKeepsThePasswordOneOfThemCarried) {
  int sec = z.AddArea("SEC", formats::DirectoryClass::PasswordSecured,
                      formats::MakePasswordVerifier("SECRET"));
  z.AddFile(sec, "SECRET.ZIP", std::string(300, 's'), "SECRET.ZIP Secret file");
  Request("SECRET.ZIP !SECRET\r\nSECRET.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/SEC/SECRET.ZIP"));
  EXPECT_EQ(Report().find("wrong password"), std::string::npos) << Report();
}

}  // namespace
}  // namespace zovixe2e
