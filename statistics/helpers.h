// The small routines that every step of zovstat uses: text cleaning, paths,
// the log line, time slices and the number texts of the bulletins.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "shared/run_log.h"
#include "shared/step_guard.h"
#include "statistics/run.h"

namespace statistics {

// The shared text rules under the names the steps use.
using formats::AddBackslash;
using formats::CleanBlankNul;
using formats::NumText;

// Writes the text and CR LF to the open log in one write; a run without a
// log gives the text to standard error.
void LogLine(RunLog& log, std::string_view text);

// The work name beside a file under which its new content is written
// before it is put in place: the name with ".$$$" in place of its extension.
std::string WorkNameBeside(std::string_view path);

// The write test of a file that is to be rewritten: an open for appending,
// which fails (75) on a read-only file or drive; nothing for a file that is
// not there.
void RefuseUnwritable(RunLog& log, const std::string& path);

// Writes the new content of a file beside it under its work name and puts it
// in place with one rename, so that a reader sees the old content or the
// new one, never a part of it, and a failure (a full disk) leaves the old
// one.  A file that cannot be written (RefuseUnwritable) is not replaced.  A
// symbolic link is followed: the file it leads to is replaced and the link
// stays.  The new file keeps the old one's permissions; a dosDateTime
// other than 0 dates it.  beforeRename, when given, runs once the new
// content is whole beside the file, right before the rename.  Error lines
// name the file by `path`.
void RewriteFile(RunLog& log, const std::string& path, std::string_view bytes,
                 uint32_t dosDateTime = 0, const std::function<void()>& beforeRename = {});

// A failure that a step tells of and goes on past: its error line in the
// log, `text` and the failure on standard error; the run's exit code
// becomes the failure's number unless an earlier one was kept.
void ReportAndGoOn(RunLog& log, const shared::Failure& failure, std::string_view text);

// Gives up the time slice when a multitasker was found.
void ReleaseTimeSlice(const RunTask& task);

// Progress texts in the title screen's box (nothing is drawn without a
// terminal).
void ShowProgress(int row, int col, std::string_view text, int attribute = 3);

}  // namespace statistics
