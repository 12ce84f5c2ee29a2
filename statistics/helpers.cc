/*
 * Puts new file content in place as a whole and reports failures of the run's steps. RewriteFile
 * ties the file routines together: it tests the target, writes a work file beside it, carries over
 * the permissions and renames. The log's currentFile is shared state: RefuseUnwritable sets it
 * before anything can fail, and ReportAndGoOn later names that file in its error line.
 */
#include "statistics/helpers.h"

#include <sys/stat.h>

#include <cstdio>

#include "formats/field.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/error_line.h"
#include "shared/open_specs.h"
#include "shared/run_checks.h"
#include "shared/run_log.h"

namespace statistics {

namespace {
// The statistics program's log writer: every text is a line, and one while
// no log is open goes to standard error.
constexpr shared::LogRules kLogRules{shared::ClosedLog::StandardError, false, false};
}  // namespace

void LogLine(RunLog& log, std::string_view text) {
  shared::WriteLogLine(log.file, log.name, text, kLogRules);
}

std::string WorkNameBeside(std::string_view path) {
  size_t separator = path.find_last_of("\\/:");
  size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  size_t dot = path.rfind('.');
  // A dot counts only within the last path part: C:\A.B\FILE becomes C:\A.B\FILE.$$$, while
  // LIST.TXT becomes LIST.$$$.
  size_t stemEnd = dot != std::string_view::npos && dot >= nameStart ? dot : path.size();
  return std::string(path.substr(0, stemEnd)) + ".$$$";
}

namespace {

// The new file takes the permissions of the one it replaces.
void KeepPermissions(const std::string& old, const std::string& replacement) {
  std::optional<std::string> oldHost = platform::TryResolveHost(old);
  std::optional<std::string> newHost = platform::TryResolveHost(replacement);
  struct stat st {};
  // With no old file to ask, the new one keeps the mode it was created with. The mask strips the
  // file type bits from st_mode.
  if (oldHost && newHost && ::stat(oldHost->c_str(), &st) == 0)
    ::chmod(newHost->c_str(), st.st_mode & 07777);
}

// Runs while RewriteFile handles a failure: a second DosError from here would hide the first,
// which is the one to be reported.
void DeleteQuietly(const std::string& path) {
  try {
    if (platform::Exists(path)) platform::Kill(path);
  } catch (const platform::DosError&) {
  }
}

}  // namespace

void RefuseUnwritable(RunLog& log, const std::string& path) {
  log.currentFile = path;
  std::string target = platform::RewriteTarget(path);
  if (!platform::Exists(target)) return;
  platform::File probe = platform::File::Open(target, shared::kAppendNoClause);
  probe.Close();
}

void RewriteFile(RunLog& log, const std::string& path, std::string_view bytes, uint32_t dosDateTime,
                 const std::function<void()>& beforeRename) {
  RefuseUnwritable(log, path);
  std::string target = platform::RewriteTarget(path);
  std::string partial = WorkNameBeside(target);
  // A work file left by a run that broke off must not get in the way.
  if (platform::Exists(partial)) platform::Kill(partial);
  try {
    platform::File file = platform::File::Open(partial, shared::kTextWriteNoClause);
    file.Print(bytes);
    if (dosDateTime != 0) file.SetDateTime(dosDateTime);
    file.Close();
    KeepPermissions(target, partial);
    // A DosError thrown here still leaves the old content in place, since only the next step
    // touches the target.
    if (beforeRename) beforeRename();
    platform::ReplaceFile(partial, target);
  } catch (const platform::DosError&) {
    DeleteQuietly(partial);
    throw;
  }
}

void ReportAndGoOn(RunLog& log, const shared::Failure& failure, std::string_view text) {
  std::string line;
  shared::FormatErrorLine(failure.number, line, log.currentFile);
  LogLine(log, line);
  shared::SayOnStderr(kProgramName, std::string(text) + ": " + shared::FailureText(failure));
  // The first failure wins: 75 followed by 61 leaves 75.
  if (log.goneOnPast == 0) log.goneOnPast = failure.number;
}

void ReleaseTimeSlice(const RunTask& task) {
  if (task.multitasker != 0) platform::ReleaseTimeSlice();
}

void ShowProgress(int row, int col, std::string_view text, int attribute) {
  platform::PrintAt(row, col, text, attribute);
}

}  // namespace statistics
