#include "zovcfg/template.h"

#include <map>
#include <sstream>

#include "formats/field.h"
#include "zovcfg/source_lines.h"

namespace zovcfg {
namespace {

constexpr size_t kTemplateLine = 76;
constexpr size_t kTemplateLines = 4;
constexpr int kTemplateRecords = 10;

// The text lines of each template record, by record.
using TemplateSource = std::vector<std::vector<std::string>>;

// A "[record N]" header makes record N the current one, each record once; an
// error text or "".
std::string StartTemplateRecord(const SourceLine& line, const std::string& word,
                                const std::string& rest, std::map<int, int>& headers,
                                int& current) {
  int64_t n;
  if (word != "record" || !ParseNumber(rest, 1, kTemplateRecords, n))
    return LineError(line.number, "expected a header [record N] with N from 1 to 10");
  current = static_cast<int>(n);
  if (auto [first, added] = headers.emplace(current, line.number); !added)
    return LineError(line.number, "[record " + std::to_string(current) +
                                      "] is given twice (first on line " +
                                      std::to_string(first->second) + ")");
  return {};
}

// Sorts the lines of the text into their records; comment lines ("#" first)
// are left out.  An error text or "".
std::string ReadTemplateSource(const std::string& source, TemplateSource& records) {
  std::map<int, int> headers;  // record -> line of its header
  int current = 0;
  for (const auto& line : SplitLines(source)) {
    std::string word, rest;
    if (ParseHeader(line.text, word, rest)) {
      if (std::string error = StartTemplateRecord(line, word, rest, headers, current);
          !error.empty())
        return error;
      continue;
    }
    if (current == 0) {
      if (IsComment(line.text)) continue;
      return LineError(line.number, "text before the first [record N]");
    }
    if (!line.text.empty() && line.text[0] == '#') continue;
    records[static_cast<size_t>(current - 1)].push_back(line.text);
  }
  return {};
}

// Appends record n (0-based) as its four fixed-width lines: blank lines at
// its end dropped, "~" an empty line, a line not given one that is left out.
// An error text or "".
std::string PackTemplateRecord(int n, std::vector<std::string> lines, std::vector<uint8_t>& bytes) {
  while (!lines.empty() && TrimBlanks(lines.back()).empty()) lines.pop_back();
  if (lines.size() > kTemplateLines)
    return "record " + std::to_string(n + 1) + " has more than four lines";
  for (size_t i = 0; i < kTemplateLines; ++i) {
    std::string text = "\x01";  // a line that begins with byte 1 is left out
    if (i < lines.size()) {
      text = lines[i] == "~" ? "" : lines[i];
      if (text.size() > kTemplateLine)
        return "record " + std::to_string(n + 1) + ", line " + std::to_string(i + 1) +
               ": at most 76 characters";
    }
    std::string field = formats::Fit(text, kTemplateLine);
    bytes.insert(bytes.end(), field.begin(), field.end());
  }
  return {};
}

}  // namespace

Result MakeTemplate(const std::string& source) {
  Result r;
  TemplateSource records(kTemplateRecords);
  r.error = ReadTemplateSource(source, records);
  for (int n = 0; n < kTemplateRecords && r.error.empty(); ++n)
    r.error = PackTemplateRecord(n, records[static_cast<size_t>(n)], r.bytes);
  r.ok = r.error.empty();
  return r;
}

Result ShowTemplate(const std::vector<uint8_t>& bytes) {
  Result r;
  std::ostringstream out;
  const size_t recordSize = kTemplateLine * kTemplateLines;
  if (bytes.empty() || bytes.size() % recordSize != 0 ||
      bytes.size() > recordSize * kTemplateRecords) {
    r.error = "not a TEMPLATE.ZOV: up to ten records of " + std::to_string(recordSize) +
              " bytes, this file " + std::to_string(bytes.size()) + " bytes";
    return r;
  }
  size_t n = bytes.size() / recordSize;
  for (size_t rec = 0; rec < n; ++rec) {
    if (rec) out << "\n";
    out << "[record " << (rec + 1) << "]\n";
    for (size_t i = 0; i < kTemplateLines; ++i) {
      std::string line = formats::GetText(formats::ByteSpan(bytes),
                                          rec * recordSize + i * kTemplateLine, kTemplateLine);
      if (!line.empty() && line[0] == '\x01') continue;
      line = formats::TrimRightPad(formats::BeforeNul(line));
      out << (line.empty() ? "~" : line) << "\n";
    }
  }
  r.text = out.str();
  r.ok = true;
  return r;
}

}  // namespace zovcfg
