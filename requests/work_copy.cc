#include "requests/work_copy.h"

#include "platform/dir.h"
#include "platform/file.h"
#include "requests/data_file.h"
#include "requests/log.h"
#include "requests/session.h"
#include "shared/open_specs.h"

namespace requests {

int CopyFile(RunLog& log, std::string_view source, std::string_view target) {
  platform::File in, out;
  OpenDataFile(log, source, shared::kReadShared, in);
  log.lastFile = "FILE: " + std::string(target);
  platform::OpenSpec spec;
  spec.mode = platform::Mode::Binary;
  spec.access = platform::Access::Write;
  spec.share = platform::Share::DenyWrite;
  out = platform::File::Open(target, spec);
  return platform::CopyContentsKeepingDate(in, out, target) ? 0 : 3;
}

}  // namespace requests
