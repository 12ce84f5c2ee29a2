/*
 * Resets the shared loop counter at each release and measures waits.
 */
#include "indexer/time_slice.h"

#include "platform/clock.h"
#include "platform/machine.h"

namespace indexer {

void ReleaseTimeSlice(RunTask& task) {
  task.loopCounter = 0;
  if (task.timeSliceFlag == -1) platform::ReleaseTimeSlice();
}

void CountRound(RunTask& task, int interval) {
  ++task.loopCounter;
  if (interval > 0 && task.loopCounter % interval == 0) ReleaseTimeSlice(task);
}

double SecondsSince(double start) {
  double now = platform::Timer();
  // From 86390 to a reading of 5 is 86405 - 86390 = 15 seconds.
  if (now < start) now += 86400.0;
  return now - start;
}

}  // namespace indexer
