// messages.zov and TEMPLATE.ZOV.
#include "requests/texts.h"
#include "support/zovix_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = zovixfuzz::Text(data, size);
  requests::TextContext c{"Sysop @TIME@", "Saturday, 20th May 1995", "10:00:00", 5};
  auto texts = requests::PrepareMessageTexts(bytes, c);
  // Only the raw labels (21, 1721 to 1841) may keep NUL bytes.
  for (auto& [position, text] : texts) {
    // Positions 21 and 1721 to 1841 are exempt; a NUL in another text is a failure.
    bool raw = position == 21 || (position >= 1721 && position <= 1841);
    if (!raw && text.find('\0') != std::string::npos) __builtin_trap();
  }
  for (int r = 1; r <= 10; ++r) {
    // Record r starts at byte (r-1)*304, so record 2 starts at 304. Input that ends early gives a
    // short or empty record, which TemplateText must take as well.
    size_t from = static_cast<size_t>(r - 1) * 304;
    std::string record = from < bytes.size() ? bytes.substr(from, 304) : std::string();
    std::string t = requests::TemplateText(record, r);
    if (t.find('\0') != std::string::npos) __builtin_trap();
  }
  return 0;
}
