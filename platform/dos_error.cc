#include "platform/dos_error.h"

#include <cerrno>
#include <utility>

namespace platform {

DosError::DosError(int16_t n, std::string f)
    : std::runtime_error("DOS error " + std::to_string(n) + (f.empty() ? "" : " (" + f + ")")),
      number(n),
      file(std::move(f)) {}

int16_t ErrnoToDos(int err, Op op) {
  switch (err) {
    case ENOENT:
      if (op == Op::ChDir) return kPathNotFound;
      return (op == Op::Create) ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kPathFileAccessError;
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EEXIST:
      return kFileAlreadyExists;
    case EXDEV:
      return kRenameAcrossDisks;
    case ETIMEDOUT:
      return kDeviceTimeout;
    case ENAMETOOLONG:
    case EINVAL:
      return kBadFileName;
    case EAGAIN:
    case EDEADLK:
      return kPermissionDenied;
    case EIO:
    default:
      return kDeviceIoError;
  }
}

void ThrowDos(int16_t number, std::string file) { throw DosError(number, std::move(file)); }

void ThrowErrno(int err, Op op, std::string file) { throw DosError(ErrnoToDos(err, op), std::move(file)); }

}  // namespace platform
