// The binkd wrapper as `cmake --install` puts it beside the programs: it finds
// zovix there, gives every session a task of its own (eight sessions at once
// each get exactly their own files and report), and answers nothing, with a
// message, when no task becomes free or zovix cannot be found.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/stat.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "installed.h"
#include "support/binkd_node.h"
#include "support/peer_required.h"
#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

constexpr int kTasks = 8;

std::string Caller(int n) { return "2:5020/" + std::to_string(10 + n); }

class BinkdWrapper : public ZovixTest {
 protected:
  void SetUp() override {
    const auto& inst = Installed::Get();
    ASSERT_EQ(inst.Result().exitCode, 0) << inst.Result().out << inst.Result().err;
    for (int n = 1; n <= kTasks; ++n)
      z.AddFile(area, "FILE" + std::to_string(n) + ".ZIP", std::string(100 * n, char('a' + n)),
                "FILE" + std::to_string(n) + ".ZIP File " + std::to_string(n));
    z.WriteConfig();
    z.WriteIndex();
    std::vector<testsupport::SetupZovBuilder> records;
    for (int t = 1; t <= kTasks; ++t) {
      testsupport::SetupZovBuilder b = z.Setup();
      b.Task(static_cast<int16_t>(t));
      records.push_back(b);
      testsupport::McMailCfgBuilder()
          .Semaphore("C:\\FD\\SEMA")
          .Sysop("Sysop Name")
          .Aka("2:5020/1@fidonet")
          .Inbound("C:\\FD\\IN")
          .Write(Host("C:\\MCM\\MCMAIL" + std::to_string(t) + ".CFG"));
    }
    testsupport::WriteSetupZov(Host("C:\\ZOV\\SETUP.ZOV"), records);
  }

  // What binkd writes for the session of caller n: the request list, the
  // SRIF file naming it and the response list it will read.
  std::string Session(int n, const std::string& request) {
    std::string dir = Host("C:\\BINKD\\S" + std::to_string(n));
    testsupport::WriteFileText(dir + "/7d8d6f3c.req", request);
    std::string srif = dir + "/srif";
    testsupport::WriteFileText(srif,
                               "Sysop Caller " + std::to_string(n) + "\nAKA " + Caller(n) +
                                   "@fidonet\nBaud 115200\nTime -1\nRequestList " + dir +
                                   "/7d8d6f3c.req\nResponseList " + dir +
                                   "/139c0002.rsp\nRemoteStatus PROTECTED\n"
                                   "SystemStatus LISTED\nCallerID 127.0.0.1\nSessionType OTHER\n");
    return srif;
  }
  std::string ResponseOf(int n) const {
    return testsupport::ReadFileText(Host("C:\\BINKD\\S" + std::to_string(n)) + "/139c0002.rsp");
  }

  // The environment of binkd's exec line: no zovix on PATH.
  std::map<std::string, std::string> Env(const std::string& tasks) const {
    return {{"PATH", "/usr/bin:/bin"},
            {"ZOVDRIVES", "C:=" + z.Root()},
            {"ZOVIX", "C:\\ZOV"},
            {"MCM", Host("C:\\MCM")},
            {"ZOVWORK", Host("C:\\WORK")},
            {"ZOVCLOCK", "1995-05-20 10:00:00"},
            {"TASKS", tasks}};
  }
  testsupport::RunResult Wrap(
      const std::string& srif, std::map<std::string, std::string> env,
      const std::string& wrapper = Installed::Get().Bin("binkd-srif-wrapper")) {
    testsupport::RunOptions o;
    o.args = {srif};
    o.env = std::move(env);
    o.workDir = z.Root();
    o.timeoutSeconds = 60;
    return testsupport::RunProgram(wrapper, o);
  }
};

TEST_F(BinkdWrapper, InstallPutsTheProgramsAndTheWrapperInBin) {
  std::vector<std::string> names = {"zovix", "zovindex", "zovcfg", "binkd-srif-wrapper"};
#ifdef ZOVSTAT_EXE
  names.push_back("zovstat");
#endif
  for (const auto& name : names)
    EXPECT_EQ(access(Installed::Get().Bin(name).c_str(), X_OK), 0) << name;
}

TEST_F(BinkdWrapper, EightSimultaneousSessionsEachGetTheirOwnFilesAndReport) {
  std::vector<std::string> srifs;
  for (int n = 1; n <= kTasks; ++n)
    srifs.push_back(Session(n, "FILE" + std::to_string(n) + ".ZIP\n"));
  std::vector<testsupport::RunResult> results(kTasks);
  std::vector<std::thread> threads;
  for (int n = 1; n <= kTasks; ++n)
    threads.emplace_back([&, n] { results[n - 1] = Wrap(srifs[n - 1], Env("1-8")); });
  for (auto& t : threads) t.join();

  std::set<std::string> packets;
  for (int n = 1; n <= kTasks; ++n) {
    SCOPED_TRACE("caller " + std::to_string(n));
    EXPECT_EQ(results[n - 1].exitCode, 0) << results[n - 1].err;
    std::string rsp = ResponseOf(n);
    // Two lines: the report packet ("-") and the caller's own file ("+").
    ASSERT_EQ(std::count(rsp.begin(), rsp.end(), '\n'), 2) << rsp;
    EXPECT_NE(rsp.find("+" + z.Root() + "/FILES/PUB/FILE" + std::to_string(n) + ".ZIP\r\n"),
              std::string::npos)
        << rsp;
    ASSERT_EQ(rsp.compare(0, 1 + z.Root().size() + 6, "-" + z.Root() + "/WORK/"), 0) << rsp;
    std::string packetPath = rsp.substr(1, rsp.find("\r\n") - 1);
    EXPECT_TRUE(packets.insert(packetPath).second) << packetPath;
    std::string report = Body(testsupport::ReadFileText(packetPath));
    EXPECT_NE(report.find("Dear Caller " + std::to_string(n) + " (" + Caller(n) + ", ),"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("FILE" + std::to_string(n) + ".ZIP "), std::string::npos) << report;
    for (int other = 1; other <= kTasks; ++other) {
      if (other != n) {
        EXPECT_EQ(report.find("FILE" + std::to_string(other) + ".ZIP"), std::string::npos);
      }
    }
  }
  // Every SRIF copy is gone, every semaphore too; the log names eight callers.
  for (const auto& name : testsupport::ListDir(Host("C:\\MCM")))
    EXPECT_EQ(name.rfind("SRIF.", 0), std::string::npos) << name;
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
  for (int n = 1; n <= kTasks; ++n)
    EXPECT_NE(Log().find("Caller " + std::to_string(n) + ", " + Caller(n) + " got 1 file(s)"),
              std::string::npos)
        << Log();
}

// Real sessions: eight binkd nodes call the serving node at once; binkd runs
// the sessions side by side and the wrapper gives each its own task.
TEST_F(BinkdWrapper, EightBinkdSessionsAtOnceEachGetTheirOwnFilesAndReport) {
  ZOV_REQUIRE_PROGRAM(testsupport::kBinkd);
  int port = testsupport::FreePort();
  std::string serving = Host("C:\\NODE");
  // binkd gives every .req it receives within a second the same name, and
  // sessions that put theirs into one inbound at the same moment can end up
  // on one file (binkd's own race): each caller gets an inbound box here.
  std::vector<testsupport::BinkdPeer> callers;
  for (int n = 1; n <= kTasks; ++n)
    callers.push_back({Caller(n), 0, serving + "/inb" + std::to_string(n)});
  std::string cfg = testsupport::BinkdNodeConfig(serving, "2:5020/1", "Sysop Name", port, callers,
                                                 Installed::Get().Bin("binkd-srif-wrapper"));
  std::vector<std::string> env = {"TZ=UTC"};
  for (const auto& [k, v] : Env("1-8")) env.push_back(k + "=" + v);
  testsupport::BinkdDaemon daemon({testsupport::kBinkd, "-s", cfg}, env, serving + "/binkd.out");
  ASSERT_TRUE(daemon.Running());
  ASSERT_TRUE(testsupport::WaitUntilAccepting(port))
      << testsupport::ReadFileText(serving + "/binkd.log");

  std::vector<std::string> dirs;
  for (int n = 1; n <= kTasks; ++n) {
    dirs.push_back(Host("C:\\CALLER" + std::to_string(n)));
    testsupport::BinkdNodeConfig(dirs.back(), Caller(n), "Caller " + std::to_string(n), 0,
                                 {{"2:5020/1", port}}, "");
    testsupport::WriteFileText(dirs.back() + "/outb/139c0001.req",
                               "FILE" + std::to_string(n) + ".ZIP\r\n");
  }
  std::vector<testsupport::RunResult> polls(kTasks);
  std::vector<std::thread> threads;
  for (int n = 1; n <= kTasks; ++n)
    threads.emplace_back([&, n] {
      testsupport::RunOptions o;
      o.args = {"-p", "-P", "2:5020/1", dirs[n - 1] + "/binkd.cfg"};
      o.env = {{"PATH", "/usr/sbin:/usr/bin:/bin"}};
      o.workDir = dirs[n - 1];
      o.timeoutSeconds = 60;
      polls[n - 1] = testsupport::RunProgram(testsupport::kBinkd, o);
    });
  for (auto& t : threads) t.join();
  daemon.Stop();
  std::string log = testsupport::ReadFileText(serving + "/binkd.log");

  for (int n = 1; n <= kTasks; ++n) {
    SCOPED_TRACE("caller " + std::to_string(n));
    EXPECT_FALSE(polls[n - 1].timedOut);
    std::string inb = dirs[n - 1] + "/inb";
    std::vector<std::string> got;
    for (const auto& name : testsupport::ListDir(inb))
      if (name != ".keep") got.push_back(name);
    // Its file and one report packet, nothing of the others.
    ASSERT_EQ(got.size(), 2u) << testing::PrintToString(got) << log;
    EXPECT_EQ(got[0].substr(2), "F6B34A.PKT");
    EXPECT_EQ(got[1], "FILE" + std::to_string(n) + ".ZIP");
    EXPECT_EQ(testsupport::ReadFileText(inb + "/" + got[1]), std::string(100 * n, char('a' + n)));
    std::string report = Body(testsupport::ReadFileText(inb + "/" + got[0]));
    EXPECT_NE(report.find("Dear Caller " + std::to_string(n) + " (" + Caller(n) + ", "),
              std::string::npos)
        << report;
  }
  for (const auto& name : testsupport::ListDir(Host("C:\\MCM")))
    EXPECT_EQ(name.rfind("SRIF.", 0), std::string::npos) << name;
}

TEST_F(BinkdWrapper, AllTasksBusyAnswersNothingAfterTheWait) {
  std::string srif = Session(1, "FILE1.ZIP\n");
  // Another session holds both tasks of the set.
  std::vector<int> held;
  for (int t = 1; t <= 2; ++t) {
    std::string lock = Host("C:\\MCM") + "/zovtask." + std::to_string(t) + ".lock";
    int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    held.push_back(fd);
  }
  auto env = Env("1,2");
  env["ZOVTASKWAIT"] = "0";
  auto r = Wrap(srif, env);
  for (int fd : held) close(fd);
  EXPECT_EQ(r.exitCode, 75);
  EXPECT_NE(r.err.find("all tasks of ' 1 2' stayed busy for 0 s; this request is not answered"),
            std::string::npos)
      << r.err;
  // zovix did not run: no response list, no SRIF copy, no caller counted.
  EXPECT_FALSE(testsupport::FileExists(Host("C:\\BINKD\\S1") + "/139c0002.rsp"));
  EXPECT_FALSE(z.Exists("C:\\MCM\\SRIF.$1"));
  EXPECT_FALSE(z.Exists("C:\\ZOV\\ALLNODES.ZOV"));

  // Once a task is free again the next session is served on it.
  r = Wrap(srif, env);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ResponseOf(1).find("FILE1.ZIP"), std::string::npos);
}

TEST_F(BinkdWrapper, MistakesAreNamedOnStandardError) {
  std::string srif = Session(1, "FILE1.ZIP\n");
  // The wrapper alone, without zovix beside it or on PATH.
  std::string lone = Host("C:\\LONE") + "/binkd-srif-wrapper";
  testsupport::WriteFileText(lone,
                             testsupport::ReadFileText(Installed::Get().Bin("binkd-srif-wrapper")));
  chmod(lone.c_str(), 0755);
  const std::string wrapper = Installed::Get().Bin("binkd-srif-wrapper");
  struct Case {
    const char* what;
    std::string wrapper;
    std::map<std::string, std::string> change;
    std::string arg;
    int code;
    std::string message;
  } cases[] = {
      {"no zovix", lone, {}, srif, 69, "zovix not found beside " + lone + " nor on PATH"},
      {"no SRIF", wrapper, {}, Host("C:\\NOSUCH"), 64, "no readable SRIF file given"},
      {"no MCM",
       wrapper,
       {{"MCM", Host("C:\\NOSUCH")}},
       srif,
       64,
       "MCM must name the mailer directory"},
      {"bad task set",
       wrapper,
       {{"TASKS", "1-x"}},
       srif,
       64,
       "TASKS: '1-x' is not a task number or range"},
  };
  for (const auto& c : cases) {
    auto env = Env("1-8");
    for (const auto& [k, v] : c.change) env[k] = v;
    auto r = Wrap(c.arg, env, c.wrapper);
    EXPECT_EQ(r.exitCode, c.code) << c.what << r.err;
    EXPECT_NE(r.err.find("binkd-srif-wrapper: " + c.message), std::string::npos) << c.what << r.err;
  }
  // Task numbers are 1 to 255, and the words are no file name patterns.
  const std::pair<std::string, std::string> badSets[] = {
      {"1-99999999999", "'1-99999999999': task numbers are 1 to 255"},
      {"0 1", "'0': task numbers are 1 to 255"},
      {"*", "'*' is not a task number or range"},
      {"4-1", "'4-1' runs backwards; write it as 1-4"},
  };
  for (const auto& [tasks, message] : badSets) {
    auto r = Wrap(srif, Env(tasks));
    EXPECT_EQ(r.exitCode, 64) << tasks << r.err;
    EXPECT_EQ(r.err, "binkd-srif-wrapper: TASKS: " + message + "\n") << tasks;
  }
  EXPECT_FALSE(testsupport::FileExists(Host("C:\\BINKD\\S1") + "/139c0002.rsp"));
}

// Killed while zovix works (binkd's session ended, a signal to the wrong
// process), the wrapper must not free the task: zovix holds its lock until
// it ends, so another session waits for another task.
TEST_F(BinkdWrapper, TheTaskStaysTakenUntilZovixEndsThoughTheWrapperIsKilled) {
  std::string srif = Session(1, "FILE1.ZIP\n");
  const std::string dir = Host("C:\\STUB");
  // A zovix that tells its parent (the wrapper) and works until told to end.
  const std::string stub = dir + "/zovix";
  testsupport::WriteFileText(
      stub, "#!/bin/sh\necho $PPID > " + dir +
                "/wrapper.pid\n"
                "n=0\nwhile [ ! -e " +
                dir + "/end ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done\n");
  chmod(stub.c_str(), 0755);
  auto env = Env("1");
  env["ZOVIXEXE"] = stub;
  env["ZOVTASKWAIT"] = "0";
  testsupport::RunResult first;
  std::thread session([&] { first = Wrap(srif, env); });
  std::string pid;
  for (int i = 0; i < 400 && pid.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    pid = testsupport::ReadFileText(dir + "/wrapper.pid");
  }
  EXPECT_FALSE(pid.empty());
  if (!pid.empty()) kill(std::stoi(pid), SIGKILL);
  // The wrapper is gone, its zovix works on: the task is still taken.
  auto other = env;
  other["ZOVIXEXE"] = "/bin/true";
  auto second = Wrap(Session(2, "FILE2.ZIP\n"), other);
  testsupport::WriteFileText(dir + "/end", "");
  session.join();
  EXPECT_EQ(second.exitCode, 75) << second.err;
  EXPECT_EQ(first.exitCode, 128 + SIGKILL);
  // Once zovix has ended the task is free again.
  EXPECT_EQ(Wrap(Session(2, "FILE2.ZIP\n"), other).exitCode, 0);
}

}  // namespace
}  // namespace zovixe2e
