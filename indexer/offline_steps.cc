#include "indexer/offline_steps.h"

#include "indexer/errors.h"
#include "indexer/netmail_scan.h"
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
bool PurgeOldFileAttaches(IndexRun& run, StepMarker phase) {
  Log(run.log, shared::LogText("- ", "  checking and purging old fileattaches"));
  platform::PrintAt(kProgressDetailRow, kStatusColumn, std::string(kStatusWidth, ' '),
                    kStatusAttribute);
  ShowStep("Looking for old fileattaches");
  return Attempt(run, phase, [&] { ScanNetmail(run, ScanMode::Purge); });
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
void TakeNetmailRequests(IndexRun& run, StepMarker marker) {
  if (!Attempt(run, marker, [&] {
        Log(run.log, shared::LogText("- ", "  checking netmailrequests"));
        ShowStep("checking netmail-requests");
      }))
    return;
  if (!Attempt(run, marker, [&] { ScanNetmail(run, ScanMode::Requests); }))
    Attempt(run, marker,
            [&] { Log(run.log, shared::LogText("? ", "  skipping netmail-requests")); });
}

// The hidden work files that a run killed while it wrote a netmail or its
// scan semaphore left in the mailer's directories.
void RemoveAbandonedWorkFiles(const shared::MailerSettings& mailer) {
  for (const std::string* dir : {&mailer.netmailDir, &mailer.semaphoreDir})
    if (!dir->empty()) platform::RemoveAbandonedNewFiles(*dir);
}

}  // namespace

bool RunRequestSteps(IndexRun& run) {
  RemoveAbandonedWorkFiles(run.mailer);
  // The offline steps follow the CD-ROM volume phase and keep its rules when
  // a drive was checked there.  An error in a log line between the scans that
  // the run goes on from drops the rest of the offline steps; the index build
  // follows.
  const StepMarker phase = AfterVolumePhase(run.volumes);
  if (run.sw.offlineOnly) {
    Attempt(run, phase, [&] { ServiceOfflineRequests(run); });
    return false;
  }
  if (run.sw.offline) Attempt(run, phase, [&] { ServiceOfflineRequests(run); });
  if (run.sw.deleteReview)
    Attempt(run, phase, [&] { ReviewOfflineRequests(run.paths, run.task, run.log); });
  const bool offlineSupport = run.setup.offlineMode > 0;
  const bool purged = offlineSupport && PurgeOldFileAttaches(run, phase);
  const StepMarker next = AfterPurge(offlineSupport, purged, phase);
  if (!purged && !Attempt(run, next, [&] {
        Log(run.log, shared::LogText("? ", "  skipping old fileattaches"));
      }))
    return true;
  TakeNetmailRequests(run, next);
  return true;
}

}  // namespace indexer
