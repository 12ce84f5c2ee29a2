// The node records as zovix reads them: ALLNODES.ZOV caller records and
// MESAMIS.ZOV limit records out of arbitrary bytes, matched against a caller,
// and written back unchanged.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/node_records.h"
#include "requests/node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using formats::NodeLimitRecord;
  using formats::NodeStatsRecord;
  // The first byte chooses the file, the rest are its records; a short last
  // record reads zero-filled, as a record read past the end does.
  if (size == 0) return 0;
  bool stats = data[0] & 1;
  const size_t width = stats ? NodeStatsRecord::kSize : NodeLimitRecord::kSize;
  for (size_t at = 1; at < size; at += width) {
    std::vector<uint8_t> record(width, 0);
    std::memcpy(record.data(), data + at, std::min(width, size - at));
    formats::ByteSpan bytes(record.data(), record.size());
    if (stats) {
      NodeStatsRecord r = NodeStatsRecord::Parse(bytes);
      (void)requests::IsCallersStatsRecord(r, "2:5020/2", "John Smith");
      (void)r.IsPurged();
      auto out = r.Bytes();
      if (NodeStatsRecord::Parse(formats::ByteSpan(out.data(), out.size())).Bytes() != out)
        __builtin_trap();
    } else {
      NodeLimitRecord r = NodeLimitRecord::Parse(bytes);
      (void)requests::IsCallersLimitRecord(r, "2:5020/2", "John Smith");
      (void)requests::IsSecuredLinksRecord(r);
      auto out = r.Bytes();
      if (NodeLimitRecord::Parse(formats::ByteSpan(out.data(), out.size())).Bytes() != out)
        __builtin_trap();
    }
  }
  return 0;
}
