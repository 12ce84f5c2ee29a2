/*
 * Yields the processor only if start-up detected a multitasker.
 */
#include "statistics/time_slice.h"

#include "platform/machine.h"

namespace statistics {

void ReleaseTimeSlice(const RunTask& task) {
  if (task.multitasker != 0) platform::ReleaseTimeSlice();
}

}  // namespace statistics
