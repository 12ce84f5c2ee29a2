// The time the statistics program gives to the other tasks.
#pragma once

#include "statistics/run.h"

namespace statistics {

// Gives up the time slice when a multitasker was found.
void ReleaseTimeSlice(const RunTask& task);

}  // namespace statistics
