// The requested names made ready for the search: passwords split off, names
// cut at their first blank, magic names expanded and admitted, invalid names
// reported.
#pragma once
#include <string>

namespace requests {

struct RequestSession;

// Splits " !password" off a slot's name and cuts the name at its first
// blank.
void SplitNameAndPassword(std::string& name, std::string& password);

// Expands the magic entry `entry` (its magic name matched) for name slot
// `slot`: each item is a file or a wildcard path whose newest match counts.
void ExpandMagicEntry(RequestSession& s, int slot, const std::string& magicName,
                      const std::string& entry);

// The name loop; true when the first search pass is to run.
bool ResolveRequestedNames(RequestSession& s);

}  // namespace requests
