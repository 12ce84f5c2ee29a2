#include "requests/helpers.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "requests/keep_alive.h"
#include "shared/error_line.h"
#include "shared/run_checks.h"
#include "shared/run_log.h"

namespace requests {

const std::string& Texts::Text(MessageId id) const {
  // Static, so that the reference returned for an unknown id stays valid after the call.
  static const std::string empty;
  auto it = byPosition.find(static_cast<int>(id));
  return it == byPosition.end() ? empty : it->second;
}

// ---------------------------------------------------------------- texts

std::string IntText(int64_t value) { return std::to_string(value); }

std::string TemplateNumber(int64_t value) {
  std::string t = NumText(value);
  // NumText's sign blank counts towards the width: 5 becomes nine blanks and "5", while
  // 12345678901 keeps "2345678901".
  if (t.size() >= 10) return t.substr(t.size() - 10);
  return std::string(10 - t.size(), ' ') + t;
}

std::string PadTo(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string AlignRight(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string Rule(char c) { return std::string(75, c); }

std::string NowTime() { return platform::TimeText(); }

// ---------------------------------------------------------------- files

void OpenDataFile(RunLog& log, std::string_view name, const platform::OpenSpec& how,
                  platform::File& channel, int recordLength) {
  // Noted before the open, so that the error line names this file when the open fails.
  log.lastFile = "FILE: " + std::string(name);
  // Closed first, so the channel does not stay on its old file when the open below throws.
  channel.Close();
  platform::OpenSpec spec = how;
  if (spec.mode == platform::Mode::Random) spec.recLen = recordLength;
  channel = platform::File::Open(name, spec);
}

bool FileExists(std::string_view pattern) {
  if (pattern.empty()) return false;
  try {
    return platform::Exists(pattern);
  } catch (const platform::DosError&) {
    return false;
  }
}

std::string WriteResponseLine(const Caller& caller, Outputs& out, std::string_view prefix,
                              std::string_view dosPath) {
  if (!out.responseList.IsOpen())
    throw platform::DosError(platform::kBadFileNameOrNumber, caller.responseListPath);
  std::string line(prefix);
  line += platform::HostPathForMailer(dosPath);
  line += kCrLf;
  out.responseList.Print(line);
  return line;
}

// The list is closed while its bytes are rewritten through a second handle, then reopened for
// appending. If something throws in between, it stays closed and the next WriteResponseLine raises
// an error.
void RemoveResponseLine(const Caller& caller, Outputs& out, const std::string& line) {
  if (line.empty()) return;
  out.responseList.Close();
  platform::File f = platform::File::Open(
      caller.responseListPath,
      {platform::Mode::Binary, platform::Access::ReadWrite, platform::Share::DenyNone});
  std::string bytes(static_cast<size_t>(f.Lof()), '\0');
  if (!bytes.empty())
    f.ReadAt(1, std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  size_t at = bytes.rfind(line);
  if (at != std::string::npos) {
    std::string rest = bytes.substr(at + line.size());
    // The file is cut at the line and the tail is written back, with positions counted from 1:
    // taking "xx" out of "AAxxBB" cuts to two bytes and writes "BB" at position 3.
    f.Truncate(static_cast<int64_t>(at));
    if (!rest.empty())
      f.WriteAt(
          static_cast<int64_t>(at) + 1,
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rest.data()), rest.size()));
  }
  f.Close();
  out.responseList = platform::File::Open(
      caller.responseListPath,
      {platform::Mode::Append, platform::Access::Write, platform::Share::DenyNone});
}

// ------------------------------------------------------------------ log

namespace {
// The request processor's log writer: a message that names the log file
// stays out of it, and one while no log is open is lost.
constexpr shared::LogRules kLogRules{shared::ClosedLog::Drop, false, true};
}  // namespace

void LogLine(RunLog& log) {
  try {
    shared::WriteLogLine(log.file, log.fileName, log.message, kLogRules);
  } catch (const platform::DosError& e) {
    // The line is not in the log (the write is undone whole); the log is
    // given up for this run and the failure said on standard error.
    log.file.Close();
    ReportWriteFailure(log, e.number, e.file);
  }
}

void ReportWriteFailure(RunLog& log, int16_t number, const std::string& file) {
  if (log.writeFailure == 0) log.writeFailure = number;
  std::string line;
  shared::FormatErrorLine(number, line, "FILE: " + file);
  // A failure of the log file itself is not written to the log. The line is printed directly, not
  // through LogLine, which would call back into this function.
  if (log.file.IsOpen() && log.file.Path() != file) {
    try {
      log.file.Print(line + kCrLf);
      return;
    } catch (const platform::DosError&) {
      log.file.Close();
    }
  }
  shared::SayOnStderr("zovix", line);
}

void Log(RunLog& log, std::string text) {
  log.message = std::move(text);
  LogLine(log);
}

// --------------------------------------------------------------- screen

void ShowAt(int row, int col, std::string_view text, size_t width) {
  platform::PrintAt(row, col, Fit(text, width), 3);
}

// --------------------------------------------------------------- errors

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
  // Disk full counts as a write failure even when the run goes on to its finish; an earlier
  // failure number is kept.
  if (number == platform::kDiskFull && log.writeFailure == 0) log.writeFailure = number;
  if (number == platform::kInputPastEnd || number == platform::kPermissionDenied)
    return shared::Resume::Next;
  platform::Beep();
  throw shared::Stop{shared::StopKind::Finish};
}

// The configuration handler logs the error and goes on with the next step.
shared::Resume HandleConfigError(RunLog& log, int16_t number) {
  std::string t = NowTime();
  // Appended, not assigned: whatever text the step had left in the message goes into the log ahead
  // of these lines.
  log.message += "? " + t + "  error in definitions in configfile" + kCrLf + "? " + t + "  error#" +
                 NumText(number);
  LogLine(log);
  shared::FormatErrorLine(number, log.message, log.lastFile);
  return shared::Resume::Next;
}

// The addressing handler cancels the packet being set up and goes on.
shared::Resume HandleAddressingError(RunLog& log, Outputs& out) {
  // Marked before anything is logged, so the cancel stands whatever happens to the log line.
  out.packetCancel = true;
  std::string t = NowTime();
  log.message += "? " + t + "  error in addressing-scheme" + kCrLf + "? " + t +
                 "  AKA not valid !, " + out.packetPath + " canceled.";
  LogLine(log);
  return shared::Resume::Next;
}

}  // namespace

shared::Resume HandleError(RequestSession& s, Handler handler, int16_t number) {
  // A second error under the general handler is handled as in the finish.
  if (handler == Handler::General && s.generalHandlerUsed) handler = Handler::Finish;
  switch (handler) {
    // Set before the call, because HandleGeneralError may leave by throwing.
    case Handler::General: s.generalHandlerUsed = true; return HandleGeneralError(s.log, number);
    case Handler::Config: return HandleConfigError(s.log, number);
    case Handler::Addressing: return HandleAddressingError(s.log, s.outputs);
    case Handler::Finish: break;
  }
  throw shared::Stop{shared::StopKind::Exit, number};
}

void Tick(RequestSession& s) {
  // Runs at the start of a step, so a long step gets no keep-alive from here while it works.
  if (s.setup.keepAliveTimer && s.setup.keepAliveTimer->Due()) SendKeepAlive(s.setup.comPort);
}

}  // namespace requests
