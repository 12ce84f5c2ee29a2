/*
 * Reads and writes setup records through one field table and finds the record of a task. The table
 * also serves the constructor, which gives each text its full width. Both searches end in the same
 * loop; the one over a whole file only supplies a reader that cuts records out of the bytes.
 */
#include "formats/setup_record.h"

#include <algorithm>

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

std::optional<SetupRecord> FindTaskRecord(ByteSpan file, int16_t task) {
  const int32_t count = RecordCount(static_cast<int64_t>(file.size()), SetupRecord::kSize);
  return FindTaskRecord(count, task, [&](int32_t n, MutableByteSpan bytes) {
    const size_t start = static_cast<size_t>(n - 1) * SetupRecord::kSize;
    // A file of 4760 bytes counts as three records; the third starts at 3760 and has only 1000
    // bytes to copy.
    const size_t take = start < file.size() ? std::min(bytes.size(), file.size() - start) : 0;
    // The search reuses one buffer, so without this a short last record would end in bytes of the
    // record before it.
    std::fill(bytes.begin(), bytes.end(), uint8_t{0});
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(start), take, bytes.begin());
  });
}

}  // namespace formats
