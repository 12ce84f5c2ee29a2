/*
 * Collects directories, the sysop name and addresses from a keyword text file. ReadMcMailConfig
 * passes each line to ApplyMcMailLine, which has McMailLineValue clean it and split off the value,
 * then stores that under the keywords the rules accept. A repeated keyword overwrites its earlier
 * value, while addresses accumulate up to maxAkas.
 */
#include "formats/mcmail_config.h"

#include "formats/text_rules.h"
#include "platform/file.h"

namespace formats {

bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
  return line.size() >= keyword.size() && UpperAscii(line.substr(0, keyword.size())) == keyword;
}

bool McMailLineValue(std::string& line, NulRule nul, const McMailRules& rules, std::string& value) {
  // The caller's line is changed in place: its keyword tests rely on the leading blanks being gone
  // and on TABs having become blanks.
  line = Clean(line, nul);
  if (!line.empty() && line[0] == ';') return false;
  size_t blank = line.find(' ');
  if (blank == std::string::npos) {
    if (!rules.lineWithoutBlankIsValue) return false;
    value = line;
    return true;
  }
  value = Trim(line.substr(blank + 1));
  return true;
}

namespace {

// The address of an AKA line, cut before an at sign (a domain is dropped).
std::string AkaAddress(const std::string& line, const std::string& value, NulRule nul,
                       const McMailRules& rules) {
  // The caller has matched the AKA keyword already, so the line holds the three characters skipped
  // here. "AKA 2:250/1@net" gives "2:250/1".
  std::string address = rules.akaIsUpperValue ? UpperAscii(value) : Clean(line.substr(3), nul);
  size_t at = address.find('@');
  if (at != std::string::npos) address.resize(at);
  return address;
}

}  // namespace

void ApplyMcMailLine(std::string line, NulRule nul, const McMailRules& rules,
                     McMailValues& values) {
  std::string value;
  if (!McMailLineValue(line, nul, rules, value)) return;
  const McMailKeywords& k = rules.keywords;
  auto is = [&](bool taken, std::string_view keyword) {
    return taken && StartsWithKeyword(line, keyword);
  };
  if (is(k.semaphore, "SEMAPHOR")) values.semaphore = value;
  if (is(k.netmail, "NETMAIL")) values.netmail = value;
  // Keywords match only at the start of the line, so a SECUREINBOUND line does not also set
  // inbound.
  if (is(k.inbound, "INBOUND")) values.inbound = value;
  if (is(k.secureInbound, "SECUREINBOUND")) values.secureInbound = value;
  if (is(k.sysop, "SYSOP")) values.sysop = value;
  if (is(k.aka, rules.akaKeyword) && values.akas.size() < rules.maxAkas)
    values.akas.push_back(AkaAddress(line, value, nul, rules));
}

McMailValues ReadMcMailConfig(platform::File& file, NulRule nul, const McMailRules& rules) {
  McMailValues values;
  while (!file.Eof()) ApplyMcMailLine(file.LineInput(), nul, rules, values);
  return values;
}

}  // namespace formats
