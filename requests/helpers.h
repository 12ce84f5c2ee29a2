// The small routines that every step of ZOVIX uses: text cleaning, paths,
// numbers as texts, the log, opening data files, the error handlers and the
// step guard that hands a failure to the handler the step names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "requests/session.h"
#include "requests/wildcard.h"
#include "shared/open_specs.h"
#include "shared/step_guard.h"

namespace requests {

// --------------------------------------------------------------- texts

// The shared text rules under the names the steps use.
using formats::AddBackslashCutNul;
using formats::CleanCutNul;
using formats::CleanCutNulInPlace;
using formats::Fit;
using formats::NumText;
using formats::SplitPathName;
using formats::TrimLeft;
using formats::TrimRight;
using formats::UpperAscii;

// A caller-given text with every control character blanked.
using formats::BlankControls;

// A number without the sign blank NumText puts before 0 and above.
std::string IntText(int64_t value);
// A number right-aligned in 10 characters after NumText (a longer text keeps
// its last 10 characters): the template number fields.
std::string TemplateNumber(int64_t value);

// Blanks appended up to `width` characters; a longer text stays as it is.
std::string PadTo(std::string_view text, size_t width);
// Right-aligned in `width` characters; a longer text stays as it is.
std::string AlignRight(std::string_view text, size_t width);

// The 75-character rules of the report.
std::string Rule(char c);

// "hh:mm:ss" of the clock now.
std::string NowTime();

// Clamps to the range of a signed 16-bit / 32-bit number.
using formats::Clamp16;
using formats::Clamp32;

// ------------------------------------------------------------- files

// The ways in which the program opens its data files: every open but the
// report packet's (kTextWriteLocked) lets other programs open the file too.
using shared::kAppendShared;
using shared::kNewTextWriteShared;
using shared::kReadShared;
using shared::kTextReadShared;
using shared::kTextWriteLocked;
using shared::kTextWriteShared;
// Fixed records, read only / read and written; the record length is
// OpenDataFile's.
inline constexpr platform::OpenSpec kReadRecordsShared = shared::RecordsReadShared(128);
inline constexpr platform::OpenSpec kRecordsShared = shared::RecordsReadWriteShared(128);

// Opens `name` on `channel` (closing what it held) and remembers it as the
// last file ("FILE: " + name); a record file gets `recordLength`.
void OpenDataFile(RunLog& log, std::string_view name, const platform::OpenSpec& how,
                  platform::File& channel, int recordLength = 128);

// Whether a file (or pattern) exists; a drive that is not there counts as no.
bool FileExists(std::string_view pattern);

// Appends a line to the response list: the prefix and the path as the mailer
// must open it (host form), CR LF.  Returns the line written.
std::string WriteResponseLine(const Caller& caller, Outputs& out, std::string_view prefix,
                              std::string_view dosPath);

// Takes a line written by WriteResponseLine out of the response list again
// (its last copy), leaving the list open for more lines.
void RemoveResponseLine(const Caller& caller, Outputs& out, const std::string& line);

// ---------------------------------------------------------------- log

// Writes the message text as one log line, unless it contains the log file's
// name.  The message keeps its content.
void LogLine(RunLog& log);
// message = text, then LogLine.
void Log(RunLog& log, std::string text);

// ------------------------------------------------------------ screen

// A working line of the status screen: the text cut or padded to `width`
// characters, attribute 3.
void ShowAt(int row, int col, std::string_view text, size_t width = 31);

// -------------------------------------------------------------- errors

// Hands an error to the handler the step runs under.  Returns when the
// handler resumes the run with the next step; throws shared::Stop otherwise.
shared::Resume HandleError(RequestSession& s, Handler handler, int16_t number);

// A file that could not be written: its error line goes to the log where
// the log can take it, to standard error otherwise, and the first such
// failure becomes the run's exit code.
void ReportWriteFailure(RunLog& log, int16_t number, const std::string& file);

// The keep-alive due check made between two steps.
void Tick(RequestSession& s);

// The general handler is put back in force, fresh: an error it resumed
// before no longer makes the next one end the program.
inline void PutGeneralHandlerBack(RequestSession& s) { s.generalHandlerUsed = false; }

// Runs one step; a failure goes to the handler given.  True when the step
// ran to its end.  After a step under the configuration or the addressing
// handler the general handler is in force again, fresh.
template <class F>
bool Step(RequestSession& s, Handler handler, F&& step) {
  Tick(s);
  const bool done = shared::GuardStep(s.failures, step, [&](const shared::Failure& failure) {
    return HandleError(s, handler, failure.number);
  });
  if (handler == Handler::Config || handler == Handler::Addressing) PutGeneralHandlerBack(s);
  return done;
}

// Runs one step under the general handler.
template <class F>
bool Step(RequestSession& s, F&& step) {
  return Step(s, Handler::General, std::forward<F>(step));
}

// The error numbers the program raises itself.
inline constexpr int16_t kErrSetupMissing = 202;

// The exit code of a task that cannot run: no record in SETUP.ZOV, no
// configuration of the mailer.
inline constexpr int kExitTaskCannotRun = 255;

}  // namespace requests
