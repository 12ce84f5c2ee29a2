// FILES.BBS lists: one entry per file, the file name, blanks and a
// description, continuation lines beginning with a blank.
#pragma once
#include <string_view>

namespace formats {

// True when the line is the entry of `name`: its first word (up to the first
// blank or TAB, or the end of the line) equals the name without regard to
// ASCII case.  A name found inside a longer word is no entry.
bool IsFilesBbsEntry(std::string_view line, std::string_view name);

}  // namespace formats
