/*
 * Turns address texts into four numbers and back. Parse first tests the text with AddressTextValid
 * and leaves all parts 0 when it fails; otherwise it cuts at the separators and has DecimalValue
 * read each piece. No step rejects a bad number: letters count as 0 and huge values saturate, so
 * range checks such as FitsSigned16 come afterwards.
 */
#include "formats/address.h"

#include <climits>

namespace formats {

int32_t DecimalValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Holding the value one above INT32_MAX keeps the 64-bit sum from overflowing however many
    // digits follow, and still lets "-2147483648" come out exactly.
    if (value > INT32_MAX) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool AddressTextValid(std::string_view text) {
  // Only the presence of both characters is tested, not their order, so "1/2:3" passes; Parse then
  // gives zone 1 and net 3.
  return !text.empty() && text.find(':') != std::string_view::npos &&
         text.find('/') != std::string_view::npos;
}

std::string NormalizedAddressText(std::string_view text) {
  return AddressTextValid(text) ? std::string(text) : std::string("0:0/0");
}

NodeAddress NodeAddress::Parse(std::string_view text) {
  NodeAddress a;
  if (!AddressTextValid(text)) return a;
  size_t colon = text.find(':');
  a.zone = DecimalValue(text.substr(0, colon));
  size_t slash = text.find('/', colon + 1);
  if (slash == std::string_view::npos) {
    // The "/" stands before the ":": no node part follows the net.
    a.net = DecimalValue(text.substr(colon + 1));
    return a;
  }
  a.net = DecimalValue(text.substr(colon + 1, slash - colon - 1));
  std::string_view rest = text.substr(slash + 1);
  size_t dot = rest.find('.');
  a.node = DecimalValue(rest.substr(0, dot));
  // For "2:250/10.5" the rest is "10.5", giving node 10 and point 5.
  if (dot != std::string_view::npos) a.point = DecimalValue(rest.substr(dot + 1));
  return a;
}

std::string NodeAddress::TextWithoutPoint() const {
  return std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
}

std::string NodeAddress::Text() const {
  std::string text = TextWithoutPoint();
  if (point > 0) text += "." + std::to_string(point);
  return text;
}

bool NodeAddress::FitsSigned16() const {
  auto fits = [](int32_t v) { return v >= -32768 && v <= 32767; };
  return fits(zone) && fits(net) && fits(node) && fits(point);
}

}  // namespace formats
