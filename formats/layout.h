// Internal: one field table per record drives both reading and writing, so
// each layout is written down once.  A table is a function template
//   template <class R, class V> void Fields(R& record, V& visit)
// that calls visit(offset, member) for numbers and byte arrays and
// visit(offset, member, width) for text fields.
//
// A record's public table (VisitSetupFields, VisitLimitFields, ...) names its
// fields and gives member pointers instead: OverRecord runs a Reader or a
// Writer over one record after such a table.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "formats/field.h"

namespace formats::layout {

struct Reader {
  ByteSpan bytes;
  void operator()(size_t offset, uint8_t& v) const { v = GetU8(bytes, offset); }
  void operator()(size_t offset, int16_t& v) const { v = GetI16(bytes, offset); }
  void operator()(size_t offset, uint16_t& v) const { v = GetU16(bytes, offset); }
  void operator()(size_t offset, int32_t& v) const { v = GetI32(bytes, offset); }
  template <size_t N>
  void operator()(size_t offset, std::array<uint8_t, N>& v) const {
    for (size_t i = 0; i < N; ++i) v[i] = GetU8(bytes, offset + i);
  }
  void operator()(size_t offset, std::string& v, size_t width) const {
    v = GetText(bytes, offset, width);
  }
};

struct Writer {
  MutableByteSpan bytes;
  char pad = ' ';
  void operator()(size_t offset, const uint8_t& v) const { PutU8(bytes, offset, v); }
  void operator()(size_t offset, const int16_t& v) const { PutI16(bytes, offset, v); }
  void operator()(size_t offset, const uint16_t& v) const { PutU16(bytes, offset, v); }
  void operator()(size_t offset, const int32_t& v) const { PutI32(bytes, offset, v); }
  template <size_t N>
  void operator()(size_t offset, const std::array<uint8_t, N>& v) const {
    for (size_t i = 0; i < N; ++i) PutU8(bytes, offset + i, v[i]);
  }
  void operator()(size_t offset, const std::string& v, size_t width) const {
    PutText(bytes, offset, width, v, pad);
  }
};

// Runs `visit` over the fields of `record` after a named table of member
// pointers: visit(offset, name, &Record::member) for numbers and byte arrays,
// visit(offset, name, &Record::member, width) for a text, or for an array of
// texts of that width each, laid out one after the other.
template <class Record, class R, class V>
struct OverRecord {
  R& record;
  V& visit;
  template <class M>
  void operator()(size_t offset, const char*, M Record::*member) const {
    visit(offset, record.*member);
  }
  void operator()(size_t offset, const char*, std::string Record::*member, size_t width) const {
    visit(offset, record.*member, width);
  }
  template <size_t N>
  void operator()(size_t offset, const char*, std::array<std::string, N> Record::*member,
                  size_t width) const {
    auto& texts = record.*member;
    for (size_t k = 0; k < N; ++k) visit(offset + width * k, texts[k], width);
  }
};

}  // namespace formats::layout
