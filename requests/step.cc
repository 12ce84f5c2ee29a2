#include "requests/step.h"

#include <string>

#include "formats/text_rules.h"
#include "platform/dos_error.h"
#include "platform/screen.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "shared/error_line.h"
#include "shared/run_checks.h"

namespace requests {

namespace {

// The general handler: the error line goes to the log (to standard error
// while there is none); an input past the end or a denied access goes on
// with the next step, any other error goes to the finish.
shared::Resume HandleGeneralError(RunLog& log, int16_t number) {
  platform::Cls();
  shared::FormatErrorLine(number, log.message, log.lastFile);
  if (log.file.IsOpen()) {
    LogLine(log);
  } else {
    shared::SayOnStderr("zovix", log.message);
  }
  if (number == platform::kDiskFull && log.writeFailure == 0) log.writeFailure = number;
  if (number == platform::kInputPastEnd || number == platform::kPermissionDenied)
    return shared::Resume::Next;
  platform::Beep();
  throw shared::Stop{shared::StopKind::Finish};
}

// The configuration handler logs the error and goes on with the next step.
shared::Resume HandleConfigError(RunLog& log, int16_t number) {
  std::string t = NowTime();
  log.message += "? " + t + "  error in definitions in configfile" + kCrLf + "? " + t + "  error#" +
                 formats::NumText(number);
  LogLine(log);
  shared::FormatErrorLine(number, log.message, log.lastFile);
  return shared::Resume::Next;
}

// The addressing handler cancels the packet being set up and goes on.
shared::Resume HandleAddressingError(RunLog& log, LastPacket& packet) {
  packet.cancel = true;
  std::string t = NowTime();
  log.message += "? " + t + "  error in addressing-scheme" + kCrLf + "? " + t +
                 "  AKA not valid !, " + packet.path + " canceled.";
  LogLine(log);
  return shared::Resume::Next;
}

}  // namespace

shared::Resume HandleError(StepContext& step, Handler handler, int16_t number) {
  // A second error under the general handler is handled as in the finish.
  if (handler == Handler::General && step.generalHandlerUsed) handler = Handler::Finish;
  switch (handler) {
    case Handler::General:
      step.generalHandlerUsed = true;
      return HandleGeneralError(step.log, number);
    case Handler::Config: return HandleConfigError(step.log, number);
    case Handler::Addressing: return HandleAddressingError(step.log, step.packet);
    case Handler::Finish: break;
  }
  throw shared::Stop{shared::StopKind::Exit, number};
}

}  // namespace requests
