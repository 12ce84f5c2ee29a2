// DOS sharing between processes.  Every open takes read locks (open file
// description locks, so each open is its own owner, also inside one process)
// on four bytes past any DOS file size: one for each access it holds and each
// deny it asks for.  It then looks for other opens' locks on the opposite
// bytes: its access against their denies, its denies against their access.
// The bytes are never part of the file and only this layer looks at them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/clock.h"
#include "platform/internal.h"

namespace platform::internal {
namespace {

enum : off_t { kHoldsRead = 0, kHoldsWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };
constexpr int kRetries = 3;

enum class Got { Lock, Conflict, Unsupported };

Got SetLock(int fd, short type, off_t offset, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + offset;
  fl.l_len = length;
  while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? Got::Conflict : Got::Unsupported;
  }
  return Got::Lock;
}

// Whether an open other than this one holds a lock on the byte.
bool HeldByOther(int fd, off_t offset) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + offset;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

// A file system without these locks (some network mounts) cannot keep
// sharing; the open then goes ahead as DOS without SHARE would.
Got TryOnce(int fd, bool read, bool write, bool denyRead, bool denyWrite) {
  bool mine[4] = {read, write, denyRead, denyWrite};
  for (off_t b = 0; b < 4; ++b) {
    if (!mine[b]) continue;
    Got got = SetLock(fd, F_RDLCK, b, 1);
    if (got == Got::Unsupported) return got;
    if (got == Got::Conflict) {
      SetLock(fd, F_UNLCK, 0, 4);
      return got;
    }
  }
  bool ok =
      !((read && HeldByOther(fd, kDeniesRead)) || (write && HeldByOther(fd, kDeniesWrite)) ||
        (denyRead && HeldByOther(fd, kHoldsRead)) || (denyWrite && HeldByOther(fd, kHoldsWrite)));
  if (!ok) SetLock(fd, F_UNLCK, 0, 4);
  return ok ? Got::Lock : Got::Conflict;
}

}  // namespace

// Takes the sharing locks for an open; false after the retries DOS makes
// (three, one clock tick apart) when another open's mode conflicts.
bool AcquireShare(int fd, bool read, bool write, bool denyRead, bool denyWrite,
                  const std::string& file) {
  for (int attempt = 0;; ++attempt) {
    if (TryOnce(fd, read, write, denyRead, denyWrite) != Got::Conflict) return true;
    if (attempt == kRetries) return false;
    Idle();
    // Two opens that refused each other at the same moment must not meet again
    // in lockstep: a short, per-process stagger breaks the tie.
    ::usleep(useconds_t(1000 * (1 + (::getpid() + attempt) % 5)));
  }
}

}  // namespace platform::internal
