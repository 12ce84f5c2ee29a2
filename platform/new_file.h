// A file that must not exist yet, created whole.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Creates the file with all its bytes, unless a file of that name (compared
// as DOS compares names) exists already: then nothing is written and the
// answer is false.  The file appears at once with its whole content, so a
// program watching the directory never reads it half written, and of two
// writers that choose the same name only one gets it.  Errors as for an open
// for output (68, 71, 75, 76, 61, ...).
bool CreateNewFile(std::string_view path, std::string_view bytes);

// A hidden work name beside `path` (DOS or host form), given as a host path:
// the name of a file that is written whole there and then put in place of
// `path` with ReplaceFile.  The directory search never shows it, and
// RemoveAbandonedNewFiles takes it away once its writer no longer runs.
// Errors as for the directory of an open for output (68, 71, 76, ...).
std::string HiddenNameBeside(std::string_view path);

// Removes what CreateNewFile or a writer under HiddenNameBeside left in the directory (DOS or host
// form) when its process was killed while it wrote: the hidden work files whose writer, named by
// its process number, no longer runs.  A writer that still runs keeps its file.  A directory that
// cannot be read is left alone.  The answer is how many files were removed.
int RemoveAbandonedNewFiles(std::string_view dir);

}  // namespace platform
