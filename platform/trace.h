// ZOVTRACE=path: one line per side effect the tests want to see (beep,
// sound HZ TICKS, timeslice, fossil PORT HEX, pcopy A B ok|fail, dir SPEC
// FILE, copy SRC DST ok|fail, key CODE script|stdin|synth, disc E: DIR,
// exit N, error ...), each prefixed with the clock's time.  ZOVTRACE=1 or
// ZOVTRACE=- sends the lines to standard error; any other value is the path
// of the file they are appended to.
#pragma once
#include <string_view>

namespace platform {

void Trace(std::string_view event);

}  // namespace platform
