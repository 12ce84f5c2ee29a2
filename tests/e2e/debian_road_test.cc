// The README's road behind Debian's binkd, followed as a new sysop follows
// it: its layout, drive map, McMail files, setup keys and task loop, its
// binkd exec line, its crashmail.prefs and its crontab are taken from the
// README itself (with the temporary directory in place of /var/spool/ftn,
// /srv/files and /media/cdrom0), and run with the installed programs, real
// binkd and real crashmail.  A caller asks for a file of a disc that is not
// mounted; after the disc is mounted and the daily order has run, the
// caller's next session brings the file and the notice.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "installed.h"
#include "support/binkd_node.h"
#include "support/crashmail.h"
#include "support/files.h"
#include "support/peer_required.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zovixe2e {
namespace {

namespace fs = std::filesystem;

// The code blocks (lines indented by four blanks, without the indent) of the
// README's section on Debian's binkd.
std::vector<std::vector<std::string>> DebianBlocks(const std::string& readme) {
  size_t from = readme.find("## Behind Debian's packaged binkd service");
  size_t to = readme.find("\n## ", from + 1);
  std::istringstream in(readme.substr(from, to - from));
  std::vector<std::vector<std::string>> blocks;
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    bool code = line.rfind("    ", 0) == 0;
    if (code && !inBlock) blocks.emplace_back();
    if (code) blocks.back().push_back(line.substr(4));
    inBlock = code;
  }
  return blocks;
}

// The block whose first line begins with the text.
std::vector<std::string> BlockOf(const std::vector<std::vector<std::string>>& blocks,
                                 const std::string& text) {
  for (const auto& b : blocks)
    if (!b.empty() && b[0].rfind(text, 0) == 0) return b;
  ADD_FAILURE() << "no block of the README begins with " << text;
  return {};
}

// The first block with a line that holds the text.
std::vector<std::string> BlockWith(const std::vector<std::vector<std::string>>& blocks,
                                   const std::string& text) {
  for (const auto& b : blocks)
    for (const auto& line : b)
      if (line.find(text) != std::string::npos) return b;
  ADD_FAILURE() << "no block of the README holds " << text;
  return {};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// The files of a directory, with their contents, one after the other.
std::string AllOf(const std::string& dir) {
  std::string all;
  for (const auto& name : testsupport::ListDir(dir))
    if (fs::is_regular_file(dir + "/" + name)) all += testsupport::ReadFileText(dir + "/" + name);
  return all;
}

class DebianRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    spool_ = root_.MakeDir("var/spool/ftn");
    files_ = root_.MakeDir("srv/files");
    cdrom_ = root_.MakeDir("media/cdrom0");
    // What Debian's binkd package leaves: the spool with its inbound and
    // outbound.
    root_.MakeDir("var/spool/ftn/inb");
    root_.MakeDir("var/spool/ftn/outb");
    testsupport::WriteFileText(files_ + "/PUB/HD.ZIP", "a file on the hard disk");
    testsupport::WriteFileText(disc_ / "PUB/FILE1.ZIP", std::string(1536, 'f'));
    testsupport::WriteFileText(disc_ / "README.TXT", "the disc");
  }

  // A README text with this machine's places in it.
  std::string Here(std::string text) const {
    const std::pair<std::string, std::string> places[] = {
        {"$(command -v sudo) ", ""},
        {"/usr/local/bin/", Installed::Get().Bin("")},
        {"/var/spool/ftn", spool_},
        {"/srv/files", files_},
        {"/media/cdrom0", cdrom_}};
    for (const auto& [from, to] : places)
      for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
  }
  // Runs shell lines as the sysop would type them.
  testsupport::RunResult Shell(const std::string& lines,
                               const std::map<std::string, std::string>& env = {}) const {
    testsupport::RunOptions o;
    o.args = {"-ec", lines};
    o.env = {{"PATH", Installed::Get().Bin("") + ":/usr/bin:/bin"}, {"HOME", spool_}};
    for (const auto& [k, v] : env) o.env[k] = v;
    o.workDir = spool_;
    o.timeoutSeconds = 60;
    return testsupport::RunProgram("/bin/sh", o);
  }
  // The crontab: its variables, and each job run as cron runs it.
  testsupport::RunResult Cron(const std::string& job) const { return Shell(job, cronEnv_); }
  void MountDisc() const { fs::copy(disc_.path(), cdrom_, fs::copy_options::recursive); }
  void EjectDisc() const {
    for (const auto& entry : fs::directory_iterator(cdrom_)) fs::remove_all(entry.path());
  }
  // A session of the caller with the serving node.
  void Poll() const {
    testsupport::RunOptions o;
    o.args = {"-p", "-P", "2:5020/1", callerCfg_};
    o.env = {{"PATH", "/usr/sbin:/usr/bin:/bin"}};
    o.workDir = caller_;
    o.timeoutSeconds = 60;
    auto r = testsupport::RunProgram(testsupport::kBinkd, o);
    EXPECT_FALSE(r.timedOut);
  }
  std::string Inbound() const { return caller_ + "/inb"; }

  testsupport::TempDir root_{"zov-debian-"};
  testsupport::TempDir disc_{"zov-disc-"};
  std::string spool_, files_, cdrom_;
  std::string caller_ = root_ / "caller", callerCfg_;
  std::map<std::string, std::string> cronEnv_;
  std::vector<std::string> cronJobs_;
};

TEST_F(DebianRoad, ARequestForAFileOfAnUnmountedDiscIsAnsweredAfterTheMountAndTheDailyOrder) {
  ZOV_REQUIRE_PROGRAM(testsupport::kBinkd);
  ZOV_REQUIRE_PROGRAM(testsupport::kCrashmailPath);
  ASSERT_EQ(Installed::Get().Result().exitCode, 0) << Installed::Get().Result().err;
  const std::string readme = testsupport::ReadFileText(std::string(ZOV_SOURCE_DIR) + "/README.md");
  EXPECT_EQ(readme.find("binkd.conf"), std::string::npos);  // Debian's is binkd.cfg
  const auto blocks = DebianBlocks(readme);

  // The layout (ownership aside: the test is not the ftn user).
  std::string layout;
  for (const auto& line : BlockWith(blocks, "mkdir -p zov"))
    if (line.find("chown") == std::string::npos) layout += line + "\n";
  auto made = Shell(Here(layout));
  ASSERT_EQ(made.exitCode, 0) << made.err;
  for (const char* dir : {"zov", "mcm", "sema", "work", "tmp", "netmail", "hold", "bad"})
    EXPECT_TRUE(fs::is_directory(spool_ + "/" + dir)) << dir;

  // The drive map, the McMail file, the file areas and the task record.
  testsupport::WriteFileText(spool_ + "/zov/DRIVES.TXT", Here(Joined(BlockOf(blocks, "C:="))));
  testsupport::WriteFileText(spool_ + "/mcm/MCMAIL1.CFG", Here(Joined(BlockOf(blocks, "Sysop "))));
  fs::copy(std::string(ZOV_SOURCE_DIR) + "/examples/sample/ZOV", spool_ + "/zov",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  testsupport::WriteFileText(spool_ + "/zov/PUBLIC.LST", Joined(BlockOf(blocks, "F:\\PUB")));
  {
    // The keys the README sets replace the sample's.
    std::vector<std::string> keys = BlockOf(blocks, "sysopName = ");
    std::istringstream sample(testsupport::ReadFileText(spool_ + "/zov/setup.txt"));
    std::string setup;
    for (std::string line; std::getline(sample, line);) {
      bool replaced = false;
      for (const auto& k : keys)
        if (line.rfind(k.substr(0, k.find(" = ") + 3), 0) == 0) replaced = true;
      if (!replaced) setup += line + "\n";
    }
    testsupport::WriteFileText(spool_ + "/zov/setup.txt", setup + Joined(keys));
  }
  auto tasks = Shell(Here(Joined(BlockWith(blocks, "zovcfg make setup"))));
  ASSERT_EQ(tasks.exitCode, 0) << tasks.out << tasks.err;
  for (int n = 1; n <= 5; ++n)
    EXPECT_TRUE(testsupport::FileExists(spool_ + "/mcm/MCMAIL" + std::to_string(n) + ".CFG"));
  testsupport::WriteFileText(spool_ + "/crashmail.prefs",
                             Here(Joined(BlockOf(blocks, "SYSOP \""))));

  // The crontab of ftn: its variables and its job.
  for (const auto& line : BlockOf(blocks, "ZOVDRIVES=")) {
    size_t eq = line.find('=');
    if (line.empty() || line[0] == '#') continue;
    if (eq != std::string::npos && line.find(' ') > eq) {
      cronEnv_[line.substr(0, eq)] = Here(line.substr(eq + 1));
      continue;
    }
    std::istringstream fields(line);
    std::string skip;
    for (int i = 0; i < 5; ++i) fields >> skip;
    std::string job;
    std::getline(fields, job);
    cronJobs_.push_back(Here(job));
  }
  ASSERT_EQ(cronJobs_.size(), 1u);
  cronEnv_["PATH"] = "/usr/bin:/bin";  // cron's own
  cronEnv_["SHELL"] = "/bin/sh";

  // binkd: the serving node with the README's exec line, the caller with a
  // session password.
  std::string exec;
  for (const auto& line : BlockOf(blocks, "exec \"env TASKS="))
    if (line.rfind("exec \"", 0) == 0) exec = line.substr(6, line.find(" *S\"") - 6);
  ASSERT_FALSE(exec.empty());
  const int port = testsupport::FreePort();
  testsupport::BinkdNodeConfig(spool_, "2:5020/1", "Sam Sysop", port, {{"2:5020/2", 0}},
                               Here(exec));
  callerCfg_ =
      testsupport::BinkdNodeConfig(caller_, "2:5020/2", "John Smith", 0, {{"2:5020/1", port}}, "");
  testsupport::BinkdDaemon binkd({testsupport::kBinkd, "-s", spool_ + "/binkd.cfg"},
                                 {"PATH=/usr/sbin:/usr/bin:/bin", "TZ=UTC"}, spool_ + "/binkd.out");
  ASSERT_TRUE(binkd.Running());
  ASSERT_TRUE(testsupport::WaitUntilAccepting(port))
      << testsupport::ReadFileText(spool_ + "/binkd.log");

  // The disc is registered while it is mounted, then ejected; the night's
  // index is built without it.
  MountDisc();
  auto imported =
      Cron("cd " + spool_ + "/work && " + Installed::Get().Bin("zovindex") + " /CDIMPORT");
  ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
  ASSERT_TRUE(testsupport::FileExists(spool_ + "/zov/CD_VOL1.ZOV"));
  EjectDisc();
  auto night = Cron(cronJobs_[0]);
  ASSERT_EQ(night.exitCode, 0) << night.out << night.err;

  // The caller asks for the disc's file: the report says it is queued.
  testsupport::WriteFileText(caller_ + "/outb/139c0001.req", "FILE1.ZIP\r\n");
  Poll();
  const std::string log = testsupport::ReadFileText(spool_ + "/binkd.log");
  EXPECT_FALSE(testsupport::FileExists(Inbound() + "/FILE1.ZIP"));
  EXPECT_NE(AllOf(Inbound()).find("Names not found are queued as offline requests."),
            std::string::npos)
      << log;
  EXPECT_NE(testsupport::ReadFileText(spool_ + "/zov/OFFL_URQ.1").find("FILE1.ZIP   John Smith"),
            std::string::npos);
  for (const auto& name : testsupport::ListDir(Inbound()))
    if (name != ".keep") fs::remove(Inbound() + "/" + name);

  // The disc is mounted, the daily order runs, and the caller's next session
  // brings the file and the notice.
  MountDisc();
  auto daily = Cron(cronJobs_[0]);
  EXPECT_EQ(daily.exitCode, 0) << daily.out << daily.err;
  EXPECT_EQ(testsupport::ReadFileText(spool_ + "/hold/FILE1.ZIP"), std::string(1536, 'f'));
  Poll();
  binkd.Stop();
  EXPECT_EQ(testsupport::ReadFileText(Inbound() + "/FILE1.ZIP"), std::string(1536, 'f'))
      << testsupport::ReadFileText(spool_ + "/binkd.log")
      << testsupport::ReadFileText(spool_ + "/crashmail.log");
  EXPECT_NE(AllOf(Inbound()).find("Great, I found FILE1.ZIP and placed it on hold for you."),
            std::string::npos)
      << testsupport::ReadFileText(spool_ + "/crashmail.log");
  EXPECT_EQ(testsupport::ListDir(spool_ + "/bad"), std::vector<std::string>{});
}

}  // namespace
}  // namespace zovixe2e
