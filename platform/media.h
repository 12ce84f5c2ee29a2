// Media ids, CD-ROM drives and discs, RAM disk.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// The 25-byte block of the generic IOCTL get/set media id.
struct MediaIdBlock {
  uint16_t infoLevel = 0;
  uint32_t serial = 0;
  std::array<char, 11> label{};  // blank-padded
  std::array<char, 8> fsType{};  // blank-padded
  std::array<uint8_t, 25> Bytes() const;
  static MediaIdBlock From(std::span<const uint8_t, 25> bytes);
};

// Kit: drive 0 = current, 1 = A:.  A drive answers from the ".dosmedia" file
// of its root (serial=1A2B3C4D, label=DATA, fstype=FAT12; defaults serial 0,
// label "NO NAME", type "FAT16").  A cdrom drive rejects the query unless its
// map entry has the option mediaid.  false = rejected, block untouched.
bool ReadMediaId(int drive, MediaIdBlock& block);
bool WriteMediaId(int drive, const MediaIdBlock& block);

// Kit: character code of the first CD-ROM / RAM-disk drive, 0 when none.
int FirstCdromDrive();
int RamDiskLetter();

// Disc changes inside a run (the key script's {disc E: DIR} and {eject E:}):
// the drive's host directory becomes hostDir, or the drive is not ready.
// Either resets the drive's current directory to its root and leaves a trace
// event ("disc E: DIR", "eject E:").  A disc put into a letter the map does
// not name adds it as a CD-ROM drive.
void InsertDisc(char drive, const std::string& hostDir);
void EjectDisc(char drive);

}  // namespace platform
