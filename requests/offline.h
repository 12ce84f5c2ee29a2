// The offline-request queue and the search of the CD-ROM volume lists.
#pragma once

#include "requests/admit.h"

namespace requests {

struct RequestSession;

// Appends the not-found names of the first pass to OFFL_URQ.<task>; in
// offline mode 2 searches the volume lists for them.  Ended when a refusal
// in the volumes' search ends the search of the names.
SearchFlow QueueOfflineRequests(RequestSession& s);

}  // namespace requests
