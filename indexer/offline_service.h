// The service of the offline requests queued in the OFFL_URQ lists of every
// task: each name is looked up on the registered disc of every CD-ROM drive;
// a file found is copied into the hold directory and the requester gets a
// "found" notice and a file attach; a name not found stays queued and the
// requester gets a "not found" notice; requests older than the age limit are
// dropped; at the end the sysop gets one netmail listing what still waits.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "indexer/offline_parts.h"
#include "indexer/run.h"
#include "platform/clock.h"

namespace indexer {

// The lists the service and the review work on, and the names they are
// rewritten under before they are put in place.
inline constexpr std::string_view kOfflineListStem = "OFFL_URQ.";
inline constexpr std::string_view kOfflineListPattern = "OFFL_URQ.*";

// The rows of the progress box that the offline-request steps write on.
inline constexpr int kProgressStatusRow = 12;
inline constexpr int kProgressDetailRow = 13;

// One line of a list as the service reads it: the columns with their
// trailing blanks removed, the name in upper case.
struct QueuedRequest {
  std::string name;
  std::string requester;
  std::string address;
  std::string date;  // MM-DD-YYYY
};
QueuedRequest ReadQueuedRequest(std::string_view line);

// Days since a request date MM-DD-YYYY, counted with months of 31 and years
// of 366 days: (year difference) x 366 + (month difference) x 31 + (day
// difference).  Parts that are not numbers count as 0.
int32_t RequestAgeDays(const platform::DateTime& today, std::string_view requestDate);

// The hold directory of the task record as the service uses it: cleaned,
// a host path turned into DOS form, "\" at the end; empty when the record
// names none.
std::string HoldDirectory(const formats::SetupRecord& setup);

// The whole step (switches /OFFLINE and /OFFLINEONLY), over the discs of the
// slots; after a CD-ROM drive was checked in the volume phase its rules stay
// in force.
void ServiceOfflineRequests(OfflineParts& parts, const CdDriveSlots& slots,
                            const VolumePhase& phase);

}  // namespace indexer
