#include "shared/system_routines.h"

#include <algorithm>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/kit.h"
#include "platform/machine.h"
#include "platform/media.h"

namespace shared {
namespace {

// The run's one media-id block: every DiskMediaInfo call reads into it, and a
// drive that rejects the query leaves in it what the last read put there.
platform::MediaIdBlock g_mediaIdBlock;

// The leading hexadecimal digits of a text, at most eight of them, as a
// number.
uint32_t HexPrefixValue(const std::string& text) {
  uint32_t value = 0;
  int taken = 0;
  for (char c : text) {
    int digit;
    if (formats::IsAsciiDigit(c)) digit = c - '0';
    else if (formats::UpperAsciiChar(c) >= 'A' && formats::UpperAsciiChar(c) <= 'F')
      digit = formats::UpperAsciiChar(c) - 'A' + 10;
    else break;
    if (taken++ == 8) break;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

// Puts the serial given as hexadecimal text and the label, blank-padded, into
// the block; an empty text leaves its field as it is.
void PutMediaFields(const std::string& label, const std::string& serial,
                    platform::MediaIdBlock& block) {
  if (!serial.empty()) block.serial = HexPrefixValue(serial);
  if (!label.empty()) {
    std::string padded = formats::Fit(label, block.label.size());
    std::copy(padded.begin(), padded.end(), block.label.begin());
  }
}

}  // namespace

void WaitPrinterReady(int16_t port, int16_t& ready) {
  do {
    ready = static_cast<int16_t>(platform::PrinterReady(port));
    if (ready == 0 && platform::KeyPrompt("Printer NOT Ready") == 27) {
      ready = 0;
      return;
    }
  } while (ready == 0);
}

std::string DosVersionText() {
  const uint16_t version = platform::TrueDosVersion();
  return std::to_string(version & 0xFF) + "." + std::to_string(version >> 8);
}

void DiskMediaInfo(int16_t write, std::string_view drive, std::string& label, std::string& serial,
                   std::string& fsType) {
  if ((platform::TrueDosVersion() & 0xFF) <= 4) return;
  const int driveNumber = drive.empty() ? 0 : formats::UpperAsciiChar(drive[0]) - 64;
  // A character that names no drive letter gets the answer of a drive that
  // rejects the query: the block as it is.
  const bool validDrive = driveNumber >= 0 && driveNumber <= 26;
  platform::MediaIdBlock& block = g_mediaIdBlock;
  block.infoLevel = 0;
  if (validDrive) platform::ReadMediaId(driveNumber, block);
  if (write != 0) {
    PutMediaFields(label, serial, block);
    if (validDrive) {
      platform::WriteMediaId(driveNumber, block);
      block.infoLevel = 0;
      platform::ReadMediaId(driveNumber, block);
    }
  }
  serial = formats::UpperHex(block.serial);
  label.assign(block.label.begin(), block.label.end());
  fsType.assign(block.fsType.begin(), block.fsType.end());
}

void ResetMediaIdBlock() { g_mediaIdBlock = platform::MediaIdBlock{}; }

int16_t GetIcaByte(int16_t index) {
  if (index < 1 || index > 16) return -1;
  return static_cast<int16_t>(platform::IcaByte(0, index, 0));
}

void SetIcaByte(int16_t index, int16_t value) {
  if (index < 1 || index > 16) return;
  platform::IcaByte(1, index, value & 0xFF);
}

}  // namespace shared
