// The sysop's review of the queued offline requests (switch /DELREQ): every
// line of every task's list is shown and kept only when the sysop answers
// Y within 15 seconds; the kept lines of all lists end up in the list of the
// running task.
#pragma once
#include <string_view>

#include "indexer/run.h"

namespace indexer {

// The list of the lines kept so far, in the data directory.
inline constexpr std::string_view kReviewTempName = "$$$TEMP.ZOV";

void ReviewOfflineRequests(const RunPaths& paths, RunTask& task, RunLog& log);

}  // namespace indexer
