/*
 * Builds report and log fields by byte count, filling with blanks; only TemplateNumber cuts a long
 * text.
 */
#include "requests/line_text.h"

#include "formats/text_rules.h"
#include "platform/clock.h"

namespace requests {

std::string IntText(int64_t value) { return std::to_string(value); }

std::string TemplateNumber(int64_t value) {
  std::string t = formats::NumText(value);
  // Keeping the tail loses the leading digits: 12345678901 becomes 2345678901.
  if (t.size() >= 10) return t.substr(t.size() - 10);
  return std::string(10 - t.size(), ' ') + t;
}

std::string PadTo(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string AlignRight(std::string_view text, size_t width) {
  // Returning here also keeps the unsigned subtraction below from wrapping to a huge count.
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string Rule(char c) { return std::string(75, c); }

std::string NowTime() { return platform::TimeText(); }

}  // namespace requests
