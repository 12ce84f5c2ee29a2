#include "formats/setup_record.h"

#include "formats/layout.h"

namespace formats {
namespace {

// Runs a reader or writer over the fields of one record, after the table.
template <class R, class V>
struct OverRecord {
  R& record;
  V& visit;
  template <class M>
  void operator()(size_t offset, const char*, M SetupRecord::*member) const {
    visit(offset, record.*member);
  }
  void operator()(size_t offset, const char*, std::string SetupRecord::*member,
                  size_t width) const {
    visit(offset, record.*member, width);
  }
  void operator()(size_t offset, const char*,
                  std::array<std::string, SetupRecord::kCdDriveSlots> SetupRecord::*member,
                  size_t width) const {
    auto& slots = record.*member;
    for (size_t k = 0; k < slots.size(); ++k) visit(offset + width * k, slots[k], width);
  }
};

template <class R, class V>
void Fields(R& r, V& v) {
  OverRecord<R, V> over{r, v};
  VisitSetupFields(over);
}

// Gives every text field its width in NUL bytes.
struct NulTexts {
  void operator()(size_t, std::string& text, size_t width) const { text = NulField(width); }
  template <class M>
  void operator()(size_t, M&) const {}
};

}  // namespace

SetupRecord::SetupRecord() {
  NulTexts nul;
  Fields(*this, nul);
}

SetupRecord SetupRecord::Parse(ByteSpan bytes) {
  SetupRecord r;
  layout::Reader reader{bytes};
  Fields(r, reader);
  return r;
}

std::array<uint8_t, SetupRecord::kSize> SetupRecord::Bytes() const {
  std::array<uint8_t, kSize> out{};
  layout::Writer writer{out};
  Fields(*this, writer);
  return out;
}

}  // namespace formats
