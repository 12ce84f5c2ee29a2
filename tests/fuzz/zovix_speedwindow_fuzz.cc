// The speed-window file.
#include "requests/limits.h"
#include "support/zovix_fuzz.h"

// Evaluates the same lines at midnight, in mid-morning and at the day's last second; the results
// are ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto lines = zovixfuzz::Lines(zovixfuzz::Text(data, size));
  for (const char* t : {"00:00:00", "10:00:00", "23:59:59"})
    requests::EvaluateSpeedWindow(lines, t);
  return 0;
}
