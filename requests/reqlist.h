// Whole-request refusals, the magic list and the request list with its
// %-commands; the removal of repeated names.
#pragma once
#include <string>
#include <vector>

namespace requests {

struct RequestedName;
struct RequestList;
struct RunLog;
struct MailerContext;
struct Caller;
struct TaskSetup;
struct NodeState;
struct Limits;
struct Texts;
struct Outputs;

enum class RefusalOutcome {
  Proceed,      // read the magic list and the request list
  Refused,      // go to the report completion
  CallsUsedUp,  // no names are read; the name loop ends at once
};

// The refusals that hold for the whole request, in their order: a refusal
// goes to the texts' refusal, the calls of the day used up to the report.
RefusalOutcome ApplyWholeRequestRefusals(const TaskSetup& setup, const MailerContext& mailer,
                                         const Caller& caller, const NodeState& node,
                                         const Limits& limits, Texts& texts, std::string& report);

// Loads up to 100 entries of the magic list (the secured one in a secured
// session).
void LoadMagicList(RunLog& log, const Caller& caller, const TaskSetup& setup, RequestList& request);
// One line of a magic list: the entry it stores, or nothing (a line that
// holds ">" after its comment is removed).
bool MagicEntryFromLine(std::string line, std::string& entry);

// Applies one line of the request list: a %-command, or a name line.
// Returns false when the line ends the reading (the list is full).
bool ApplyRequestLine(const TaskSetup& setup, const MailerContext& mailer, const Caller& caller,
                      NodeState& node, RequestList& request, Texts& texts, Outputs& out,
                      const std::string& line);
// Reads the request list; names with a password are moved to the front; an
// empty TIC password becomes "NOPW".
void ReadRequestList(RunLog& log, const TaskSetup& setup, const MailerContext& mailer,
                     const Caller& caller, NodeState& node, RequestList& request, Texts& texts,
                     Outputs& out);
// Moves the names that hold " !" to the front, keeping their order.
void MovePasswordNamesToFront(RequestList& request);

// Removes empty slots and a name equal to its next neighbour; the count
// stays, emptied slots stay at the end.
void RemoveDuplicateNames(std::vector<RequestedName>& names, int count);

}  // namespace requests
