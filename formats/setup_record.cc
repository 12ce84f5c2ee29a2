#include "formats/setup_record.h"

#include "formats/layout.h"

namespace formats {
namespace {

template <class R, class V>
void Fields(R& r, V& v) {
  layout::OverRecord<SetupRecord, R, V> over{r, v};
  VisitSetupFields(over);
}

// Gives every text field its width in NUL bytes.
struct NulTexts {
  void operator()(size_t, std::string& text, size_t width) const { text = NulField(width); }
  // Numbers and reserved areas are already zero from their member initialisers.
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

std::optional<SetupRecord> FindTaskRecord(int32_t count, int16_t task,
                                          const SetupRecordReader& read) {
  std::array<uint8_t, SetupRecord::kSize> bytes{};
  // Record numbers start at 1, and a count of 0 or less reads nothing.
  for (int32_t n = 1; n <= count; ++n) {
    read(n, bytes);
    SetupRecord record = SetupRecord::Parse(bytes);
    if (record.taskNumber == task) return record;
  }
  return std::nullopt;
}

}  // namespace formats
