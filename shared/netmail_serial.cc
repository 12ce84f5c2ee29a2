#include "shared/netmail_serial.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>

#include "formats/netmail_control.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "shared/month_abbrev.h"

namespace shared {
namespace {

constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
constexpr std::string_view kRecordEnd = "\r\n";
// The longest record read: eight hexadecimal digits and the line end.
constexpr size_t kLongestRecord = 16;
constexpr int kHexBase = 16;
// The record is read and written by every program at once; the lock on its
// first byte keeps each read and write-back whole.
constexpr platform::OpenSpec kRecordOpen{platform::Mode::Binary, platform::Access::ReadWrite,
                                         platform::Share::DenyNone};
constexpr int64_t kLockedByte = 0;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Reads the record's serial and writes the new one back under the lock; the
// answer is the serial taken.  The new text is written over the old in one
// write and the file cut after it, so that a run killed in between leaves
// the new serial readable (what follows its line end is never read).
uint32_t TakeFromRecord(const std::string& path, uint32_t moment, uint32_t runLast) {
  platform::File record = platform::File::Open(path, kRecordOpen);
  platform::RegionLock lock(record, kLockedByte, 1);
  std::string old(kLongestRecord, '\0');
  size_t got =
      record.ReadAt(1, std::span<uint8_t>(reinterpret_cast<uint8_t*>(old.data()), old.size()));
  old.resize(got);
  uint32_t serial = SerialAfter(SerialAfter(moment, ParseSerialRecord(old)), runLast);
  std::string text = formats::MsgIdSerialText(serial) + std::string(kRecordEnd);
  record.WriteAt(1, Bytes(text));
  if (record.Lof() > static_cast<int64_t>(text.size()))
    record.Truncate(static_cast<int64_t>(text.size()));
  return serial;
}

}  // namespace

uint32_t MsgIdSerial(const platform::DateTime& t) {
  int dayOfYear = DaysBeforeMonth(t.month) + t.day;
  char digits[32];
  // 1 March 2024, 01:00:00 gives 4, 060 and 3600, so 40603600; the seconds are not padded.
  std::snprintf(digits, sizeof digits, "%d%03d%d", t.year % 10, dayOfYear,
                t.hour * kSecondsPerHour + t.minute * kSecondsPerMinute + t.second);
  return static_cast<uint32_t>(std::strtoull(digits, nullptr, 10));
}

uint32_t SerialAfter(uint32_t moment, uint32_t last) {
  if (moment > last) return moment;
  if (last - moment >= kSerialRunAhead) return moment;  // the scale began again
  if (last == std::numeric_limits<uint32_t>::max()) return moment;
  return last + 1;
}

uint32_t ParseSerialRecord(std::string_view text) {
  uint64_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) break;
    value = value * kHexBase + static_cast<uint64_t>(digit);
    if (value > std::numeric_limits<uint32_t>::max()) return 0;  // not a serial
  }
  return static_cast<uint32_t>(value);
}

SerialTaken TakeMsgIdSerial(std::string_view homeDir, const platform::DateTime& now,
                            uint32_t& runLast) {
  SerialTaken taken;
  const uint32_t moment = MsgIdSerial(now);
  taken.file = std::string(homeDir) + std::string(kSerialRecordName);
  try {
    taken.serial = TakeFromRecord(taken.file, moment, runLast);
  } catch (const platform::DosError& e) {
    taken.error = e.number;
    taken.serial = SerialAfter(moment, runLast);
  }
  runLast = taken.serial;
  return taken;
}

}  // namespace shared
