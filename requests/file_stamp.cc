/*
 * Unpacks the DOS date and time words of a directory entry into twelve digits, year first and
 * minute last, so that two stamps compared as text are compared by time.
 */
#include "requests/file_stamp.h"

namespace requests {

int32_t UnsignedWord(int32_t n) { return n < 0 ? n + 65536 : n; }

std::string IntTextOf(int32_t n) { return std::to_string(n); }

std::string TwoDigitText(int32_t n) {
  std::string t = std::to_string(n);
  return t.size() < 2 ? std::string(2 - t.size(), '0') + t : t;
}

std::string StampOf(uint16_t date, uint16_t time) {
  int32_t d = UnsignedWord(date), t = UnsignedWord(time);
  // Date 5A21h splits into 45, 1 and 1, giving "20250101"; the seconds in the low five time bits
  // are dropped.
  return IntTextOf(1980 + (d >> 9)) + TwoDigitText((d >> 5) & 15) + TwoDigitText(d & 31) +
         TwoDigitText(t >> 11) + TwoDigitText((t >> 5) & 63);
}

void DtaToStamp(const platform::FindEntry& entry, std::string& stamp) {
  stamp = StampOf(entry.date, entry.time);
}

bool FileStampOf(std::string_view path, uint8_t attribute, std::string& stamp) {
  try {
    platform::FindState find;
    if (find.First(path, attribute) != 0) return false;
    DtaToStamp(find.Entry(), stamp);
    return true;
  } catch (const platform::DosError&) {
    return false;
  }
}

void GetFileStamp(std::string& stamp, std::string_view path) { FileStampOf(path, 0x3F, stamp); }

}  // namespace requests
