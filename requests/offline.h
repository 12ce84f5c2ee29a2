// The offline-request queue and the search of the CD-ROM volume lists.
#pragma once

namespace requests {

struct RequestSession;

// Appends the not-found names of the first pass to OFFL_URQ.<task>; in
// offline mode 2 searches the volume lists for them.
void QueueOfflineRequests(RequestSession& s);

}  // namespace requests
