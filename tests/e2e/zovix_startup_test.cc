// What zovix says when it cannot do its job, where nobody watches the screen:
// the usage text, a task without a record (also in a SETUP.ZOV shorter than
// one record), an unusable drive map, a working directory it cannot write;
// and the files it creates keep the spelling the sysop gave them.
#include <cctype>
#include <set>

#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

class ZovixStartup : public ZovixTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
    Request("FILE1.ZIP\r\n");
  }
  std::vector<std::string> Work() const { return testsupport::ListDir(Host("C:\\WORK")); }
};

TEST_F(ZovixStartup, UsageTextLeavesNoFileBehind) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"/?"}, {"-h"}}) {
    z.WriteConfig();
    auto r = z.Run(ZOVIX_EXE, args, z.Env());
    EXPECT_EQ(r.exitCode, 0) << args[0];
    EXPECT_NE(r.out.find(" the external requestprocessor for FrontDoor 2.12, FD 2.20 "),
              std::string::npos)
        << args[0] << r.out;
    EXPECT_TRUE(Work().empty()) << args[0];
  }
}

TEST_F(ZovixStartup, NoRecordForTheTaskIsSaidOnStandardErrorToo) {
  struct Case {
    const char* what;
    std::string setupBytes;
  } cases[] = {
      // 900 bytes round to no record at all: the task has none.
      {"shorter than one record", std::string(900, '\0')},
      {"only another task", ""},
  };
  for (const auto& c : cases) {
    z.WriteConfig();
    z.WriteIndex();
    if (!c.setupBytes.empty()) {
      z.Write("C:\\ZOV\\SETUP.ZOV", c.setupBytes);
    } else {
      testsupport::SetupZovBuilder other = z.Setup();
      other.Task(2);
      testsupport::WriteSetupZov(Host("C:\\ZOV\\SETUP.ZOV"), {other});
    }
    auto r = z.Run(ZOVIX_EXE, FdArgs(), z.Env());
    EXPECT_EQ(r.exitCode, 255) << c.what;
    EXPECT_NE(r.out.find("No record for task 1 found !"), std::string::npos) << c.what << r.out;
    EXPECT_EQ(r.err, "No record for task 1 found !\n") << c.what;
    // No caller was refused or counted, and the semaphore is gone.
    EXPECT_FALSE(z.Exists("C:\\ZOV\\ALLNODES.ZOV")) << c.what;
    EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty()) << c.what;
  }
}

TEST_F(ZovixStartup, AnUnusableDriveMapIsNamedAndNothingIsWritten) {
  struct Case {
    std::string drives;
    std::string message;
  } cases[] = {
      {"garbage",
       "zovix: ZOVDRIVES: cannot read the entry 'garbage' (LETTER:=/HOSTDIR[,option...])\n"},
      {"C:=" + z.Root() + ",cdrm",
       "zovix: ZOVDRIVES: unknown option 'cdrm' in 'C:=" + z.Root() + ",cdrm'\n"},
      {"C:=" + z.Root() + "/nosuch",
       "zovix: ZOVDRIVES: the directory " + z.Root() + "/nosuch of drive C: does not exist\n"},
  };
  z.WriteConfig();
  z.WriteIndex();
  for (const auto& c : cases) {
    auto r =
        z.Run(ZOVIX_EXE, FdArgs(),
              {{"ZOVDRIVES", c.drives}, {"TASK", "1"}, {"ZOVIX", "C:\\ZOV"}, {"FD", "C:\\FD"}});
    EXPECT_EQ(r.exitCode, 1) << c.drives;
    EXPECT_EQ(r.err, c.message);
    EXPECT_TRUE(Work().empty()) << c.drives;
    EXPECT_FALSE(z.Exists("C:\\MAIL\\RESP.RSP")) << c.drives;
  }
}

// A working directory zovix cannot write (a home it cannot write and full
// disks have their own tests): standard error names zovix.err, the exit code
// is not 0.
TEST_F(ZovixStartup, AWorkingDirectoryThatCannotBeWrittenIsNamed) {
  z.WriteConfig();
  z.WriteIndex();
  auto env = z.Env();
  env["ZOVDRIVES"] = "C:=" + z.Root() + ";W:=" + Host("C:\\WORK") + ",readonly";
  auto r = z.Run(ZOVIX_EXE, FdArgs(), env);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("file-access-error (FILE: zovix.err)"), std::string::npos) << r.err;
  EXPECT_TRUE(Work().empty());
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
}

TEST_F(ZovixStartup, FilesItCreatesKeepTheSysopsSpelling) {
  z.Setup().LogFile("C:\\ZOV\\ZOVIX.LOG");
  z.WriteConfig();
  z.WriteIndex();
  // The sysop's files in other cases than the program spells them.
  z.Write("C:\\ZOV\\MESAMIS.ZOV", "");
  z.Write("C:\\ZOV\\AllNodes.Zov", "");
  z.Write("C:\\ZOV\\ZOVIX.RQ", "");
  z.Write("C:\\WORK\\ZOVIX.ERR", "");
  ASSERT_EQ(Run().exitCode, 0);
  for (const char* dir : {"C:\\ZOV", "C:\\WORK"}) {
    std::set<std::string> seen;
    for (const auto& name : testsupport::ListDir(Host(dir))) {
      std::string upper = name;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_TRUE(seen.insert(upper).second) << "second spelling of " << name << " in " << dir;
    }
  }
  EXPECT_EQ(testsupport::ReadFileText(Host("C:\\ZOV") + "/AllNodes.Zov").size(),
            formats::NodeStatsRecord::kSize);
  EXPECT_NE(testsupport::ReadFileText(Host("C:\\ZOV") + "/ZOVIX.RQ").find("FILE1.ZIP"),
            std::string::npos);
}

}  // namespace
}  // namespace zovixe2e
