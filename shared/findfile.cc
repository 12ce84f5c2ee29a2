/*
 * Returns an empty string at once and leaves the caller's spec unchanged.
 */
#include "shared/findfile.h"

namespace shared {

std::string FindFile(std::string&, int16_t, int16_t) { return {}; }

}  // namespace shared
