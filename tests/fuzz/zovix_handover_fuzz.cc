// The mailer's letter words on the command line.
#include "formats/mailer_setup.h"
#include "requests/handover.h"
#include "requests/session.h"
#include "requests/startup.h"
#include "support/zovix_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  requests::Invocation run;
  requests::MailerContext mailer;
  requests::Caller caller;
  // Letter words of FrontDoor, McMail or no mailer (InterMail's F copies a
  // file and is left to the end-to-end tests).
  const formats::MailerKind kinds[] = {formats::MailerKind::FrontDoor, formats::MailerKind::McMail,
                                       formats::MailerKind::None};
  mailer.kind = kinds[data[0] % 3];
  mailer.systemDir = "C:\\FD\\";
  std::string tail = zovixfuzz::Text(data + 1, size - 1);
  requests::TakeCommandTail(tail, run);
  if (run.commandTailAsGiven.size() != run.commandTail.size()) return 0;
  requests::ParseSessionSwitches(run, mailer, caller, {});
  if (caller.addressCount > requests::kMaxCallerAddresses) __builtin_trap();
  return 0;
}
