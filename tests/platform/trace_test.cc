/*
 * Checks where the ZOVTRACE setting sends the trace, with one child process per value. The child
 * redirects its standard error to a file, sets the environment and writes one event; the parent
 * then inspects the files left behind.
 */
#include "platform/trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testing.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// ZOVTRACE=1 (what a sysop writes to switch the trace on) and ZOVTRACE=-
// send the trace to standard error; any other value is the trace file.
TEST(Trace, OneOrADashMeansStandardErrorAnythingElseAFile) {
  struct Case {
    const char* value;
    bool toStderr;
  } cases[] = {{"1", true}, {"-", true}, {"trace.txt", false}, {"10", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    testsupport::TempDir tmp("zovtrace-");
    const std::string err = tmp / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
      // A relative trace name lands in the temporary directory this way. Exit status 2 makes the
      // parent's status check fail.
      if (::chdir(tmp.path().c_str()) != 0) _exit(2);
      int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, STDERR_FILENO);
      ::setenv("ZOVTRACE", c.value, 1);
      ::setenv("ZOVCLOCK", "1995-05-20 10:00:00", 1);
      testing::ResetAll();
      Trace("beep");
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> files = testsupport::ListDir(tmp.path());
    if (c.toStderr) {
      EXPECT_EQ(testsupport::ReadFileText(err), "10:00:00 beep\n");
      // The list must hold nothing else, so no file named "1" or "-" was created.
      EXPECT_EQ(files, std::vector<std::string>{"stderr"});
    } else {
      // "10" takes this branch: the whole value counts, not its first character.
      EXPECT_EQ(testsupport::ReadFileText(err), "");
      EXPECT_EQ(testsupport::ReadFileText(tmp / c.value), "10:00:00 beep\n");
    }
  }
  ::unsetenv("ZOVTRACE");
  ::unsetenv("ZOVCLOCK");
  testing::ResetAll();
}

}  // namespace
}  // namespace platform
