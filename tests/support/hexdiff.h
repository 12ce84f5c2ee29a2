// Byte-for-byte comparison with readable failure output: the first
// difference, both lengths, and a hex dump of both sides around it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Lines of 16 bytes: offset, hex bytes, printable characters ('.' for others).
std::string HexDump(std::span<const uint8_t> bytes, size_t from = 0, size_t count = SIZE_MAX);
// Empty when equal; otherwise a description of the first difference with
// dumps of both sides around it.
std::string DescribeByteDifference(std::span<const uint8_t> expected,
                                   std::span<const uint8_t> actual);

inline std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// EXPECT_TRUE(SameBytes(expected, actual)) for vectors, arrays or strings.
inline ::testing::AssertionResult SameBytes(std::span<const uint8_t> expected,
                                            std::span<const uint8_t> actual) {
  std::string diff = DescribeByteDifference(expected, actual);
  if (diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << diff;
}
inline ::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual) {
  return SameBytes(AsBytes(expected), AsBytes(actual));
}

}  // namespace testsupport
