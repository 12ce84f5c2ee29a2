// The files of a directory that the DOS directory search cannot show.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// How many regular files in the directory (DOS or host form) have names that
// are not valid DOS 8.3 names, so that no program of the system sees them.
// Names beginning with "." (hidden on the host) are not counted; a directory
// that cannot be read counts 0.
int32_t FilesWithHostOnlyNames(std::string_view dir);

}  // namespace platform
