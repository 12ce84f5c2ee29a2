#include "zovcfg/zovcfg.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string_view>

#include "formats/address.h"
#include "formats/field.h"
#include "formats/node_records.h"
#include "formats/packet.h"
#include "formats/setup_record.h"
#include "requests/session.h"
#include "requests/texts.h"

namespace tools {
namespace {

using formats::NodeLimitRecord;
using formats::SetupRecord;

// ---------------------------------------------------------------- text lines

struct SourceLine {
  int number;
  std::string text;
};

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::vector<SourceLine> SplitLines(const std::string& source) {
  std::vector<SourceLine> lines;
  std::string line;
  int number = 0;
  auto flush = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({++number, line});
    line.clear();
  };
  for (char c : source) {
    if (c == '\n') flush();
    else line += c;
  }
  if (!line.empty()) flush();
  return lines;
}

std::string LineError(int number, const std::string& what) {
  return "line " + std::to_string(number) + ": " + what;
}

bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

// A "[word rest]" header: word and rest, or false when the line is none.
bool ParseHeader(const std::string& line, std::string& word, std::string& rest) {
  std::string t = TrimBlanks(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  t = TrimBlanks(t.substr(1, t.size() - 2));
  size_t blank = t.find(' ');
  word = t.substr(0, blank);
  rest = blank == std::string::npos ? "" : TrimBlanks(t.substr(blank + 1));
  return true;
}

bool IsComment(const std::string& line) {
  std::string t = TrimBlanks(line);
  return t.empty() || t[0] == '#';
}

// "name = value": both trimmed.
bool ParseAssignment(const std::string& line, std::string& name, std::string& value) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  name = TrimBlanks(line.substr(0, eq));
  value = TrimBlanks(line.substr(eq + 1));
  return !name.empty();
}

// ------------------------------------------------------------- field tables

template <class R>
struct FieldDef {
  const char* name;
  int16_t R::*i16 = nullptr;
  int32_t R::*i32 = nullptr;
  std::string R::*text = nullptr;
  size_t width = 0;
};

template <class R>
FieldDef<R> I16(const char* n, int16_t R::*m) {
  return {n, m, nullptr, nullptr, 0};
}
template <class R>
FieldDef<R> I32(const char* n, int32_t R::*m) {
  return {n, nullptr, m, nullptr, 0};
}
template <class R>
FieldDef<R> Text(const char* n, std::string R::*m, size_t w) {
  return {n, nullptr, nullptr, m, w};
}

// Collects the fields a section sets by name from a record's own table, in
// its order: the numbers and texts but `skip` (a field the section gives in
// another form); reserved areas and arrays are not shown.
template <class R>
struct FieldCollector {
  std::vector<FieldDef<R>>& fields;
  std::string_view skip;
  void operator()(size_t, const char* name, int16_t R::*member) const {
    if (name != skip) fields.push_back(I16<R>(name, member));
  }
  void operator()(size_t, const char* name, int32_t R::*member) const {
    if (name != skip) fields.push_back(I32<R>(name, member));
  }
  void operator()(size_t, const char* name, std::string R::*member, size_t width) const {
    if (name != skip) fields.push_back(Text<R>(name, member, width));
  }
  template <class M>
  void operator()(size_t, const char*, M R::*) const {}
  template <class M>
  void operator()(size_t, const char*, M R::*, size_t) const {}
};

// The table of a record kind as a list of fields, `skip` left out.
template <class R, class Table>
std::vector<FieldDef<R>> CollectFields(Table table, std::string_view skip) {
  std::vector<FieldDef<R>> all;
  FieldCollector<R> collect{all, skip};
  table(collect);
  return all;
}

// SETUP.ZOV: the task number is the section's header, the CD-ROM slots are
// cdDrive1 to cdDrive10.
const std::vector<FieldDef<SetupRecord>>& SetupFields() {
  static const std::vector<FieldDef<SetupRecord>> fields = CollectFields<SetupRecord>(
      [](auto& visit) { formats::VisitSetupFields(visit); }, "taskNumber");
  return fields;
}

// MESAMIS.ZOV: the mail flavour is written as its letter.
const std::vector<FieldDef<NodeLimitRecord>>& LimitFields() {
  static const std::vector<FieldDef<NodeLimitRecord>> fields = CollectFields<NodeLimitRecord>(
      [](auto& visit) { formats::VisitLimitFields(visit); }, "mailFlavour");
  return fields;
}

// Sets one field of a record from its text; an error text when it cannot.
template <class R>
std::string SetField(R& record, const std::vector<FieldDef<R>>& fields, const std::string& name,
                     const std::string& value) {
  for (const auto& f : fields) {
    if (name != f.name) continue;
    int64_t v = 0;
    if (f.i16) {
      if (!ParseNumber(value, -32768, 32767, v))
        return "'" + name + "' needs a number from -32768 to 32767";
      record.*f.i16 = static_cast<int16_t>(v);
    } else if (f.i32) {
      if (!ParseNumber(value, INT32_MIN, INT32_MAX, v))
        return "'" + name + "' needs a 32-bit number";
      record.*f.i32 = static_cast<int32_t>(v);
    } else {
      if (value.size() > f.width)
        return "'" + name + "' holds at most " + std::to_string(f.width) + " characters";
      record.*f.text = value;
    }
    return {};
  }
  return "unknown field '" + name + "'";
}

template <class R>
void ShowFields(std::ostringstream& out, const R& record, const std::vector<FieldDef<R>>& fields) {
  for (const auto& f : fields) {
    out << f.name << " = ";
    if (f.i16) out << record.*f.i16;
    else if (f.i32) out << record.*f.i32;
    else out << formats::CleanBlankNul(record.*f.text);
    out << "\n";
  }
}

// ------------------------------------------------- sections of name = value

// How one kind of record file is written as text: "[header]" sections of
// "name = value" lines, one section per record.
template <class R>
struct SectionKind {
  std::string headerWord;  // "task", "node"
  std::string headerHint;  // for the error text: "[task N]"
  const std::vector<FieldDef<R>>* fields;
  // Starts a record from the rest of its header line; an error text or "".
  std::string (*start)(const std::string& rest, R& record);
  // Fields outside the table: sets handled and returns an error text or "".
  std::string (*extra)(R& record, const std::string& name, const std::string& value, bool& handled);
  std::string (*header)(const R& record);  // the rest of the header when shown
  void (*showExtra)(std::ostringstream& out, const R& record);
  // What tells two records apart ("[task 1]"); two sections with the same
  // identity are refused.
  std::string (*identity)(const R& record);
  // Fields every section must give (a missing one would silently be 0).
  std::vector<std::string> required;
};

// What the text of a record file has given so far: the records, the line of
// each one's header, and the fields of the current section with their lines.
template <class R>
struct SectionsRead {
  std::vector<R> records;
  std::vector<int> headerLines;
  std::map<std::string, int> given;
};

// When a section ends, every required field must have been given; an error
// text or "".
template <class R>
std::string CheckComplete(const SectionKind<R>& kind, const SectionsRead<R>& read) {
  if (read.records.empty()) return {};
  std::string missing;
  for (const auto& f : kind.required)
    if (!read.given.count(f)) missing += (missing.empty() ? "" : ", ") + f;
  if (missing.empty()) return {};
  return LineError(
      read.headerLines.back(),
      "this section lacks " + missing + " (a limit left out would be 0 and refuse the node)");
}

// A header line ends the section before it and starts a record; an error text
// or "".
template <class R>
std::string StartSection(const SectionKind<R>& kind, const SourceLine& line,
                         const std::string& word, const std::string& rest, SectionsRead<R>& read) {
  if (std::string error = CheckComplete(kind, read); !error.empty()) return error;
  read.records.emplace_back();
  read.headerLines.push_back(line.number);
  read.given.clear();
  std::string problem = word == kind.headerWord ? kind.start(rest, read.records.back()) : "x";
  if (!problem.empty()) return LineError(line.number, "expected a header " + kind.headerHint);
  return {};
}

// A "name = value" line sets a field of the current record, each field once
// per section; an error text or "".
template <class R>
std::string TakeField(const SectionKind<R>& kind, const SourceLine& line, SectionsRead<R>& read) {
  if (read.records.empty())
    return LineError(line.number, "a field before the first " + kind.headerHint);
  std::string name, value;
  if (!ParseAssignment(line.text, name, value))
    return LineError(line.number, "expected name = value");
  if (auto twice = read.given.find(name); twice != read.given.end())
    return LineError(line.number, "'" + name + "' is given twice in this section (first on line " +
                                      std::to_string(twice->second) + ")");
  read.given[name] = line.number;
  bool handled = false;
  std::string problem = kind.extra(read.records.back(), name, value, handled);
  if (!handled) problem = SetField(read.records.back(), *kind.fields, name, value);
  return problem.empty() ? problem : LineError(line.number, problem);
}

// Two records with the same identity are refused; an error text or "".
template <class R>
std::string RepeatedIdentity(const SectionKind<R>& kind, const SectionsRead<R>& read) {
  std::map<std::string, int> identities;
  for (size_t i = 0; i < read.records.size(); ++i) {
    std::string id = kind.identity(read.records[i]);
    auto [first, added] = identities.emplace(id, read.headerLines[i]);
    if (!added)
      return LineError(read.headerLines[i], id + " is given twice (first on line " +
                                                std::to_string(first->second) + ")");
  }
  return {};
}

// Reads every section of the text, then checks the whole; an error text or "".
template <class R>
std::string ReadSections(const SectionKind<R>& kind, const std::string& source,
                         SectionsRead<R>& read) {
  for (const auto& line : SplitLines(source)) {
    if (IsComment(line.text)) continue;
    std::string word, rest;
    std::string error = ParseHeader(line.text, word, rest)
                            ? StartSection(kind, line, word, rest, read)
                            : TakeField(kind, line, read);
    if (!error.empty()) return error;
  }
  if (read.records.empty()) return "no " + kind.headerHint + " section";
  if (std::string error = CheckComplete(kind, read); !error.empty()) return error;
  return RepeatedIdentity(kind, read);
}

template <class R>
Result MakeRecords(const SectionKind<R>& kind, const std::string& source) {
  Result r;
  SectionsRead<R> read;
  r.error = ReadSections(kind, source, read);
  if (!r.error.empty()) return r;
  for (const auto& rec : read.records) {
    auto bytes = rec.Bytes();
    r.bytes.insert(r.bytes.end(), bytes.begin(), bytes.end());
  }
  r.ok = true;
  return r;
}

template <class R>
Result ShowRecords(const SectionKind<R>& kind, const std::vector<uint8_t>& bytes) {
  Result r;
  if (bytes.empty() || bytes.size() % R::kSize != 0) {
    r.error = "not a file of " + std::to_string(R::kSize) + "-byte " + kind.headerHint +
              " records (" + std::to_string(bytes.size()) + " bytes)";
    return r;
  }
  std::ostringstream out;
  const size_t n = bytes.size() / R::kSize;
  for (size_t i = 0; i < n; ++i) {
    R rec = R::Parse(formats::ByteSpan(bytes.data() + i * R::kSize, R::kSize));
    if (i) out << "\n";
    std::string rest = kind.header(rec);
    out << "[" << kind.headerWord << (rest.empty() ? "" : " " + rest) << "]\n";
    ShowFields(out, rec, *kind.fields);
    kind.showExtra(out, rec);
  }
  r.text = out.str();
  r.ok = true;
  return r;
}

// The fields of a task record that hold a directory.
bool IsDirectoryField(const std::string& name) { return name == "workDir" || name == "holdDir"; }

// A directory field is stored with its final "\" (a host path, which begins
// with "/", with its final "/"), since the programs put a file name right
// behind it.
std::string SetDirectoryField(SetupRecord& rec, const std::string& name, std::string value) {
  const bool host = !value.empty() && value[0] == '/';
  if (!value.empty() && value.back() != '\\' && value.back() != '/') value += host ? '/' : '\\';
  for (const auto& f : SetupFields()) {
    if (name != f.name || !f.text) continue;
    if (value.size() > f.width)
      return "'" + name + "' holds at most " + std::to_string(f.width) +
             " characters (with its final " + (host ? "/" : "\\") + ")";
    rec.*f.text = value;
    return {};
  }
  return "unknown field '" + name + "'";
}

// SETUP.ZOV: "[task N]" sections; the CD-ROM slots are cdDrive1 to cdDrive10.
const SectionKind<SetupRecord>& SetupKind() {
  static const SectionKind<SetupRecord> kind{
      "task",
      "[task N]",
      &SetupFields(),
      [](const std::string& rest, SetupRecord& rec) -> std::string {
        int64_t task;
        if (!ParseNumber(rest, 0, 32767, task)) return "bad";
        rec.taskNumber = static_cast<int16_t>(task);
        return {};
      },
      [](SetupRecord& rec, const std::string& name, const std::string& value,
         bool& handled) -> std::string {
        if (IsDirectoryField(name)) {
          handled = true;
          return SetDirectoryField(rec, name, value);
        }
        if (name.rfind("cdDrive", 0) != 0) return {};
        handled = true;
        int64_t slot;
        if (!ParseNumber(name.substr(7), 1, SetupRecord::kCdDriveSlots, slot))
          return "unknown field '" + name + "'";
        if (value.size() > SetupRecord::kCdDriveWidth)
          return "'" + name + "' holds a drive such as E:";
        rec.cdDrives[static_cast<size_t>(slot - 1)] = value;
        return {};
      },
      [](const SetupRecord& rec) { return std::to_string(rec.taskNumber); },
      [](std::ostringstream& out, const SetupRecord& rec) {
        for (size_t k = 0; k < rec.cdDrives.size(); ++k)
          out << "cdDrive" << (k + 1) << " = " << formats::CleanBlankNul(rec.cdDrives[k]) << "\n";
      },
      [](const SetupRecord& rec) { return "[task " + std::to_string(rec.taskNumber) + "]"; },
      {}};
  return kind;
}

// MESAMIS.ZOV: "[node]" sections; the mail flavour is written as its letter.
const SectionKind<NodeLimitRecord>& LimitsKind() {
  static const SectionKind<NodeLimitRecord> kind{
      "node",
      "[node]",
      &LimitFields(),
      [](const std::string& rest, NodeLimitRecord&) -> std::string {
        return rest.empty() ? "" : "bad";
      },
      [](NodeLimitRecord& rec, const std::string& name, const std::string& value,
         bool& handled) -> std::string {
        if (name != "flavour") return {};
        handled = true;
        if (value.size() != 1) return "'flavour' is one letter: N, H or C";
        rec.mailFlavour = static_cast<int16_t>(static_cast<unsigned char>(value[0]));
        return {};
      },
      [](const NodeLimitRecord&) { return std::string(); },
      [](std::ostringstream& out, const NodeLimitRecord& rec) {
        if (rec.mailFlavour > 32 && rec.mailFlavour < 127)
          out << "flavour = " << static_cast<char>(rec.mailFlavour) << "\n";
      },
      [](const NodeLimitRecord& rec) {
        return "[node] of " + formats::CleanBlankNul(rec.name) + ", " +
               formats::CleanBlankNul(rec.address);
      },
      {"callsPerDay", "kbPerCall", "minutesPerCall", "filesPerCall", "kbPerDay", "minutesPerDay",
       "filesPerDay"}};
  return kind;
}

// ---------------------------------------------------------------- messages

constexpr size_t kMessageBlock = requests::kMessageBlockSize;

using requests::MessageTextSlot;

const std::vector<MessageTextSlot>& MessageSlots() {
  static const std::vector<MessageTextSlot> slots = requests::MessageTextSlots();
  return slots;
}

const MessageTextSlot* FindSlot(int position) {
  for (const auto& s : MessageSlots())
    if (s.position == position) return &s;
  return nullptr;
}

// The text after "POSITION:": one blank after the colon and the blanks at its
// end dropped, and the quotes taken off a quoted text.
std::string MessageValue(const std::string& afterColon) {
  std::string value = afterColon;
  if (!value.empty() && value[0] == ' ') value.erase(0, 1);
  size_t end = value.find_last_not_of(" \t");
  value = end == std::string::npos ? "" : value.substr(0, end + 1);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return value;
}

// A "POSITION: text" line puts its text, blank-padded, at a position where a
// text starts, each position once; an error text or "".
std::string TakeMessageLine(const SourceLine& line, std::map<int64_t, int>& given,
                            std::vector<uint8_t>& block) {
  size_t colon = line.text.find(':');
  int64_t position;
  if (colon == std::string::npos ||
      !ParseNumber(TrimBlanks(line.text.substr(0, colon)), 1, 2221, position))
    return LineError(line.number, "expected POSITION: text");
  const MessageTextSlot* slot = FindSlot(static_cast<int>(position));
  if (!slot)
    return LineError(line.number, "no text starts at position " + std::to_string(position));
  if (auto [first, added] = given.emplace(position, line.number); !added)
    return LineError(line.number, "the text at " + std::to_string(position) +
                                      " is given twice (first on line " +
                                      std::to_string(first->second) + ")");
  std::string value = MessageValue(line.text.substr(colon + 1));
  if (value.size() > static_cast<size_t>(slot->length))
    return LineError(line.number, "the text at " + std::to_string(position) + " holds at most " +
                                      std::to_string(slot->length) + " characters");
  for (size_t i = 0; i < static_cast<size_t>(slot->length); ++i)
    block[static_cast<size_t>(slot->position - 1) + i] =
        static_cast<uint8_t>(i < value.size() ? value[i] : ' ');
  return {};
}

Result MakeMessages(const std::string& source) {
  Result r;
  std::map<int64_t, int> given;  // position -> line
  std::vector<uint8_t> block(kMessageBlock, ' ');
  for (const auto& line : SplitLines(source)) {
    if (IsComment(line.text)) continue;
    r.error = TakeMessageLine(line, given, block);
    if (!r.error.empty()) return r;
  }
  r.bytes = std::move(block);
  r.ok = true;
  return r;
}

Result ShowMessages(const std::vector<uint8_t>& bytes) {
  Result r;
  if (bytes.size() != kMessageBlock) {
    r.error = "not a messages.zov: it holds " + std::to_string(kMessageBlock) +
              " bytes, this file " + std::to_string(bytes.size());
    return r;
  }
  std::ostringstream out;
  for (const auto& s : MessageSlots()) {
    std::string text =
        formats::GetText(formats::ByteSpan(bytes), static_cast<size_t>(s.position - 1),
                         static_cast<size_t>(s.length));
    for (char& c : text)
      if (c == '\0') c = ' ';
    out << s.position << ": ";
    if (s.raw) {
      out << '"' << text << "\"\n";
    } else {
      out << formats::TrimRightPad(text) << "\n";
    }
  }
  r.text = out.str();
  r.ok = true;
  return r;
}

// ---------------------------------------------------------------- template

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

// ------------------------------------------------------------------ packet

// The packet's first line: its type, where it comes from and goes to, and
// when it was made.
std::string PacketHeading(const formats::PacketHeader& h) {
  char date[40];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u %02u:%02u:%02u", h.year, h.month + 1u, h.day,
                h.hour, h.minute, h.second);
  const formats::NodeAddress from{h.origZone, h.origNet, h.origNode, h.origPoint};
  const formats::NodeAddress to{h.destZone, h.destNet, h.destNode, h.destPoint};
  return "packet type " + std::to_string(h.packetType) + " from " + from.Text() + " to " +
         to.Text() + ", " + date + "\n";
}

// A message's text from pos up to end: the control lines marked "^A", CR line
// ends (with an LF after them) turned into new lines.
void ShowMessageText(std::ostringstream& out, const std::vector<uint8_t>& bytes, size_t pos,
                     size_t end) {
  for (size_t i = pos; i < end; ++i) {
    char c = static_cast<char>(bytes[i]);
    if (c == '\r') {
      out << '\n';
      if (i + 1 < end && bytes[i + 1] == '\n') ++i;
    } else if (c == 1) {
      out << "^A";
    } else {
      out << c;
    }
  }
}

// Shows the message whose header starts at pos; where the next one starts.
size_t ShowMessage(std::ostringstream& out, const std::vector<uint8_t>& bytes, size_t pos) {
  const formats::ByteSpan all(bytes);
  size_t consumed = 0;
  auto m = formats::PackedMessageHeader::Parse(all.subspan(pos), &consumed);
  pos += consumed;
  size_t end = pos;
  while (end < bytes.size() && bytes[end] != 0) ++end;
  out << "\nFrom:    " << m.fromName << "\nTo:      " << m.toName << "\nSubject: " << m.subject
      << "\nDate:    " << formats::BeforeNul(m.dateTime) << "\n\n";
  ShowMessageText(out, bytes, pos, end);
  return end + 1;
}

// Shows each message of a packet: its header fields, then its text.
Result ShowPacket(const std::vector<uint8_t>& bytes) {
  Result r;
  if (bytes.size() < static_cast<size_t>(formats::PacketHeader::kSize)) {
    r.error = "shorter than a packet header";
    return r;
  }
  const formats::ByteSpan all(bytes);
  auto h = formats::PacketHeader::Parse(all.first(formats::PacketHeader::kSize));
  if (h.packetType != 2) {
    r.error = "not a type-2 packet (packet type " + std::to_string(h.packetType) + ")";
    return r;
  }
  std::ostringstream out;
  out << PacketHeading(h);
  size_t pos = formats::PacketHeader::kSize;
  while (pos + 2 <= bytes.size() && formats::GetU16(all, pos) == 2)
    pos = ShowMessage(out, bytes, pos);
  r.text = out.str();
  r.ok = true;
  return r;
}

}  // namespace

bool ParseKind(const std::string& word, Kind& kind) {
  if (word == "setup") kind = Kind::Setup;
  else if (word == "messages") kind = Kind::Messages;
  else if (word == "template") kind = Kind::Template;
  else if (word == "limits") kind = Kind::Limits;
  else if (word == "packet") kind = Kind::Packet;
  else return false;
  return true;
}

Result Make(Kind kind, const std::string& source) {
  switch (kind) {
    case Kind::Setup: return MakeRecords(SetupKind(), source);
    case Kind::Messages: return MakeMessages(source);
    case Kind::Template: return MakeTemplate(source);
    case Kind::Limits: return MakeRecords(LimitsKind(), source);
    case Kind::Packet: return {false, {}, {}, "a packet can only be shown"};
  }
  return {};
}

Result Show(Kind kind, const std::vector<uint8_t>& bytes) {
  switch (kind) {
    case Kind::Setup: return ShowRecords(SetupKind(), bytes);
    case Kind::Messages: return ShowMessages(bytes);
    case Kind::Template: return ShowTemplate(bytes);
    case Kind::Limits: return ShowRecords(LimitsKind(), bytes);
    case Kind::Packet: return ShowPacket(bytes);
  }
  return {};
}

}  // namespace tools
