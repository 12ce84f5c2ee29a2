#include "platform/media.h"

namespace platform {

std::array<uint8_t, 25> MediaIdBlock::Bytes() const { return {}; }
MediaIdBlock MediaIdBlock::From(std::span<const uint8_t, 25> bytes) { return {}; }
bool ReadMediaId(int drive, MediaIdBlock& block) { return false; }
bool WriteMediaId(int drive, const MediaIdBlock& block) { return false; }
int FirstCdromDrive() { return 0; }
int RamDiskLetter() { return 0; }
void InsertDisc(char drive, const std::string& hostDir) {}
void EjectDisc(char drive) {}

}  // namespace platform
