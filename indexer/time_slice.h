// The time the index builder gives to the other tasks: the time slice, the
// shared loop counter of the long loops, and how long a wait has lasted.
#pragma once

#include "indexer/run.h"

namespace indexer {

// Shared loop counter = 0; gives up the time slice when the flag allows.
void ReleaseTimeSlice(RunTask& task);
// Raises the shared loop counter and releases the time slice at every
// multiple of interval.
void CountRound(RunTask& task, int interval);

// Elapsed seconds since a Timer() reading, counted across midnight.
double SecondsSince(double start);

}  // namespace indexer
