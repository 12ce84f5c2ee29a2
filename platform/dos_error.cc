#include "platform/dos_error.h"

#include <cerrno>
#include <map>
#include <utility>

#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {

DosError::DosError(int16_t number, std::string file, int hostErrno)
    : std::runtime_error("DOS error " + std::to_string(number) +
                         (file.empty() ? "" : " (" + file + ")")),
      number(number),
      file(std::move(file)),
      hostErrno(hostErrno) {}

int16_t ErrnoToDos(int err, Op op) {
  switch (err) {
    case ENOENT:
      if (op == Op::ChDir) return kPathNotFound;
      return (op == Op::Create) ? kPathNotFound : kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kPathFileAccessError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case EEXIST: return kFileAlreadyExists;
    case EXDEV: return kRenameAcrossDisks;
    case ETIMEDOUT: return kDeviceTimeout;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case EAGAIN:
    case EDEADLK: return kPermissionDenied;
    case EIO:
    default: return kDeviceIoError;
  }
}

void ThrowDos(int16_t number, std::string file) { throw DosError(number, std::move(file)); }

void ThrowErrno(int err, Op op, std::string file) {
  throw DosError(ErrnoToDos(err, op), std::move(file), err);
}

namespace {
std::map<Op, int16_t>& Armed() {
  static std::map<Op, int16_t> armed;
  return armed;
}
internal::ResetRegistrar reset([] { Armed().clear(); });
}  // namespace

namespace internal {

// Looks up and disarms in one step, so an armed failure strikes once; 0 means nothing was armed.
int16_t TakeFailure(Op op) {
  auto it = Armed().find(op);
  if (it == Armed().end()) return 0;
  int16_t n = it->second;
  Armed().erase(it);
  return n;
}

void CheckFailure(Op op, const std::string& file) {
  if (int16_t n = TakeFailure(op)) ThrowDos(n, file);
}

}  // namespace internal

namespace testing {
// Arming the same operation twice before it runs keeps just the later number.
void FailNext(Op op, int16_t error) { Armed()[op] = error; }
}  // namespace testing

}  // namespace platform
