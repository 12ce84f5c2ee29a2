/*
 * Checks what the simulated machine tells a program about DOS version, multitasker, processor,
 * printer and environment, and how the program ends. ResetAll either takes a ready configuration
 * or reads the environment again, so a test changes a setting, resets and then queries. The exit
 * test runs in a child process and leaves its evidence in files.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "drive_fixture.h"
#include "platform/config.h"
#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {
namespace {

// Starts from the environment's configuration and replaces only the multitasker and the DOS
// version, which is 6.22 unless given.
Config With(const char* multitasker, int major = 6, int minor = 22) {
  Config c = ConfigFromEnvironment();
  c.multitasker = multitasker;
  c.dosMajor = major;
  c.dosMinor = minor;
  return c;
}

TEST(Machine, DosVersionAndMultitaskerAnswers) {
  struct Case {
    const char* multitasker;
    int major, minor;
    // The major version is in the low byte and the minor in the high byte: 6.22 gives 0x1606 and
    // 20.30 gives 0x1E14. In ax160a the value 0x160A is the request coming back unchanged, meaning
    // nobody answered, while 0 means Windows did. Standard mode answers that call but leaves
    // al1600 at 0.
    uint16_t version;
    uint8_t al, desqview;
    uint16_t ax160a;
    uint8_t al1600;
  } cases[] = {
      {"none", 6, 22, 0x1606, 6, 0xFF, 0x160A, 0x00},
      {"desqview", 6, 22, 0x1606, 6, 0x02, 0x160A, 0x00},
      {"windows", 6, 22, 0x1606, 6, 0xFF, 0x0000, 0x03},
      {"winstd", 5, 0, 0x0005, 5, 0xFF, 0x0000, 0x00},
      {"none", 20, 30, 0x1E14, 20, 0xFF, 0x160A, 0x00},
  };
  for (const auto& c : cases) {
    testing::ResetAll(With(c.multitasker, c.major, c.minor));
    EXPECT_EQ(TrueDosVersion(), c.version) << c.multitasker;
    EXPECT_EQ(DosVersionAl(), c.al);
    EXPECT_EQ(DesqviewPresenceAl(), c.desqview) << c.multitasker;
    EXPECT_EQ(Int2F160A(), c.ax160a) << c.multitasker;
    EXPECT_EQ(Int2F1600(), c.al1600) << c.multitasker;
  }
}

TEST(Machine, EnvironmentSettings) {
  ::setenv("ZOVDOSVER", "20.30", 1);
  ::setenv("ZOVMACHINE", "cpu=386,fpu=0,video=mono", 1);
  testing::ResetAll();
  EXPECT_EQ(TrueDosVersion(), 0x1E14);
  EXPECT_EQ(CpuType(), 386);
  EXPECT_EQ(FpuType(), 0);
  ::unsetenv("ZOVDOSVER");
  ::unsetenv("ZOVMACHINE");
  // The settings are read only at a reset, so the defaults come back here and not when the
  // variables are removed.
  testing::ResetAll();
  EXPECT_EQ(TrueDosVersion(), 0x1606);
  EXPECT_EQ(CpuType(), 486);
  EXPECT_EQ(FpuType(), 387);
}

TEST(Machine, TimeSliceYieldsWithoutMovingTheClock) {
  testing::ResetAll();
  testing::SetVirtualClock({1995, 5, 20, 6, 10, 0, 0, 0});
  ReleaseTimeSlice();
  EXPECT_EQ(TimeText(), "10:00:00");
  EXPECT_EQ(testing::TraceEvents(), (std::vector<std::string>{"timeslice"}));
}

TEST(Machine, SmallQueries) {
  testing::ResetAll();
  EXPECT_EQ(IcaByte(0, 3, 0), 0);
  // A first argument of 1 stores and 0 reads. Only the low byte of 0x1FF is kept, and it stays
  // until the next ResetAll. The positions 0 and 17 are refused with -1.
  EXPECT_EQ(IcaByte(1, 3, 0x1FF), 0xFF);
  EXPECT_EQ(IcaByte(0, 3, 0), 0xFF);
  EXPECT_EQ(IcaByte(0, 0, 0), -1);
  EXPECT_EQ(IcaByte(1, 17, 5), -1);
  EXPECT_EQ(PrinterReady(1), 0);
  char a0[] = "zovix", a1[] = "FD", a2[] = "/srv/fido";
  char* argv[] = {a0, a1, a2, nullptr};
  // The program name is left out and the arguments are joined with single blanks.
  EXPECT_EQ(CommandTail(3, argv), "FD /srv/fido");
  EXPECT_EQ(CommandTail(1, argv), "");
  ::setenv("ZOV_TEST_VALUE", "x y", 1);
  EXPECT_EQ(GetEnv("ZOV_TEST_VALUE").value_or(""), "x y");
  EXPECT_FALSE(GetEnv("ZOV_TEST_UNSET_VALUE"));
  testing::ResetAll();
  EXPECT_EQ(IcaByte(0, 3, 0), 0);  // reset
}

TEST(Machine, ExitRunsTheFinishingHooksThenExits) {
  testsupport::TempDir tmp("zovexit-");
  std::string marker = tmp / "finished";
  std::string trace = tmp / "trace";
  // Exit ends the process, so it is called in a child and the parent reads the result from the
  // exit status and the files.
  pid_t pid = fork();
  if (pid == 0) {
    ::setenv("ZOVTRACE", trace.c_str(), 1);
    testing::ResetAll();
    // This hook overwrites the file and the other one appends. Only if this one runs last does its
    // line stand alone; in the opposite order both lines would remain.
    internal::RegisterAtExit([&] { testsupport::WriteFileText(marker, "first registered\n"); });
    internal::RegisterAtExit([&] { testsupport::AppendFileText(marker, "last registered\n"); });
    Exit(7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  // Reverse order of registration: the last registered runs first.
  EXPECT_EQ(testsupport::ReadFileText(marker), "first registered\n");
  EXPECT_NE(testsupport::ReadFileText(trace).find(" exit 7\n"), std::string::npos);
}

}  // namespace
}  // namespace platform
