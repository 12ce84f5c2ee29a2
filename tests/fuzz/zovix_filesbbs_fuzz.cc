// FILES.BBS descriptions: the first line names the file, the rest is the list.
#include "requests/file_description.h"
#include "support/zovix_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto lines = zovixfuzz::Lines(zovixfuzz::Text(data, size));
  if (lines.empty()) return 0;
  std::string name = lines.front().substr(0, 12);
  lines.erase(lines.begin());
  std::string description;
  bool found = requests::FindDescription(lines, name, description);
  for (const std::string& f : requests::WrapDescription(description))
    if (f.size() > 50 && found) __builtin_trap();
  requests::FormatDescription(name, 1234, found, description, true, "none");
  return 0;
}
