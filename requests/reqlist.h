// Whole-request refusals, the magic list and the request list with its
// %-commands; the removal of repeated names.
#pragma once
#include <string>
#include <vector>

namespace requests {

struct RequestSession;
struct RequestedName;
struct RequestList;
struct RunLog;
struct Caller;
struct TaskSetup;

enum class RefusalOutcome {
  Proceed,      // read the magic list and the request list
  Refused,      // go to the report completion
  CallsUsedUp,  // no names are read; the name loop ends at once
};

// The refusals that hold for the whole request, in their order.
RefusalOutcome ApplyWholeRequestRefusals(RequestSession& s);

// Loads up to 100 entries of the magic list (the secured one in a secured
// session).
void LoadMagicList(RunLog& log, const Caller& caller, const TaskSetup& setup, RequestList& request);
// One line of a magic list: the entry it stores, or nothing (a line that
// holds ">" after its comment is removed).
bool MagicEntryFromLine(std::string line, std::string& entry);

// Applies one line of the request list: a %-command, or a name line.
// Returns false when the line ends the reading (the list is full).
bool ApplyRequestLine(RequestSession& s, const std::string& line);
// Reads the request list; names with a password are moved to the front; an
// empty TIC password becomes "NOPW".
void ReadRequestList(RequestSession& s);
// Moves the names that hold " !" to the front, keeping their order.
void MovePasswordNamesToFront(RequestList& request);

// Removes empty slots and a name equal to its next neighbour; the count
// stays, emptied slots stay at the end.
void RemoveDuplicateNames(std::vector<RequestedName>& names, int count);

}  // namespace requests
