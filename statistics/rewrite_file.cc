/*
 * Replaces a file's content without ever exposing a half-written version under its own name.
 * RewriteFile first tests that the existing file can be written, then builds a work file beside
 * it, gives that file the date and permissions it needs, and renames it over the target. A
 * DosError on the way removes the work file and goes on to the caller.
 */
#include "statistics/rewrite_file.h"

#include <sys/stat.h>

#include <optional>

#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "shared/open_specs.h"

namespace statistics {

std::string WorkNameBeside(std::string_view path) {
  size_t separator = path.find_last_of("\\/:");
  size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  size_t dot = path.rfind('.');
  // A dot counts as an extension only after the last separator: in C:\A.B\LIST the dot is at 4 and
  // the name starts at 7, so the result is C:\A.B\LIST.$$$.
  size_t stemEnd = dot != std::string_view::npos && dot >= nameStart ? dot : path.size();
  return std::string(path.substr(0, stemEnd)) + ".$$$";
}

namespace {

// The new file takes the permissions of the one it replaces.
void KeepPermissions(const std::string& old, const std::string& replacement) {
  std::optional<std::string> oldHost = platform::TryResolveHost(old);
  std::optional<std::string> newHost = platform::TryResolveHost(replacement);
  struct stat st {};
  if (oldHost && newHost && ::stat(oldHost->c_str(), &st) == 0)
    ::chmod(newHost->c_str(), st.st_mode & 07777);
}

// Runs while another failure is being handled, so its own DosError is swallowed and the first one
// still reaches the caller.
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
  // A work file left by an interrupted rewrite goes first.
  if (platform::Exists(partial)) platform::Kill(partial);
  try {
    platform::File file = platform::File::Open(partial, shared::kTextWriteNoClause);
    file.Print(bytes);
    if (dosDateTime != 0) file.SetDateTime(dosDateTime);
    file.Close();
    // Done before the rename, so the file already has its permissions when it appears under the
    // target name.
    KeepPermissions(target, partial);
    if (beforeRename) beforeRename();
    platform::ReplaceFile(partial, target);
  } catch (const platform::DosError&) {
    DeleteQuietly(partial);
    throw;
  }
}

}  // namespace statistics
