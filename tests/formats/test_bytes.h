// Hand-made record images for the layout tests: bytes are placed one by one
// at their offsets, independent of the code under test.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace formats_test {

struct Image {
  std::vector<uint8_t> b;
  explicit Image(size_t size, uint8_t fill = 0) : b(size, fill) {}
  Image& At(size_t offset, std::initializer_list<uint8_t> bytes) {
    size_t i = offset;
    for (uint8_t v : bytes) b.at(i++) = v;
    return *this;
  }
  Image& Text(size_t offset, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) b.at(offset + i) = static_cast<uint8_t>(text[i]);
    return *this;
  }
  Image& Fill(size_t offset, size_t count, uint8_t value) {
    for (size_t i = 0; i < count; ++i) b.at(offset + i) = value;
    return *this;
  }
};

}  // namespace formats_test
