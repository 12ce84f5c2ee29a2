#include "indexer/offline_steps.h"

#include "indexer/errors.h"
#include "indexer/netmail_scan.h"
#include "indexer/offline_parts.h"
#include "indexer/offline_service.h"
#include "indexer/request_review.h"
#include "indexer/run_log.h"
#include "platform/new_file.h"
#include "platform/screen.h"
#include "shared/run_log.h"

namespace indexer {
namespace {

constexpr int kStatusColumn = 16;
constexpr int kStatusAttribute = 3;
constexpr size_t kStatusWidth = 50;

void ShowStep(std::string_view text) {
  platform::PrintAt(kProgressStatusRow, kStatusColumn, std::string(kStatusWidth, ' '),
                    kStatusAttribute);
  platform::PrintAt(kProgressStatusRow, kStatusColumn, std::string(text), kStatusAttribute);
}

// The purge of the own old file attaches, when offline support is on.  Its
// messages are worked on under their own marker; the rest of it under the
// marker the offline steps began with.  True when it ran to its end.
bool PurgeOldFileAttaches(OfflineParts& parts, StepMarker phase) {
  Log(parts.step.log, shared::LogText("- ", "  checking and purging old fileattaches"));
  platform::PrintAt(kProgressDetailRow, kStatusColumn, std::string(kStatusWidth, ' '),
                    kStatusAttribute);
  ShowStep("Looking for old fileattaches");
  return Attempt(parts.step, phase, [&] { ScanNetmail(parts, ScanMode::Purge); });
}

// The marker the steps after the purge run under.  A purge that ran to its
// end leaves the general rules in force; one that failed leaves the marker it
// ran under; with offline support off the purge's own marker is in force, so
// an error in the netmail-request step skips that step.
StepMarker AfterPurge(bool offlineSupport, bool purged, StepMarker phase) {
  if (!offlineSupport) return StepMarker::Purge;
  return purged ? StepMarker::General : phase;
}

// The netmail-request scan and its skip line; an error in its first line
// ends the step there.
void TakeNetmailRequests(OfflineParts& parts, StepMarker marker) {
  if (!Attempt(parts.step, marker, [&] {
        Log(parts.step.log, shared::LogText("- ", "  checking netmailrequests"));
        ShowStep("checking netmail-requests");
      }))
    return;
  if (!Attempt(parts.step, marker, [&] { ScanNetmail(parts, ScanMode::Requests); }))
    Attempt(parts.step, marker,
            [&] { Log(parts.step.log, shared::LogText("? ", "  skipping netmail-requests")); });
}

// The hidden work files that a run killed while it wrote a netmail, its scan
// semaphore or a copy on hold left in the mailer's directories and the hold
// directory.
void RemoveAbandonedWorkFiles(const shared::MailerSettings& mailer,
                              const formats::SetupRecord& setup) {
  const std::string hold = HoldDirectory(setup);
  for (const std::string* dir : {&mailer.netmailDir, &mailer.semaphoreDir, &hold})
    if (!dir->empty()) platform::RemoveAbandonedNewFiles(*dir);
}

// The purge of old file attaches and the netmail-request scan, each with the
// line that tells it was skipped.
void ScanSteps(OfflineParts& parts, bool offlineSupport, StepMarker phase) {
  const bool purged = offlineSupport && PurgeOldFileAttaches(parts, phase);
  const StepMarker next = AfterPurge(offlineSupport, purged, phase);
  if (!purged && !Attempt(parts.step, next, [&] {
        Log(parts.step.log, shared::LogText("? ", "  skipping old fileattaches"));
      }))
    return;
  TakeNetmailRequests(parts, next);
}

}  // namespace

bool RunRequestSteps(IndexRun& run) {
  RemoveAbandonedWorkFiles(run.mailer, run.setup);
  OfflineParts parts = OfflinePartsOf(run);
  // The offline steps follow the CD-ROM volume phase and keep its rules when
  // a drive was checked there.  An error in a log line between the scans that
  // the run goes on from drops the rest of the offline steps; the index build
  // follows.
  const StepMarker phase = AfterVolumePhase(run.volumes);
  auto service = [&] { ServiceOfflineRequests(parts, run.slots, run.volumes); };
  if (run.sw.offlineOnly) {
    Attempt(run.step, phase, service);
    return false;
  }
  if (run.sw.offline) Attempt(run.step, phase, service);
  if (run.sw.deleteReview)
    Attempt(run.step, phase, [&] { ReviewOfflineRequests(run.paths, run.task, run.step.log); });
  ScanSteps(parts, run.setup.offlineMode > 0, phase);
  return true;
}

}  // namespace indexer
