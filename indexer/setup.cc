#include "indexer/setup.h"

#include <array>

#include "formats/field.h"
#include "indexer/errors.h"
#include "indexer/helpers.h"
#include "indexer/open_specs.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/run_checks.h"

namespace indexer {

void LoadSetupRecord(IndexRun& run) {
  run.currentFile = run.setupZov;
  if (!platform::Exists(run.setupZov)) {
    platform::PrintAt(13, 12, run.setupZov + " missing !", 180);
    shared::NoticeOffScreen(run.setupZov + " missing !");
    run.failedStart = kErrSetupMissing;
    Raise(run, kErrSetupMissing);
  }
  platform::File file =
      platform::File::Open(run.setupZov, RecordsReadShared(formats::SetupRecord::kSize));
  int32_t records = formats::RecordCount(file.Lof(), formats::SetupRecord::kSize);
  if (records == 0) {
    // No whole record: a truncated file counts as empty, so it never makes
    // the run rewrite the index from an empty record.
    file.Close();
    platform::PrintAt(13, 12, run.setupZov + " empty !", 4);
    shared::NoticeOffScreen(run.setupZov + " empty !");
    platform::Beep();
    Log(run, LogText("? ", "  " + run.setupZov + " empty !"));
    run.failedStart = kErrSetupUnusable;
    Raise(run, kErrSetupUnusable);
  }
  std::array<uint8_t, formats::SetupRecord::kSize> bytes{};
  for (int32_t r = 1; r <= records; ++r) {
    file.Get(r, bytes);
    formats::SetupRecord record = formats::SetupRecord::Parse(bytes);
    if (record.taskNumber == run.taskNumber) {
      run.setup = record;
      return;
    }
  }
  file.Close();
  platform::Beep();
  Log(run, LogText("? ", "  Task " + run.taskText + " not configured !"));
  shared::NoticeOffScreen("Task " + run.taskText + " not configured !");
  run.failedStart = kErrSetupUnusable;
  Raise(run, kErrSetupUnusable);
}

void ApplySetup(IndexRun& run) {
  Attempt(run, [&] {
    const std::string& field = run.setup.logFile;
    if (!field.empty() && static_cast<uint8_t>(field[0]) > 0) {
      std::string name = TrimRight(field);
      name = platform::ToDosForm(CleanBlankNul(name));
      run.logName = name.empty() ? run.zovixErr : name;
    }
    run.log.Close();
    run.currentFile = run.logName;
    run.log = platform::File::Open(run.logName, kAppendShared);
    std::string header = run.headerText;
    LogLine(run, header);
  });
  Attempt(run, [&] {
    if (run.setup.timeSlice <= 0) run.timeSliceFlag = 0;
  });
  Attempt(run, [&] {
    if (run.setup.offlineMode == 0 && run.sw.offline) Raise(run, kErrOfflineNotEnabled);
  });
  Attempt(run, [&] {
    for (int k = 0; k < kCdSlots; ++k) {
      const std::string& slot = run.setup.cdDrives[k];
      bool blank = slot.find_first_not_of(' ') == std::string::npos;
      if (!blank && !slot.empty() && static_cast<uint8_t>(slot[0]) > 0)
        run.slots[k].drive = CleanBlankNul(slot);
    }
  });
}

}  // namespace indexer
