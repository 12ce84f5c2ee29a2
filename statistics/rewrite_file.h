// How zovstat rewrites a file: the new content written beside it and put in
// place with one rename.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "statistics/run.h"

namespace statistics {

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

}  // namespace statistics
