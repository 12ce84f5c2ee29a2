#include "indexer/read_dirs.h"

#include "shared/open_specs.h"

namespace indexer {
namespace {

int16_t Take(FindRecord& area, int code) {
  // Code 0 means an entry was found; on any other code the area keeps its previous name and
  // attribute.
  if (code != 0) return 0;
  const platform::FindEntry& entry = area.state.Entry();
  area.attribute = entry.attr;
  area.name = entry.name;
  return -1;
}

}  // namespace

int16_t DosFindFirst(FindRecord& area, std::string_view spec, uint16_t attr) {
  if (spec.size() > 64) spec = spec.substr(0, 64);
  return Take(area, area.state.First(spec, static_cast<uint8_t>(attr)));
}

int16_t DosFindNext(FindRecord& area) { return Take(area, area.state.Next()); }

void ReadDirs(std::string_view spec, uint16_t attr, std::string_view outFile,
              platform::File& channel) {
  channel.Close();
  channel = platform::File::Open(outFile, shared::kTextWriteShared);
  FindRecord area;
  std::string lines;
  for (int16_t found = DosFindFirst(area, spec, attr); found; found = DosFindNext(area)) {
    if (area.attribute & platform::kAttrDirectory) lines += area.name + "\r\n";
  }
  if (!lines.empty()) channel.Print(lines);
}

}  // namespace indexer
