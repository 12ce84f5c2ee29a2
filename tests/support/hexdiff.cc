/*
 * Finds the first byte where two buffers disagree and dumps the same offset range of both; when
 * one is a prefix of the other, the difference lies at the shorter one's end.
 */
#include "support/hexdiff.h"

#include <algorithm>
#include <cstdio>

namespace testsupport {

std::string HexDump(std::span<const uint8_t> bytes, size_t from, size_t count) {
  // The default count is tested first because from + SIZE_MAX would wrap around.
  size_t end = count == SIZE_MAX ? bytes.size() : std::min(bytes.size(), from + count);
  std::string out;
  char buf[24];  // a 64-bit offset in hex, a blank and the NUL
  // Starts on a multiple of 16: from = 20 begins the line at 16 and leaves four blank cells.
  for (size_t line = from - from % 16; line < end; line += 16) {
    std::snprintf(buf, sizeof buf, "%08zx ", line);
    out += buf;
    std::string chars;
    for (size_t i = line; i < line + 16; ++i) {
      if (i < from || i >= end) {
        out += "   ";
        chars += ' ';
        continue;
      }
      std::snprintf(buf, sizeof buf, " %02x", bytes[i]);
      out += buf;
      chars += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? static_cast<char>(bytes[i]) : '.';
    }
    out += "  |" + chars + "|\n";
  }
  return out;
}

std::string DescribeByteDifference(std::span<const uint8_t> expected,
                                   std::span<const uint8_t> actual) {
  size_t common = std::min(expected.size(), actual.size());
  size_t first = 0;
  while (first < common && expected[first] == actual[first]) ++first;
  if (first == common && expected.size() == actual.size()) return {};
  // Up to 32 equal bytes of context, rounded down to a line: first = 50 gives 18, then 16, so the
  // dumps cover offsets 16 to 95.
  size_t from = first >= 32 ? first - 32 : 0;
  from -= from % 16;
  char head[160];
  std::snprintf(head, sizeof head,
                "bytes differ at offset %zu (0x%zx); expected %zu bytes, actual %zu bytes\n", first,
                first, expected.size(), actual.size());
  std::string out = head;
  out += "expected:\n" + HexDump(expected, from, 80);
  out += "actual:\n" + HexDump(actual, from, 80);
  return out;
}

}  // namespace testsupport
