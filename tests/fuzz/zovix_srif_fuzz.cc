// The SRIF file of a mailer.
#include "requests/handover.h"
#include "requests/session.h"
#include "support/zovix_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One caller takes all the lines, so addresses add up across them and the limit is checked on
  // the total.
  requests::Caller caller;
  for (const std::string& line : zovixfuzz::Lines(zovixfuzz::Text(data, size)))
    requests::ApplySrifLine(caller, line);
  if (caller.addressCount > requests::kMaxCallerAddresses) __builtin_trap();
  return 0;
}
