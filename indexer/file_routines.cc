#include "indexer/file_routines.h"

#include "platform/dir.h"
#include "platform/file.h"
#include "shared/open_specs.h"
#include "shared/screen.h"

namespace indexer {

void DeleteIfExists(std::string_view name, std::string& lastFile) {
  lastFile = std::string(name);
  if (name.empty()) return;
  if (platform::Exists(name)) platform::Kill(name);
}

int16_t CopyFile(std::string_view src, std::string_view dst, int32_t& size) {
  platform::File in = platform::File::Open(src, shared::kReadShared);
  int64_t length = in.Lof();
  size = static_cast<int32_t>(length > 0x7FFFFFFF ? 0x7FFFFFFF : length);
  platform::File out = platform::File::Open(dst, shared::kWriteLocked);
  out.Truncate(0);
  return platform::CopyContentsKeepingDate(in, out, dst) ? 0 : 3;
}

void ReturnToStartDirectory(const RunPaths& paths) {
  if (!paths.startDrive.empty()) platform::ChDrive(paths.startDrive[0]);
  std::string start = paths.startDir;
  if (!start.empty() && shared::DirExists(start) == -1) platform::ChDir(paths.startDir);
}

}  // namespace indexer
