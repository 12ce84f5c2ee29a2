#include "platform/dir.h"

#include "platform/dos_error.h"

namespace platform {

FindState::FindState() = default;
FindState::~FindState() = default;
FindState::FindState(FindState&&) noexcept = default;
FindState& FindState::operator=(FindState&&) noexcept = default;
int FindState::First(std::string_view spec, uint8_t attrMask) { return 2; }
int FindState::Next() { return 18; }
const FindEntry& FindState::Entry() const { return entries_.at(pos_); }

std::vector<FindEntry> FindAll(std::string_view spec, uint8_t attrMask) { return {}; }
bool Exists(std::string_view pattern, uint8_t attrMask) { return false; }
void TouchDrive(char drive) {}
void Kill(std::string_view pattern) { ThrowDos(kFileNotFound, std::string(pattern)); }
void Name(std::string_view from, std::string_view to) { ThrowDos(kFileNotFound, std::string(from)); }
void ReplaceFile(std::string_view from, std::string_view to) { ThrowDos(kFileNotFound, std::string(from)); }
void ChDir(std::string_view path) {}
void ChDrive(char letter) {}
char CurrentDrive() { return 'C'; }
std::string CurDir(char drive) { return "C:\\"; }
int32_t FilesTotalSize(std::string_view pattern) { return 0; }
int32_t DiskFreeBytes(int drive) { return 0; }
bool IsCdromDrive(char drive) { return false; }

}  // namespace platform
