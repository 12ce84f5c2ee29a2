// The index lookup of the offline service: a requested name (which may hold
// "*" and "?") searched in one sorted FileListRecord list, a volume's CD_VOL
// list as a rule.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/index_records.h"

namespace indexer {

// Searches the list indexFile for pattern: a plain name finds the record
// equal to it, a pattern the first matching record in index order.  On a hit
// found = 1, dirRec = the record's directory number and pattern = the matched
// name; on a miss none of the three changes (the caller clears found first).
// A missing list counts as empty; record counts are 32-bit.  A pattern
// matches by the request processor's rule (formats::WildcardMatch), so an
// offline request is served with a file it would have been given.
void FindInIndex(std::string& pattern, std::string_view indexFile, int16_t& found, int16_t& dirRec);

}  // namespace indexer
