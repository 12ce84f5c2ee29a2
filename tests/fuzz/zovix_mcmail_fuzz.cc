// The McMail keyword file.
#include "requests/session.h"
#include "requests/startup.h"
#include "support/zovix_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  requests::MailerContext mailer;
  mailer.dir = "C:\\MCM\\";
  // Kept outside the loop, since each line gets what earlier lines left in it.
  std::string secure;
  for (const std::string& line : zovixfuzz::Lines(zovixfuzz::Text(data, size)))
    requests::ApplyMcMailLine(mailer, line, secure);
  // However many lines the input has, at most 10 own addresses may be kept.
  if (mailer.ownAddresses.size() > 10) __builtin_trap();
  return 0;
}
