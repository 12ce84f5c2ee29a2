// The McMail configuration MCMAIL<task>.cfg: a text of lines, each a keyword,
// a blank and its value.  The three programs read it by the same steps and
// differ in a few rules, which each passes (McMailRules): which keywords it
// takes, how it finds a value and an AKA line's address, and how many AKA
// lines count.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/field.h"

namespace platform {
class File;
}

namespace formats {

// The keywords a reader takes.  A keyword counts by prefix: the line's first
// characters, upper-cased, equal it, so SEMAPHORE counts as SEMAPHOR.
struct McMailKeywords {
  bool semaphore = false;      // SEMAPHOR
  bool netmail = false;        // NETMAIL
  bool inbound = false;        // INBOUND
  bool secureInbound = false;  // SECUREINBOUND
  bool sysop = false;          // SYSOP
  bool aka = false;            // AKA
};

struct McMailRules {
  McMailKeywords keywords;
  // A line without a blank is its own value (else it is passed over).
  bool lineWithoutBlankIsValue = false;
  // The AKA keyword as tested: "AKA", or "AKA " with its blank.
  std::string_view akaKeyword = "AKA";
  // An AKA line's address is its value, upper-cased (else the line after
  // the keyword's three characters, cleaned).
  bool akaIsUpperValue = false;
  // How many AKA lines count; the first is the main address.
  size_t maxAkas = 1;
};

// What the lines gave: the last value of each keyword (trimmed; a
// directory as written), and the AKA addresses in file order, each cut
// before an at sign.
struct McMailValues {
  std::string semaphore, netmail, inbound, secureInbound, sysop;
  std::vector<std::string> akas;
};

// Whether the line begins with the keyword (given in upper case), the line
// compared without regard to case.
bool StartsWithKeyword(std::string_view line, std::string_view keyword);

// Cleans the line (by the NUL rule) and gives its value, the text after its
// first blank; false for a comment (";" first), and for a line without a
// blank unless the rules make it its own value.
bool McMailLineValue(std::string& line, NulRule nul, const McMailRules& rules, std::string& value);

// Takes one line into values.
void ApplyMcMailLine(std::string line, NulRule nul, const McMailRules& rules, McMailValues& values);

// Every line of an open McMail file (text input), to its end.
McMailValues ReadMcMailConfig(platform::File& file, NulRule nul, const McMailRules& rules);

}  // namespace formats
