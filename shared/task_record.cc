/*
 * Fetches one task's setup record through a chain of checks, each of which leaves by way of
 * Refused. On success the file is closed and the first match returned, so a caller whose refusals
 * return cannot tell a refusal from a record of zeros by the result alone.
 */
#include "shared/task_record.h"

#include <optional>

#include "platform/dir.h"
#include "platform/file.h"
#include "shared/open_specs.h"

namespace shared {
namespace {

// A refusal that returns: the run goes on with a record of binary zeros.
formats::SetupRecord Refused(platform::File& file, const std::function<void()>& refusal) {
  file.Close();
  refusal();
  return formats::SetupRecord();
}

}  // namespace

formats::SetupRecord LoadSetupRecord(const std::string& path, int16_t task,
                                     const SetupRefusals& refusals,
                                     const std::function<void()>& eachRecord) {
  platform::File file;
  if (!platform::Exists(path)) return Refused(file, refusals.missing);
  file = platform::File::Open(path, RecordsReadShared(formats::SetupRecord::kSize));
  if (file.Lof() == 0) return Refused(file, refusals.empty);
  const int32_t count = file.RecordCount();
  if (count == 0) return Refused(file, refusals.noWholeRecord);
  std::optional<formats::SetupRecord> record =
      formats::FindTaskRecord(count, task, [&](int32_t n, formats::MutableByteSpan bytes) {
        // eachRecord is empty by default, and calling an empty std::function throws, hence the
        // test.
        if (eachRecord) eachRecord();
        file.Get(n, bytes);
      });
  if (!record) return Refused(file, refusals.noRecord);
  file.Close();
  return *record;
}

}  // namespace shared
