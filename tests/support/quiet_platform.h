// A fresh platform for screen and key tests: nothing drawn, no dump, no
// trace file, no key script, the virtual clock at a fixed time.
#pragma once

namespace testsupport {

void ResetQuietPlatform(bool monoVideo = false);

}  // namespace testsupport
