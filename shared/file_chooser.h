// The file chooser.
#pragma once
#include <cstdint>
#include <string>

namespace shared {

// Splits spec into drive + directory + pattern (written back) and lets the
// operator choose one of the matching files: its full path in upper case, or
// "" when nothing matches or the choice is cancelled.
std::string FindFile(std::string& spec, int16_t attribute, int16_t mouse);

}  // namespace shared
