// The binary remote-info file of FrontDoor and McMail.
#include "requests/handover.h"
#include "requests/session.h"
#include "support/zovix_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  requests::Caller caller;
  // The low bit of the first byte picks the mailer, but that byte stays part of the parsed data.
  // Empty input goes to FrontDoor.
  const requests::MailerKind mailer =
      size > 0 && (data[0] & 1) ? requests::MailerKind::McMail : requests::MailerKind::FrontDoor;
  requests::ApplyRemoteInfo(mailer, zovixfuzz::Text(data, size), caller);
  if (caller.addressCount > requests::kMaxCallerAddresses) __builtin_trap();
  return 0;
}
