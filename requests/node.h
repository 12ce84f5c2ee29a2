// The caller and its node: own addresses, node limits (MESAMIS.ZOV), the
// caller's statistics record (ALLNODES.ZOV), the status screen and the
// sent-files list.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/node_records.h"

namespace requests {

struct RequestSession;
struct CallTotals;
struct NodeState;

// The zone part of an address: the text up to and including the first ":".
std::string ZoneOf(std::string_view address);

// Whether a NodeLimitRecord holds the limits of secured sessions, and whether
// it is the caller's own record: its address equals the caller's first
// address and its name the caller's sysop name as the 20-character field
// holds it (both compared in upper case).
bool IsSecuredLinksRecord(const formats::NodeLimitRecord& r);
bool IsCallersLimitRecord(const formats::NodeLimitRecord& r, std::string_view firstAddress,
                          std::string_view sysop);

// Whether a NodeStatsRecord belongs to the caller: its address equals the
// main address and its name the sysop name, both as the fields hold them.
bool IsCallersStatsRecord(const formats::NodeStatsRecord& r, std::string_view mainAddress,
                          std::string_view sysop);

// The name of the sent-files list in the home directory.
std::string SentFilesListName(const std::string& homeDir, const std::string& taskText,
                              bool homeHasFilesBbs);

// The step after the texts: caller, own addresses, limits, caller record,
// status screen, sent-files list, template 2.
void SetUpCallerAndNode(RequestSession& s);

// Writes the caller's record back under a lock on ALLNODES.ZOV: the record
// is looked up again and this call's counts are added to what it holds now,
// so concurrent runs for the same caller lose nothing.  The record in memory
// then holds the record as written.
void WriteBackCallerRecord(const CallTotals& totals, NodeState& node);

}  // namespace requests
