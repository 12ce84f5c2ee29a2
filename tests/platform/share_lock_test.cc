// DOS sharing modes between opens, in one process and across processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "drive_fixture.h"
#include "platform/file.h"

namespace platform {
namespace {

using Sharing = DriveTest;

// The arguments of one open, kept as data so that a table row can name both the open already in
// force and the one tried against it.
struct Open {
  Mode mode;
  Access access;
  Share share;
};

const Open kInputShared{Mode::Input, Access::Default, Share::DenyNone};
const Open kInputCompat{Mode::Input, Access::Default, Share::Compat};
const Open kReadDenyWrite{Mode::Input, Access::Default, Share::DenyWrite};
const Open kReadDenyAll{Mode::Binary, Access::Read, Share::DenyAll};
const Open kAppendShared{Mode::Append, Access::Default, Share::DenyNone};
const Open kOutputShared{Mode::Output, Access::Default, Share::DenyNone};
const Open kOutputDenyWrite{Mode::Output, Access::Default, Share::DenyWrite};
const Open kRandomDenyRead{Mode::Random, Access::ReadWrite, Share::DenyRead};

// Both sides of a case go through this one path, so they meet on the same file. The File returned
// owns the open: a caller that drops it at once also ends its sharing claim.
File OpenWith(const Open& o) { return File::Open("C:\\SHARED.TXT", {o.mode, o.access, o.share}); }

// `held` is opened first and `tried` second, and the order matters: a deny-write reader refuses a
// later appender, and an appender already there refuses a later deny-write reader. These are
// separate rows.
struct Case {
  const char* what;
  Open held, tried;
  bool allowed;
};

const Case kCases[] = {
    {"readers share", kInputShared, kInputShared, true},
    {"reader beside a deny-write reader", kReadDenyWrite, kInputShared, true},
    {"writer against deny write", kReadDenyWrite, kAppendShared, false},
    {"output against deny write", kReadDenyWrite, kOutputShared, false},
    {"deny write against a writer", kAppendShared, kReadDenyWrite, false},
    {"appenders share", kAppendShared, kAppendShared, true},
    {"reader against deny all", kReadDenyAll, kInputShared, false},
    {"deny all against a reader", kInputCompat, kReadDenyAll, false},
    {"reader against deny read", kRandomDenyRead, kInputShared, false},
    {"writer beside deny read", kRandomDenyRead, kAppendShared, true},
    {"deny write against deny write readers", kReadDenyWrite, kReadDenyWrite, true},
    {"compatibility opens share", kInputCompat, kOutputShared, true},
};

TEST_F(Sharing, ModesWithinOneProcess) {
  for (const auto& c : kCases) {
    Write("c/SHARED.TXT", "data\r\n");
    // `held` has to stay a named variable, since it keeps the first open in force while the second
    // is tried. It goes at the end of each turn, before the next row rewrites the file.
    File held = OpenWith(c.held);
    int error = DOS_ERROR_OF(OpenWith(c.tried));
    EXPECT_EQ(error, c.allowed ? 0 : kPermissionDenied) << c.what;
  }
}

TEST_F(Sharing, RefusedOutputOpenLeavesTheFileAlone) {
  Write("c/SHARED.TXT", "precious\r\n");
  File held = OpenWith(kReadDenyWrite);
  EXPECT_EQ(DOS_ERROR_OF(OpenWith(kOutputDenyWrite)), kPermissionDenied);
  // An Output open empties the file when it succeeds, so the sharing check has to come before the
  // truncation. The ten old bytes must survive the refusal.
  EXPECT_EQ(Read("c/SHARED.TXT"), "precious\r\n");
  held.Close();
  // The temporary File closes at the end of this statement, so the text is complete when it is
  // read back. Nothing of the longer old content may remain behind the three new bytes.
  OpenWith(kOutputDenyWrite).Print("new");
  EXPECT_EQ(Read("c/SHARED.TXT"), "new");
}

// A child process holds the file open in one mode until told to let go.
class Holder {
 public:
  explicit Holder(const Open& mode) {
    // `ready` carries one byte from child to parent, 'y' once the file is open or 'n' if the open
    // threw. `release` carries no data: its closing is the signal to let go.
    int ready[2], release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // The child must drop its own copy of the write end. Otherwise its read on `release` would
      // never see end of file, and the destructor would wait forever.
      close(release[1]);
      char ok = 'n';
      try {
        File f = OpenWith(mode);
        ok = 'y';
        (void)!write(ready[1], &ok, 1);
        (void)!read(release[0], &ok, 1);
      } catch (...) {
        (void)!write(ready[1], &ok, 1);
      }
      // By now the try block has ended and `f` is closed. `_exit` keeps the child from running the
      // test program's own exit handlers or returning into the tests.
      _exit(0);
    }
    // With this copy closed, a child that dies before it reports gives the read below an end of
    // file instead of blocking it.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 0;
    EXPECT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    close(ready[0]);
  }
  // Closing the pipe wakes the child, and the wait lasts until it has exited. After the destructor
  // the other process therefore holds nothing, which the next table row and the reopening test
  // rely on.
  ~Holder() {
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

TEST_F(Sharing, ModesBetweenTwoProcesses) {
  for (const auto& c : kCases) {
    Write("c/SHARED.TXT", "data\r\n");
    Holder other(c.held);
    int error = DOS_ERROR_OF(OpenWith(c.tried));
    EXPECT_EQ(error, c.allowed ? 0 : kPermissionDenied) << c.what;
  }
}

TEST_F(Sharing, AnOpenSucceedsOnceTheOtherProcessCloses) {
  Write("c/SHARED.TXT", "data\r\n");
  {
    Holder other(kReadDenyAll);
    EXPECT_EQ(DOS_ERROR_OF(OpenWith(kInputShared)), kPermissionDenied);
  }
  EXPECT_EQ(OpenWith(kInputShared).LineInput(), "data");
}

}  // namespace
}  // namespace platform
