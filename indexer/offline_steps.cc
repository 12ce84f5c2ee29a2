#include "indexer/offline_steps.h"

#include "indexer/errors.h"
#include "indexer/helpers.h"
#include "indexer/netmail_scan.h"
#include "indexer/offline_service.h"
#include "indexer/request_review.h"
#include "platform/screen.h"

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

// The purge of the own old file attaches, when offline support is on; the
// skip line when it is off or when the purge could not run.
void PurgeOldFileAttaches(IndexRun& run) {
  bool purged = false;
  if (run.setup.offlineMode > 0) {
    Log(run, LogText("- ", "  checking and purging old fileattaches"));
    platform::PrintAt(kProgressDetailRow, kStatusColumn, std::string(kStatusWidth, ' '),
                      kStatusAttribute);
    ShowStep("Looking for old fileattaches");
    purged = Attempt(run, [&] { ScanNetmail(run, ScanMode::Purge); });
  } else {
    run.errors.stepMarker = kMarkerPurge;
  }
  if (!purged) Log(run, LogText("? ", "  skipping old fileattaches"));
}

void TakeNetmailRequests(IndexRun& run) {
  Log(run, LogText("- ", "  checking netmailrequests"));
  ShowStep("checking netmail-requests");
  if (!Attempt(run, [&] { ScanNetmail(run, ScanMode::Requests); }))
    Log(run, LogText("? ", "  skipping netmail-requests"));
}

}  // namespace

bool RunRequestSteps(IndexRun& run) {
  if (run.sw.offlineOnly) {
    Attempt(run, [&] { ServiceOfflineRequests(run); });
    return false;
  }
  if (run.sw.offline) Attempt(run, [&] { ServiceOfflineRequests(run); });
  if (run.sw.deleteReview)
    Attempt(run, [&] { ReviewOfflineRequests(run.paths, run.task, run.log); });
  PurgeOldFileAttaches(run);
  TakeNetmailRequests(run);
  return true;
}

}  // namespace indexer
