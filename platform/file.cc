// Files in the programs' open modes.  Every open goes through the sharing
// check of share_lock.cc; reads and writes go straight to the descriptor (no
// buffer in user space on the write side), so Lof always reflects every write.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/internal.h"

namespace platform {

namespace internal {
// share_lock.cc
bool AcquireShare(int fd, bool read, bool write, bool denyRead, bool denyWrite,
                  const std::string& file);
}  // namespace internal

namespace {
constexpr uint8_t kCtrlZ = 0x1A;
constexpr int kReadChunk = 4096;

// An open file description lock (or its release, F_UNLCK) on one byte past
// any file size; false when another open's lock stands against it.  A file
// system without these locks grants every one.
bool LockByte(int fd, short type, off_t at, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return errno != EAGAIN && errno != EACCES;
  }
  return true;
}

// The turn of one append to a file, from the look at its end to its write.
class AppendTurn {
 public:
  explicit AppendTurn(int fd) : fd_(fd) { LockByte(fd_, F_WRLCK, internal::kAppendByte, true); }
  ~AppendTurn() { LockByte(fd_, F_UNLCK, internal::kAppendByte, false); }
  AppendTurn(const AppendTurn&) = delete;
  AppendTurn& operator=(const AppendTurn&) = delete;

 private:
  int fd_;
};
}  // namespace

struct File::Impl {
  std::string path;
  std::string host;      // the host path it was opened under
  std::string diskHost;  // where its bytes lie, links followed; only for the full-disk hook
  int fd = -1;
  Mode mode = Mode::Input;
  bool canRead = false, canWrite = false;
  bool protectedDrive = false;
  int recLen = 128;
  int64_t pos = 0;  // 0-based position of the next sequential read or write
  // Read-ahead for text input: buf holds the bytes from bufStart on.
  std::vector<uint8_t> buf;
  int64_t bufStart = 0;

  // Closing here also covers Open: a throw after the Impl has taken the descriptor does not leak
  // it.
  ~Impl() {
    if (fd >= 0) ::close(fd);
  }

  // An empty buffer fails Peek's range test for every pos, so the next Peek reads from the file
  // again.
  void Drop() { buf.clear(); }

  // Gives the byte at pos without moving pos, or -1 at the end of the file. Callers advance pos
  // themselves; when it leaves the buffered range, the next call refills from exactly that
  // position. The end is not remembered, so bytes appended later by another program are seen.
  int Peek() {
    if (pos < bufStart || pos >= bufStart + int64_t(buf.size())) {
      buf.resize(kReadChunk);
      ssize_t n = ::pread(fd, buf.data(), buf.size(), pos);
      if (n < 0) {
        int err = errno;
        buf.clear();
        ThrowErrno(err, Op::Read, path);
      }
      buf.resize(size_t(n));
      bufStart = pos;
      if (n == 0) return -1;
    }
    return buf[size_t(pos - bufStart)];
  }

  // A sequential write (text output and append) lands whole or not at all: a
  // write the disk cannot take in full is cut off again at the length the
  // file had before it, so no torn line is left for the next one to join.
  void WriteAll(const uint8_t* data, size_t size, int64_t at, bool sequential) {
    // Buffered bytes may be the ones about to be overwritten.
    Drop();
    int64_t begin = -1;  // where this call's first sequential bytes went
    while (size > 0) {
      size_t want = size;
      bool full = FullDiskHook();
      // The simulated full disk first takes half of a sequential write and then nothing, which
      // exercises the cut-back. Of 10 bytes, 5 are written, the next pass fails with ENOSPC, and
      // Undo removes the 5.
      if (full) want = begin < 0 ? size / 2 : 0;
      ssize_t n = want == 0    ? (errno = ENOSPC, -1)
                  : sequential ? ::write(fd, data, want)
                               : ::pwrite(fd, data, want, at);
      if (n < 0) {
        if (errno == EINTR) continue;
        // Saved first, because the calls inside Undo can change errno.
        int err = errno;
        if (sequential && begin >= 0) Undo(begin);
        ThrowErrno(err, Op::Write, path);
      }
      // In append mode the kernel chooses the place at the moment of writing, so the start can
      // only be worked out afterwards: if 5 bytes leave the offset at 105, they began at 100.
      if (sequential && begin < 0) begin = int64_t(::lseek(fd, 0, SEEK_CUR)) - n;
      data += n;
      size -= size_t(n);
      at += n;
    }
  }

  // An append writes over the 1Ah bytes that end a text file (the end mark a
  // DOS editor or tool leaves), which would hide every line behind them from
  // the readers.  The appends to one file take turns from the look at its
  // end to their write, so that no other append is cut off with the mark.
  void Append(const uint8_t* data, size_t size) {
    AppendTurn turn(fd);
    DropEndMark();
    WriteAll(data, size, 0, true);
  }

  void DropEndMark() {
    struct stat st;
    if (::fstat(fd, &st) != 0) ThrowErrno(errno, Op::Write, path);
    off_t end = st.st_size;
    uint8_t last = 0;
    while (end > 0 && ::pread(fd, &last, 1, end - 1) == 1 && last == kCtrlZ) --end;
    if (end == st.st_size) return;
    Drop();
    if (::ftruncate(fd, end) != 0) ThrowErrno(errno, Op::Write, path);
  }

  // Cuts the file back to `length` unless another writer has appended since.
  void Undo(int64_t length) {
    off_t here = ::lseek(fd, 0, SEEK_CUR);
    struct stat st;
    // A size other than our own offset means that bytes not written by this call follow ours;
    // cutting would destroy them, so the partial write stays.
    if (::fstat(fd, &st) != 0 || st.st_size != here) return;
    // The offset goes back with the length; otherwise the next write in Output mode would leave a
    // hole of zeros.
    if (::ftruncate(fd, length) == 0) ::lseek(fd, length, SEEK_SET);
  }

  // The test hook ZOVFAIL=full=HOSTDIR: files below HOSTDIR are on a full
  // disk, also one opened through a link that leads there.
  bool FullDiskHook() const {
    const std::string& dir = Cfg().fullHostDir;
    auto below = [&](const std::string& p) {
      return p.size() > dir.size() && p.compare(0, dir.size(), dir) == 0 && p[dir.size()] == '/';
    };
    return !dir.empty() && (below(host) || below(diskHost));
  }

  // Repeats short reads until the span is full or the file ends, then clears the rest of the span.
  // The returned count is the only sign of how much came from the file.
  size_t ReadFill(int64_t at, std::span<uint8_t> out) {
    size_t got = 0;
    while (got < out.size()) {
      ssize_t n = ::pread(fd, out.data() + got, out.size() - got, at + int64_t(got));
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(errno, Op::Read, path);
      }
      if (n == 0) break;
      got += size_t(n);
    }
    std::fill(out.begin() + long(got), out.end(), 0);
    return got;
  }
};

File::File() = default;
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

File File::Open(std::string_view path, const OpenSpec& spec) {
  std::string name(path);
  internal::CheckFailure(Op::Open, name);
  bool write = false;
  switch (spec.mode) {
    case Mode::Input: break;
    case Mode::Output:
    case Mode::Append: write = true; break;
    case Mode::Random:
    case Mode::Binary:
      if (spec.access == Access::Write || spec.access == Access::ReadWrite ||
          (spec.mode == Mode::Random && spec.access == Access::Default))
        write = true;
      break;
  }
  bool mayCreate = write;
  if (mayCreate) internal::CheckFailure(Op::Create, name);
  if (spec.mode == Mode::Random && spec.recLen <= 0) ThrowDos(kBadFileMode, name);

  internal::Location loc = internal::ParseLocation(path);
  DriveSpec drive;
  std::string host = internal::ResolveOnDrive(loc, mayCreate, name, drive);
  bool protectedDrive = internal::WriteProtected(drive);

  struct stat st;
  bool exists = ::stat(host.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) ThrowDos(kPathFileAccessError, name);
  if (write && (protectedDrive || (exists && internal::ReadOnlyEntry(drive, st))))
    ThrowDos(kPathFileAccessError, name);

  int flags = O_CLOEXEC | (write ? O_RDWR : O_RDONLY);
  if (mayCreate) flags |= O_CREAT;
  if (spec.createNew && spec.mode == Mode::Output) {
    if (exists) ThrowDos(kFileAlreadyExists, name);
    flags |= O_EXCL;
  }
  if (spec.mode == Mode::Append) flags |= O_APPEND;
  std::optional<internal::OwnChange> creating;
  if (!exists && mayCreate) creating.emplace(internal::HostParent(host));
  int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST && (flags & O_EXCL)) ThrowDos(kFileAlreadyExists, name);
  if (fd < 0) ThrowErrno(errno, exists || !mayCreate ? Op::Open : Op::Create, name);

  File f;
  f.impl_ = std::make_unique<Impl>();
  Impl& im = *f.impl_;
  im.path = name;
  im.host = host;
  if (!Cfg().fullHostDir.empty()) {
    if (char* real = ::realpath(host.c_str(), nullptr)) {
      im.diskHost = real;
      std::free(real);
    }
  }
  im.fd = fd;
  im.mode = spec.mode;
  im.canRead =
      spec.mode == Mode::Input ||
      ((spec.mode == Mode::Random || spec.mode == Mode::Binary) && spec.access != Access::Write);
  im.canWrite = write;
  im.protectedDrive = protectedDrive;
  im.recLen = spec.recLen;
  if (creating) creating->Done(host.substr(host.find_last_of('/') + 1), true);
  else if (!exists) internal::ForgetHostDir(internal::HostParent(host));

  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) ThrowDos(kPathFileAccessError, name);
  bool denyRead = spec.share == Share::DenyRead || spec.share == Share::DenyAll;
  bool denyWrite = spec.share == Share::DenyWrite || spec.share == Share::DenyAll;
  if (!internal::AcquireShare(fd, im.canRead, write, denyRead, denyWrite, name))
    ThrowDos(kPermissionDenied, name);
  // Only now that the sharing check has passed may an output file be emptied.
  if (spec.mode == Mode::Output && ::ftruncate(fd, 0) != 0) ThrowErrno(errno, Op::Write, name);
  if (spec.mode == Mode::Append) im.pos = int64_t(::lseek(fd, 0, SEEK_END));
  return f;
}

bool File::IsOpen() const { return impl_ != nullptr; }

const std::string& File::Path() const {
  static const std::string kNone;
  return impl_ ? impl_->path : kNone;
}

namespace {
// The open file behind a handle; 52 for a handle that is not open.
template <class Ptr>
auto& Need(const Ptr& impl) {
  if (!impl) ThrowDos(kBadFileNameOrNumber, "");
  return *impl;
}
}  // namespace

// For text input a Ctrl-Z ends the file even if bytes follow it. The other modes compare the
// position with the current length.
bool File::Eof() {
  auto& im = Need(impl_);
  if (im.mode == Mode::Input) {
    int c = im.Peek();
    return c < 0 || c == kCtrlZ;
  }
  return im.pos >= Lof();
}

// Reads up to CR, LF or CR LF and leaves out the line end. From "AB", CR, LF, "CD" it returns "AB"
// with pos moved on by 4, and then "CD". A Ctrl-Z is left unread, so a further call raises 62.
std::string File::LineInput() {
  auto& im = Need(impl_);
  if (!im.canRead || im.mode == Mode::Random) ThrowDos(kBadFileMode, im.path);
  internal::CheckFailure(Op::Read, im.path);
  int c = im.Peek();
  if (c < 0 || c == kCtrlZ) ThrowDos(kInputPastEnd, im.path);
  std::string line;
  while ((c = im.Peek()) >= 0 && c != kCtrlZ) {
    // The bytes up to the line's end that the buffer holds, taken at once.
    const uint8_t* from = im.buf.data() + (im.pos - im.bufStart);
    const uint8_t* end = im.buf.data() + im.buf.size();
    const uint8_t* at = from;
    while (at < end && *at != '\n' && *at != '\r' && *at != kCtrlZ) ++at;
    line.append(reinterpret_cast<const char*>(from), size_t(at - from));
    im.pos += at - from;
    // Either the buffer ran out, and the loop's Peek refills it while the line goes on growing, or
    // Ctrl-Z was met, and the loop's test ends the line.
    if (at == end || *at == kCtrlZ) continue;
    ++im.pos;
    // Peek may refill the buffer that at points into, so *at has to be tested before it is called.
    if (*at == '\r' && im.Peek() == '\n') ++im.pos;
    break;
  }
  return line;
}

// Ctrl-Z is an ordinary byte here. When fewer than n bytes remain, pos still moves past them
// before 62 is raised, and they are not returned.
std::string File::InputBytes(size_t n) {
  auto& im = Need(impl_);
  if (!im.canRead || im.mode == Mode::Random) ThrowDos(kBadFileMode, im.path);
  internal::CheckFailure(Op::Read, im.path);
  std::string out(n, '\0');
  size_t got = im.ReadFill(im.pos, {reinterpret_cast<uint8_t*>(out.data()), n});
  im.pos += int64_t(got);
  if (got < n) ThrowDos(kInputPastEnd, im.path);
  return out;
}

// Splits lines as LineInput does, but in large blocks and without an error for an empty file. The
// views passed to the callback point into text and are good only during the call. The position
// runs ahead by whole blocks, so the callback should not read from or seek in this file.
void File::ForEachTextLine(const std::function<void(std::string_view)>& line) {
  auto& im = Need(impl_);
  if (!im.canRead || im.mode != Mode::Input) ThrowDos(kBadFileMode, im.path);
  internal::CheckFailure(Op::Read, im.path);
  constexpr size_t kBlock = size_t{64} << 10;
  std::string text;  // a line begun in the block before, then the block
  std::vector<uint8_t> block(kBlock);
  for (bool end = false; !end;) {
    size_t got = im.ReadFill(im.pos, block);
    const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(block.data(), kCtrlZ, got));
    size_t taken = stop ? size_t(stop - block.data()) : got;
    // ReadFill comes back short only at the end of the file, so a short block is the last one.
    end = stop != nullptr || got < kBlock;
    im.pos += int64_t(taken);
    text.append(reinterpret_cast<const char*>(block.data()), taken);
    // The next CR and the next LF from `from` on, each looked for again only
    // once passed, so text of either line end alone is scanned once.
    const std::string_view all = text;
    size_t from = 0;
    size_t cr = all.find('\r'), lf = all.find('\n');
    for (;;) {
      if (cr != std::string_view::npos && cr < from) cr = all.find('\r', from);
      if (lf != std::string_view::npos && lf < from) lf = all.find('\n', from);
      size_t at = std::min({cr, lf, all.size()});
      // A line whose end has not been read yet (or a CR whose LF may follow)
      // waits for the next block.
      if (!end && (at == all.size() || (at == cr && at + 1 == all.size()))) break;
      if (from == all.size()) break;
      line(all.substr(from, at - from));
      // The last line has no line end; it is still delivered, and nothing remains to be skipped.
      if (at == all.size()) {
        from = at;
        break;
      }
      from = at + 1;
      if (at == cr && from < all.size() && all[from] == '\n') ++from;
    }
    // Keeps just the unfinished line for the next block. The view all and the offsets into it are
    // void from here on.
    text.erase(0, from);
  }
  im.Drop();
}

void File::Print(std::string_view bytes) {
  auto& im = Need(impl_);
  if (!im.canWrite || im.mode == Mode::Random) ThrowDos(kBadFileMode, im.path);
  internal::CheckFailure(Op::Write, im.path);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (im.mode == Mode::Append) {
    im.Append(data, bytes.size());
    im.pos = int64_t(::lseek(im.fd, 0, SEEK_CUR));
    return;
  }
  im.WriteAll(data, bytes.size(), im.pos, im.mode == Mode::Output);
  im.pos += int64_t(bytes.size());
}

// Records count from 1: record 3 of length 128 starts at byte 256 and leaves pos at 384. What lies
// past the end of the file reads as zeros without an error. The buffer may span several records,
// yet pos moves by one.
void File::Get(int32_t record, std::span<uint8_t> buffer) {
  auto& im = Need(impl_);
  if (im.mode != Mode::Random || !im.canRead) ThrowDos(kBadFileMode, im.path);
  if (record < 1) ThrowDos(kBadRecordNumber, im.path);
  internal::CheckFailure(Op::Read, im.path);
  int64_t at = int64_t(record - 1) * im.recLen;
  im.ReadFill(at, buffer);
  im.pos = at + im.recLen;
}

// Writes exactly the bytes of the buffer, which may be fewer than the record length; pos still
// moves to the next record.
void File::Put(int32_t record, std::span<const uint8_t> buffer) {
  auto& im = Need(impl_);
  if (im.mode != Mode::Random || !im.canWrite) ThrowDos(kBadFileMode, im.path);
  if (record < 1) ThrowDos(kBadRecordNumber, im.path);
  internal::CheckFailure(Op::Write, im.path);
  int64_t at = int64_t(record - 1) * im.recLen;
  im.WriteAll(buffer.data(), buffer.size(), at, false);
  im.pos = at + im.recLen;
}

// Rounds to the nearest whole record, and an exact half to the even number. With 128-byte records,
// 200 bytes give 2, 320 bytes (2.5) give 2 and 448 bytes (3.5) give 4.
int32_t RecordCountOf(int64_t length, int32_t recordLength) {
  if (length <= 0 || recordLength <= 0) return 0;
  int64_t quotient = length / recordLength;
  int64_t rest = length % recordLength;
  int64_t twice = rest * 2;
  if (twice > recordLength || (twice == recordLength && (quotient % 2) == 1)) ++quotient;
  return quotient > INT32_MAX ? INT32_MAX : static_cast<int32_t>(quotient);
}

int32_t File::RecordCount() {
  auto& im = Need(impl_);
  return RecordCountOf(Lof(), im.recLen);
}

// Positions count from 1. After a short read pos still moves by the whole buffer, so callers must
// go by the returned count.
size_t File::ReadAt(int64_t position, std::span<uint8_t> buffer) {
  auto& im = Need(impl_);
  if (!im.canRead) ThrowDos(kBadFileMode, im.path);
  if (position < 1) ThrowDos(kBadRecordNumber, im.path);
  internal::CheckFailure(Op::Read, im.path);
  size_t got = im.ReadFill(position - 1, buffer);
  im.pos = position - 1 + int64_t(buffer.size());
  return got;
}

void File::WriteAt(int64_t position, std::span<const uint8_t> buffer) {
  auto& im = Need(impl_);
  // Append is refused because Linux adds the data at the end of an O_APPEND file whatever offset
  // pwrite is given.
  if (!im.canWrite || im.mode == Mode::Append) ThrowDos(kBadFileMode, im.path);
  if (position < 1) ThrowDos(kBadRecordNumber, im.path);
  internal::CheckFailure(Op::Write, im.path);
  im.WriteAll(buffer.data(), buffer.size(), position - 1, false);
  im.pos = position - 1 + int64_t(buffer.size());
}

void File::Seek(int64_t position) {
  auto& im = Need(impl_);
  if (position < 1) ThrowDos(kBadRecordNumber, im.path);
  im.pos = position - 1;
  // Output writes at the descriptor's offset, so that has to move too; for the other modes pos is
  // enough, or the kernel appends anyway.
  if (im.mode == Mode::Output) ::lseek(im.fd, im.pos, SEEK_SET);
}

int64_t File::Loc() { return Need(impl_).pos + 1; }

int64_t File::Lof() {
  auto& im = Need(impl_);
  struct stat st;
  if (::fstat(im.fd, &st) != 0) ThrowErrno(errno, Op::Read, im.path);
  return int64_t(st.st_size);
}

void File::Truncate(int64_t length) {
  auto& im = Need(impl_);
  if (!im.canWrite) ThrowDos(kBadFileMode, im.path);
  internal::CheckFailure(Op::Write, im.path);
  // Otherwise Peek could go on serving bytes that have been cut off. Neither pos nor the
  // descriptor's offset is moved.
  im.Drop();
  if (::ftruncate(im.fd, length) != 0) ThrowErrno(errno, Op::Write, im.path);
}

uint32_t File::GetDateTime() {
  auto& im = Need(impl_);
  struct stat st;
  if (::fstat(im.fd, &st) != 0) ThrowErrno(errno, Op::Read, im.path);
  return DosDateTimeFromUnix(st.st_mtime);
}

void File::SetDateTime(uint32_t dosDateTime) {
  auto& im = Need(impl_);
  internal::CheckFailure(Op::SetTime, im.path);
  if (im.protectedDrive) ThrowDos(kPathFileAccessError, im.path);
  timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; only the modification time is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = time_t(UnixFromDosDateTime(dosDateTime));
  times[1].tv_nsec = 0;
  if (::futimens(im.fd, times) != 0) ThrowErrno(errno, Op::SetTime, im.path);
}

// The lock belongs to this open of the file, so two File objects in one process exclude each other
// as two programs would. The offset counts from 0. With wait false, a conflict raises 70 at once.
void File::LockRegion(int64_t offset, int64_t length, bool wait) {
  auto& im = Need(impl_);
  internal::CheckFailure(Op::Lock, im.path);
  // To fcntl a length of 0 means "to the end of the file and beyond", so an empty region must not
  // reach it.
  if (length <= 0) return;
  struct flock fl {};
  // The host grants a write lock only on a descriptor open for writing; a read-only file takes a
  // shared lock instead.
  fl.l_type = im.canWrite ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  while (::fcntl(im.fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) ThrowDos(kPermissionDenied, im.path);
    ThrowErrno(errno, Op::Lock, im.path);
  }
}

void File::UnlockRegion(int64_t offset, int64_t length) {
  auto& im = Need(impl_);
  // As when locking, a length of 0 would reach to the end of the file and release other regions.
  if (length <= 0) return;
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  ::fcntl(im.fd, F_OFD_SETLK, &fl);
}

bool File::TryHold() {
  auto& im = Need(impl_);
  return LockByte(im.fd, im.canWrite ? F_WRLCK : F_RDLCK, internal::kHoldByte, false);
}

bool File::StillNamed() {
  auto& im = Need(impl_);
  struct stat mine, named;
  return ::fstat(im.fd, &mine) == 0 && ::stat(im.host.c_str(), &named) == 0 &&
         mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

// WriteAll has already handed the bytes to the kernel, so only the check for an open handle is
// left; nothing is forced to the disk.
void File::Flush() { Need(impl_); }

// Waits until the region is free. It keeps a reference, so the File must outlive the lock.
RegionLock::RegionLock(File& file, int64_t offset, int64_t length)
    : file_(file), offset_(offset), length_(length) {
  file_.LockRegion(offset_, length_, true);
}

RegionLock::~RegionLock() {
  // Closing the file has already given up its locks, and UnlockRegion would throw 52 on a closed
  // handle, which in a destructor ends the program.
  if (file_.IsOpen()) file_.UnlockRegion(offset_, length_);
}

void File::Close() { impl_.reset(); }

RecordBlocks::RecordBlocks(File& file, size_t recLen, int32_t count, int32_t perRead)
    : file_(file), recLen_(recLen), count_(count), perRead_(std::max(perRead, 1)) {}

// Hands out the records one at a time from a block of up to perRead_ of them. With 10 records and
// 4 per read, record 5 loads 5 to 8 and record 9 loads the last 2. The span points into block_ and
// goes stale when a later call refills it. The file must be open in Random mode with the same
// record length, because Get computes the offset from its own.
std::span<const uint8_t> RecordBlocks::Next() {
  if (number_ >= count_) return {};
  ++number_;
  if (number_ >= first_ + held_) {
    first_ = number_;
    held_ = std::min(perRead_, count_ - number_ + 1);
    block_.assign(static_cast<size_t>(held_) * recLen_, 0);
    file_.Get(first_, block_);
  }
  return {block_.data() + static_cast<size_t>(number_ - first_) * recLen_, recLen_};
}

// Returns true with both files closed. If the date cannot be carried over, the output is deleted
// and the answer is false. An error while copying passes to the caller with both files still open
// and the partial output in place.
bool CopyContentsKeepingDate(File& in, File& out, std::string_view outputPath) {
  const int64_t length = in.Lof();
  std::vector<uint8_t> block(4096);
  for (int64_t done = 0; done < length;) {
    size_t want = static_cast<size_t>(std::min<int64_t>(4096, length - done));
    size_t got = in.ReadAt(done + 1, std::span<uint8_t>(block.data(), want));
    if (got == 0) break;
    out.WriteAt(done + 1, std::span<const uint8_t>(block.data(), got));
    done += static_cast<int64_t>(got);
  }
  try {
    // Has to follow the last write, as each write sets the modification time anew.
    out.SetDateTime(in.GetDateTime());
  } catch (const DosError&) {
    in.Close();
    out.Close();
    try {
      Kill(outputPath);
    } catch (const DosError&) {
    }
    return false;
  }
  in.Close();
  out.Close();
  return true;
}

// Packs local time with the date in the high word and the time in the low one. Seconds are kept in
// steps of two: 13:45:31 becomes 13, 45 and 15, the word 6DAFh, and reads back as 13:45:30.
uint32_t DosDateTimeFromUnix(int64_t unixSeconds) {
  time_t t = time_t(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  if (year < 1980) return (1u << 5 | 1u) << 16;  // 01-01-1980 00:00:00
  // The year field has seven bits, so later years are held at the last moment it can express.
  if (year > 2107)
    return uint32_t((127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u));
  uint32_t date = uint32_t((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  uint32_t time = uint32_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
  return date << 16 | time;
}

int64_t UnixFromDosDateTime(uint32_t dosDateTime) {
  uint32_t date = dosDateTime >> 16, time = dosDateTime & 0xFFFF;
  std::tm tm{};
  tm.tm_year = int(date >> 9) + 80;
  tm.tm_mon = int((date >> 5) & 15) - 1;
  tm.tm_mday = int(date & 31);
  tm.tm_hour = int(time >> 11);
  tm.tm_min = int((time >> 5) & 63);
  tm.tm_sec = int(time & 31) * 2;
  // Lets the C library work out whether summer time applied; a fixed value could shift the result
  // by an hour.
  tm.tm_isdst = -1;
  return int64_t(std::mktime(&tm));
}

}  // namespace platform
