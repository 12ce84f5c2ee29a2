// zovcfg as the sysop runs it: the commented sample sources all make their
// files, --help answers with exit 0, an output that exists under another
// case of its name is replaced there, and show refuses a file of another
// kind.
#include <gtest/gtest.h>

#include <tuple>

#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

testsupport::RunResult Zovcfg(std::vector<std::string> args) {
  testsupport::RunOptions o;
  o.args = std::move(args);
  return testsupport::RunProgram(ZOVCFG_EXE, o);
}

const std::string kSample = std::string(ZOV_SOURCE_DIR) + "/examples/sample/ZOV/";

TEST(ZovcfgE2e, EverySampleSourceMakesItsFileAndShowsBack) {
  testsupport::TempDir dir;
  for (const auto& [kind, source, output] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"setup", "setup.txt", "SETUP.ZOV"},
           {"messages", "messages.txt", "messages.zov"},
           {"template", "template.txt", "TEMPLATE.ZOV"},
           {"limits", "limits.txt", "MESAMIS.ZOV"}}) {
    auto made = Zovcfg({"make", kind, kSample + source, dir / output});
    ASSERT_EQ(made.exitCode, 0) << kind << made.err;
    auto shown = Zovcfg({"show", kind, dir / output});
    ASSERT_EQ(shown.exitCode, 0) << kind << shown.err;
    testsupport::WriteFileText(dir / (kind + ".shown"), shown.out);
    // What show prints, make reads back to a file that shows the same.
    ASSERT_EQ(Zovcfg({"make", kind, dir / (kind + ".shown"), dir / (output + ".again")}).exitCode,
              0);
    EXPECT_EQ(Zovcfg({"show", kind, dir / (output + ".again")}).out, shown.out) << kind;
  }
}

// Every key that show prints (every field of the record) is explained in the
// commented sample source, given or commented out.
TEST(ZovcfgE2e, TheSampleSourcesNameEveryKey) {
  testsupport::TempDir dir;
  for (const auto& [kind, source, output] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"setup", "setup.txt", "SETUP.ZOV"}, {"limits", "limits.txt", "MESAMIS.ZOV"}}) {
    ASSERT_EQ(Zovcfg({"make", kind, kSample + source, dir / output}).exitCode, 0);
    std::string shown = Zovcfg({"show", kind, dir / output}).out;
    std::string sample = testsupport::ReadFileText(kSample + source);
    size_t pos = 0;
    while ((pos = shown.find(" = ", pos)) != std::string::npos) {
      size_t start = shown.rfind('\n', pos);
      std::string key = shown.substr(start == std::string::npos ? 0 : start + 1,
                                     pos - (start == std::string::npos ? 0 : start + 1));
      pos += 3;
      if (key.rfind("cdDrive", 0) == 0 && key != "cdDrive1" && key != "cdDrive2")
        continue;  // "... up to cdDrive10"
      EXPECT_NE(sample.find(key + " ="), std::string::npos) << source << " lacks " << key;
    }
  }
}

// The directories of the sample task record end in a backslash, as zovcfg
// stores them: the programs put a file name right behind them.
TEST(ZovcfgE2e, TheSampleDirectoriesEndInABackslash) {
  const std::string sample = testsupport::ReadFileText(kSample + "setup.txt");
  for (const char* key : {"workDir = ", "holdDir = "}) {
    size_t at = sample.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    size_t end = sample.find('\n', at);
    EXPECT_EQ(sample[end - 1], '\\') << sample.substr(at, end - at);
  }
}

TEST(ZovcfgE2e, HelpAndUsage) {
  for (const char* h : {"--help", "-h"}) {
    auto r = Zovcfg({h});
    EXPECT_EQ(r.exitCode, 0) << h;
    EXPECT_EQ(r.out.rfind("usage: zovcfg make KIND SOURCE.txt OUTPUT\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  auto wrong = Zovcfg({"frobnicate"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_NE(wrong.err.find("usage: zovcfg"), std::string::npos);
}

TEST(ZovcfgE2e, AnOutputUnderAnotherCaseIsReplacedThere) {
  testsupport::TempDir dir;
  testsupport::WriteFileText(dir / "MESAMIS.ZOV", "old");
  auto r = Zovcfg({"make", "limits", kSample + "limits.txt", dir / "mesamis.zov"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(testsupport::ListDir(dir.path()), std::vector<std::string>{"MESAMIS.ZOV"});
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "MESAMIS.ZOV").size(), 2u * 63);
}

TEST(ZovcfgE2e, ShowRefusesAFileOfAnotherKind) {
  testsupport::TempDir dir;
  ASSERT_EQ(Zovcfg({"make", "messages", kSample + "messages.txt", dir / "messages.zov"}).exitCode,
            0);
  auto r = Zovcfg({"show", "setup", dir / "messages.zov"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zovcfg: " + (dir / "messages.zov") +
                       ": not a file of 1880-byte [task N] records (2221 bytes)\n");
}

// A file that cannot be read (a directory, a missing file) is refused with
// the reason, for every kind and for the source of make alike.
TEST(ZovcfgE2e, AFileThatCannotBeReadIsRefusedWithTheReason) {
  testsupport::TempDir dir;
  const std::string missing = dir / "none.txt";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"show", "packet", dir.path()}, "zovcfg: cannot read " + dir.path() + ": Is a directory\n"},
      {{"show", "setup", dir.path()}, "zovcfg: cannot read " + dir.path() + ": Is a directory\n"},
      {{"make", "setup", dir.path(), dir / "SETUP.ZOV"},
       "zovcfg: cannot read " + dir.path() + ": Is a directory\n"},
      {{"show", "limits", missing},
       "zovcfg: cannot read " + missing + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    auto r = Zovcfg(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.error);
  }
  EXPECT_FALSE(testsupport::FileExists(dir / "SETUP.ZOV"));
}

}  // namespace
