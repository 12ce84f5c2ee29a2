// Text sources for the binary files the sysop prepares outside the three
// programs: the task records of SETUP.ZOV, the report texts of messages.zov,
// the report templates of TEMPLATE.ZOV and the node limits of MESAMIS.ZOV.
// Each kind can be made from its text and shown as that text again; a
// type-2 packet (a report, a statistics packet) can be shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zovcfg/result.h"

namespace zovcfg {

enum class Kind { Setup, Messages, Template, Limits, Packet };

// Parses "setup", "messages", "template", "limits" or "packet".
bool ParseKind(const std::string& word, Kind& kind);

// Builds the binary file from its text source (not for packets).
Result Make(Kind kind, const std::string& source);
// Turns a binary file back into its text source.
Result Show(Kind kind, const std::vector<uint8_t>& bytes);

}  // namespace zovcfg
