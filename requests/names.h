// The requested names made ready for the search: passwords split off, names
// cut at their first blank, magic names expanded and admitted, invalid names
// reported.
#pragma once
#include <string>

#include "requests/admit.h"

namespace requests {

struct RequestSession;

// Splits " !password" off a slot's name and cuts the name at its first
// blank.
void SplitNameAndPassword(std::string& name, std::string& password);

// Expands the magic entry `entry` (its magic name matched) for name slot
// `slot`: each item is a file or a wildcard path whose newest match counts.
// Ended when a refusal in an admission ends the search of the names.
SearchFlow ExpandMagicEntry(RequestSession& s, int slot, const std::string& magicName,
                            const std::string& entry);

enum class NamesOutcome {
  Search,       // the first search pass is to run
  NoSearch,     // no name is left to search
  SearchEnded,  // a refusal in a magic name's admission ended the search
};

// The name loop.
NamesOutcome ResolveRequestedNames(RequestSession& s);

}  // namespace requests
