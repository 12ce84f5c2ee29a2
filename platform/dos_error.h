// Failures of the platform layer are DOS error numbers, carried by one
// exception type.  Every layer operation that can fail throws DosError; the
// programs' error handlers catch it and decide, step by step, how to go on.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// The error numbers the layer raises (the run time's file and device errors).
enum DosErrorNumber : int16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDeviceTimeout = 24,
  kInternalError = 51,  // raised by no operation: a failure of the program itself
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

struct DosError : std::runtime_error {
  DosError(int16_t number, std::string file, int hostErrno = 0);
  int16_t number;
  std::string file;  // the DOS path (or name) the failing operation was given
  int hostErrno;     // the host's errno behind the number; 0 when the layer chose it itself
};

// What the layer was doing when errno came back; it decides the DOS number.
enum class Op { Open, Create, Read, Write, Delete, Rename, ChDir, Find, SetTime, Lock };

// Maps a Linux errno to the DOS error number for the operation.
int16_t ErrnoToDos(int err, Op op);

[[noreturn]] void ThrowDos(int16_t number, std::string file);
// The DOS number for the errno, keeping the errno beside it.
[[noreturn]] void ThrowErrno(int err, Op op, std::string file);

}  // namespace platform
