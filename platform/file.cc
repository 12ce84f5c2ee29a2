#include "platform/file.h"

#include "platform/dos_error.h"

namespace platform {

struct File::Impl {
  std::string path;
};

File::File() = default;
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

File File::Open(std::string_view path, const OpenSpec& spec) {
  ThrowDos(kFileNotFound, std::string(path));
}

bool File::IsOpen() const { return impl_ != nullptr; }
const std::string& File::Path() const {
  static const std::string empty;
  return impl_ ? impl_->path : empty;
}
bool File::Eof() { return true; }
std::string File::LineInput() { ThrowDos(kInputPastEnd, Path()); }
std::string File::InputBytes(size_t n) { ThrowDos(kInputPastEnd, Path()); }
void File::Print(std::string_view bytes) {}
void File::Get(int32_t record, std::span<uint8_t> buffer) {}
void File::Put(int32_t record, std::span<const uint8_t> buffer) {}
int32_t File::RecordCount() { return 0; }
size_t File::ReadAt(int64_t position, std::span<uint8_t> buffer) { return 0; }
void File::WriteAt(int64_t position, std::span<const uint8_t> buffer) {}
void File::Seek(int64_t position) {}
int64_t File::Loc() { return 1; }
int64_t File::Lof() { return 0; }
void File::Truncate(int64_t length) {}
uint32_t File::GetDateTime() { return 0; }
void File::SetDateTime(uint32_t dosDateTime) {}
void File::LockRegion(int64_t offset, int64_t length, bool wait) {}
void File::UnlockRegion(int64_t offset, int64_t length) {}
void File::Flush() {}
void File::Close() { impl_.reset(); }

uint32_t DosDateTimeFromUnix(int64_t unixSeconds) { return 0; }
int64_t UnixFromDosDateTime(uint32_t dosDateTime) { return 0; }

}  // namespace platform
