// Hand-made record images for the layout tests: bytes are placed one by one
// at their offsets, independent of the code under test.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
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

// Walks a record's named field table (VisitSetupFields, VisitLimitFields, ...)
// to see that it covers the record end to end: each field right after the
// one before, no name twice.
template <class Record>
struct TableSpan {
  size_t next = 0;
  std::vector<std::string> order;
  std::set<std::string> names;
  std::vector<std::string> twice;
  bool ordered = true;
  void Take(size_t offset, const char* name, size_t bytes) {
    if (offset != next) ordered = false;
    next = offset + bytes;
    order.push_back(name);
    if (!names.insert(name).second) twice.push_back(name);
  }
  template <class M>
  void operator()(size_t offset, const char* name, M Record::*) {
    Take(offset, name, sizeof(M));
  }
  void operator()(size_t offset, const char* name, std::string Record::*, size_t width) {
    Take(offset, name, width);
  }
  template <size_t N>
  void operator()(size_t offset, const char* name, std::array<std::string, N> Record::*,
                  size_t width) {
    Take(offset, name, width * N);
  }
};

}  // namespace formats_test
