// The request limits of one candidate file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace requests {

struct RequestSession;
struct RunLog;
struct RunPaths;
struct Caller;
struct ReceivedBefore;

// Kilobytes of a file: (size + 512) / 1024, rounded down.
int32_t KilobytesOf(int32_t size);
// Minutes of a file at cps characters per second, rounded half up.
int32_t MinutesOf(int32_t size, int16_t cps);
// The allowance units of a file: its kilobytes rounded half up, divided by
// the divisor and rounded half up.
int32_t AllowanceUnits(int32_t size, int16_t divisor);

// Whether zovix.rq has a line for the caller's main address and the path;
// `known` keeps what the file held for the caller.
bool AlreadyReceived(RunLog& log, const RunPaths& paths, const Caller& caller,
                     ReceivedBefore& known, std::string_view fullPath);

// Tests the limits in their order; a refusal sets the refused flag and
// appends its text to the report, otherwise the file is booked.
void CheckLimits(RequestSession& s, std::string_view fullPath, int32_t size);

}  // namespace requests
