/*
 * Takes the platform configuration from the environment, overrides what would draw, script keys,
 * trace or move the clock's start, and resets with it.
 */
#include "support/quiet_platform.h"

#include "platform/config.h"
#include "platform/testing.h"

namespace testsupport {

void ResetQuietPlatform(bool monoVideo) {
  platform::Config c = platform::ConfigFromEnvironment();
  c.screenMode = "none";
  c.screenDump.clear();
  c.keyScript.clear();
  c.trace.clear();
  c.monoVideo = monoVideo;
  c.clockStart = "1995-05-20 10:00:00";
  platform::testing::ResetAll(c);
}

}  // namespace testsupport
