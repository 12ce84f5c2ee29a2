#include "zovcfg/record_sections.h"

#include <map>
#include <sstream>

#include "formats/field.h"
#include "formats/node_records.h"
#include "formats/setup_record.h"
#include "zovcfg/field_tables.h"
#include "zovcfg/source_lines.h"

namespace zovcfg {
namespace {

using formats::NodeLimitRecord;
using formats::SetupRecord;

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

}  // namespace

Result MakeSetup(const std::string& source) { return MakeRecords(SetupKind(), source); }

Result ShowSetup(const std::vector<uint8_t>& bytes) { return ShowRecords(SetupKind(), bytes); }

Result MakeLimits(const std::string& source) { return MakeRecords(LimitsKind(), source); }

Result ShowLimits(const std::vector<uint8_t>& bytes) { return ShowRecords(LimitsKind(), bytes); }

}  // namespace zovcfg
