// The drive map ZOVDRIVES: any value parses into drives with a letter and an
// absolute host root, and host paths map onto them.
#include <string>

#include "platform/config.h"
#include "platform/internal.h"
#include "platform/path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string value(reinterpret_cast<const char*>(data), size);
  // "@file" names a file to read the map from: not a file the input chooses.
  if (!value.empty() && value[0] == '@') value[0] = ' ';
  std::vector<platform::DriveSpec> drives = platform::ParseDriveMap(value);
  for (size_t i = 0; i < drives.size(); ++i) {
    const platform::DriveSpec& d = drives[i];
    if (d.letter < 'A' || d.letter > 'Z') __builtin_trap();
    if (d.hostRoot.empty() || d.hostRoot[0] != '/') __builtin_trap();
    for (size_t j = 0; j < i; ++j)
      if (drives[j].letter == d.letter) __builtin_trap();
  }
  platform::Config config;
  config.drives = drives;
  platform::internal::SetConfig(config);
  for (const platform::DriveSpec& d : drives) {
    (void)platform::internal::MapHostPath(d.hostRoot + "/SUB/FILE.TXT");
    (void)platform::ToDosForm(d.hostRoot + "/a b/c");
  }
  (void)platform::internal::MapHostPath("/srv/fido/ZOV");
  return 0;
}
