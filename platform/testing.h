// Hooks for unit tests (not used by the programs).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/dos_error.h"

namespace platform::testing {

// A fresh process state (drive map, current directories, screen, windows,
// clock, keys, trace, failure hooks) from the environment as it is now.
void ResetAll();
// The same from a given configuration.
void ResetAll(const Config& config);

void SetVirtualClock(const DateTime& start);
void AdvanceClock(int milliseconds);

// Appends key-script tokens to the keys still to come.
void PushKeys(std::string_view script);

// The trace events recorded since the last reset (kept in memory as well).
std::vector<std::string> TraceEvents();

// The next operation of that kind fails with the error number.
void FailNext(Op op, int16_t error);
// Makes ShellAvailable() answer false (or true again).
void SetShellAvailable(bool available);

}  // namespace platform::testing
