// The McMail keyword file, by the request processor's rules.
#include "formats/mcmail_config.h"
#include "requests/startup.h"
#include "support/zovix_fuzz.h"

// Feeds each input line to the keyword parser, which gathers its results in one values object,
// then traps if more than ten akas were kept or if one still contains an '@'.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const shared::MailerRules& rules = requests::kMailerRules;
  formats::McMailValues values;
  for (const std::string& line : zovixfuzz::Lines(zovixfuzz::Text(data, size)))
    formats::ApplyMcMailLine(line, rules.nul, rules.mcMail, values);
  if (values.akas.size() > 10) __builtin_trap();
  for (const std::string& aka : values.akas)
    if (aka.find('@') != std::string::npos) __builtin_trap();
  return 0;
}
