// The binary remote-info file of FrontDoor and McMail.
#include "formats/mailer_setup.h"
#include "requests/handover.h"
#include "requests/session.h"
#include "support/zovix_fuzz.h"

// Parses the input as remote info for the mailer that its first byte's low bit picks; that byte
// stays in the text, and an empty input runs as FrontDoor.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  requests::Caller caller;
  const formats::MailerKind mailer =
      size > 0 && (data[0] & 1) ? formats::MailerKind::McMail : formats::MailerKind::FrontDoor;
  requests::ApplyRemoteInfo(mailer, zovixfuzz::Text(data, size), caller);
  if (caller.addressCount > requests::kMaxCallerAddresses) __builtin_trap();
  return 0;
}
