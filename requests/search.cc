#include "requests/search.h"

#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "formats/field.h"
#include "formats/index_records.h"
#include "formats/text_lines.h"
#include "formats/text_rules.h"
#include "platform/clock.h"
#include "requests/admit.h"
#include "requests/data_file.h"
#include "requests/keep_alive.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/session.h"
#include "requests/status_screen.h"
#include "requests/step.h"
#include "requests/wildcard.h"

namespace requests {

bool RecordStartsWith(const formats::FileListRecord& record, std::string_view prefix) {
  const std::string& key = record.name;
  if (prefix.size() > key.size()) return false;
  return std::memcmp(key.data(), prefix.data(), prefix.size()) == 0;
}

namespace {

// Compares the first prefix.size() name bytes of the record with the prefix.
int ComparePrefix(const formats::FileListRecord& record, std::string_view prefix) {
  const std::string& key = record.name;
  size_t n = std::min(prefix.size(), key.size());
  int c = std::memcmp(key.data(), prefix.data(), n);
  if (c != 0) return c;
  return key.size() < prefix.size() ? -1 : 0;
}

// FILES.ZOV (or a volume list) read in blocks: a bisection probe reads one
// small block around its record, a walk onward reads ever larger blocks.
class FileSource final : public FileListSource {
 public:
  FileSource(platform::File& file) : file_(file) {
    int64_t n = file_.Lof() / formats::FileListRecord::kSize;
    count_ = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
    if (count_ > 0 && Read(count_).IsTerminator()) --count_;
  }
  int32_t Count() override { return count_; }
  formats::FileListRecord Read(int32_t number) override {
    return formats::FileListRecord::Parse(
        formats::ByteSpan(At(number), formats::FileListRecord::kSize));
  }
  std::array<uint8_t, formats::FileListRecord::kSize> Bytes(int32_t number) override {
    std::array<uint8_t, formats::FileListRecord::kSize> out;
    std::memcpy(out.data(), At(number), out.size());
    return out;
  }

 private:
  static constexpr int32_t kProbeRecords = 256;       // 4 KB
  static constexpr int32_t kMostRecords = 64 * 1024;  // 1 MB

  const uint8_t* At(int32_t number) {
    if (number < first_ || number - first_ >= held_) Load(number);
    return block_.data() + static_cast<size_t>(number - first_) * formats::FileListRecord::kSize;
  }

  void Load(int32_t number) {
    bool onward = held_ > 0 && number == first_ + held_;
    int32_t records = onward ? std::min(held_ * 2, kMostRecords) : kProbeRecords;
    block_.assign(static_cast<size_t>(records) * formats::FileListRecord::kSize, 0);
    // Past the end of the file the block reads as zeros, as a single record would.
    file_.Get(number, block_);
    first_ = number;
    held_ = records;
  }

  platform::File& file_;
  int32_t count_ = 0;
  std::vector<uint8_t> block_;
  int32_t first_ = 0;
  int32_t held_ = 0;
};

// The name a record is matched by: upper case, without blanks around it.
std::string MatchName(const formats::FileListRecord& r) {
  return formats::UpperAscii(formats::CleanCutNul(r.name));
}

// MatchName from a record's bytes, without taking the record apart: the
// name field up to a NUL, tabs as blanks, without the blanks around it,
// upper case.
std::string_view MatchNameOf(const std::array<uint8_t, formats::FileListRecord::kSize>& raw,
                             std::array<char, formats::FileListRecord::kNameWidth>& out) {
  size_t end = 0;
  while (end < out.size() && raw[end] != 0) ++end;
  auto blank = [](uint8_t c) { return c == ' ' || c == '\t'; };
  size_t begin = 0;
  while (begin < end && blank(raw[begin])) ++begin;
  while (end > begin && blank(raw[end - 1])) --end;
  for (size_t i = begin; i < end; ++i) {
    char c = raw[i] == '\t' ? ' ' : static_cast<char>(raw[i]);
    out[i - begin] = formats::UpperAsciiChar(c);
  }
  return {out.data(), end - begin};
}

// An extension of up to kMostKeyed bytes as one number: its bytes and its
// length.
constexpr size_t kMostKeyed = 7;
uint64_t ExtensionKey(std::string_view ext) {
  uint64_t key = ext.size();
  for (char c : ext) key = key << 8 | static_cast<unsigned char>(c);
  return key << 8 * (kMostKeyed - ext.size());
}

// The directory number of a record's bytes.
int16_t DirectoryNumberOf(const std::array<uint8_t, formats::FileListRecord::kSize>& raw) {
  return static_cast<int16_t>(raw[12] | raw[13] << 8);
}

// The extension part of a name or pattern: the text after its first dot.
std::string_view ExtensionOf(std::string_view name) {
  size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

int32_t FirstRecordFrom(FileListSource& source, std::string_view prefix) {
  int32_t low = 1, high = source.Count();
  int32_t first = high + 1;
  while (low <= high) {
    int32_t probe = low + (high - low) / 2;
    if (ComparePrefix(source.Read(probe), prefix) >= 0) {
      first = probe;
      high = probe - 1;
    } else {
      low = probe + 1;
    }
  }
  return first;
}

void ForEachMatch(
    FileListSource& source, std::string_view requested,
    const std::function<bool(int32_t, const formats::FileListRecord&, const std::string&)>& hit) {
  std::string prefix = PatternPrefix(requested);
  int32_t count = source.Count();
  for (int32_t k = FirstRecordFrom(source, prefix); k <= count; ++k) {
    formats::FileListRecord r = source.Read(k);
    if (!RecordStartsWith(r, prefix)) break;
    if (r.directoryNumber <= 0) continue;
    std::string name = MatchName(r);
    if (name.empty()) continue;
    std::string result;
    formats::WildcardMatch(requested, name, result);
    if (result.empty() || result != name) continue;
    if (!hit(k, r, name)) return;
  }
}

bool WalksWholeList(std::string_view requested) {
  return !requested.empty() && PatternPrefix(requested).empty();
}

void LeadingWildcardMatches::Scan(FileListSource& source, const std::vector<std::string>& patterns,
                                  size_t keep) {
  // A pattern whose extension holds no wildcard matches only names with
  // exactly that extension: those patterns are looked up by the extension,
  // the others are tried on every name.
  using Entry = std::pair<std::string_view, Found*>;
  std::unordered_map<uint64_t, std::vector<Entry>> byExtension;
  std::vector<Entry> everyName;
  for (const std::string& p : patterns) {
    if (found_.count(p)) continue;
    auto at = found_.emplace(p, Found{}).first;
    Entry e{at->first, &at->second};
    std::string_view ext = ExtensionOf(p);
    if (ext.find_first_of("*?") == std::string_view::npos && ext.size() <= kMostKeyed)
      byExtension[ExtensionKey(ext)].push_back(e);
    else everyName.push_back(e);
  }
  // Most names have an extension no pattern asks for: a bit per hashed
  // extension key tells them apart before the table is looked up.
  std::array<uint64_t, 64> anyWithKey{};
  auto bitOf = [](uint64_t key) { return (key * 0x9E3779B97F4A7C15ULL) >> 52; };
  for (const auto& [key, entries] : byExtension)
    anyWithKey[bitOf(key) >> 6] |= uint64_t{1} << (bitOf(key) & 63);
  auto try_ = [&](const Entry& e, int32_t k, std::string_view name) {
    Found& f = *e.second;
    if (f.resumeAt != 0 || !formats::RequestedNameMatches(e.first, name)) return;
    if (f.records.size() >= keep) f.resumeAt = k;
    else f.records.push_back(k);
  };
  int32_t count = source.Count();
  std::array<char, formats::FileListRecord::kNameWidth> buffer;
  for (int32_t k = 1; k <= count; ++k) {
    const auto raw = source.Bytes(k);
    if (DirectoryNumberOf(raw) <= 0) continue;
    std::string_view name = MatchNameOf(raw, buffer);
    if (name.empty()) continue;
    std::string_view ext = ExtensionOf(name);
    if (ext.size() <= kMostKeyed) {
      uint64_t key = ExtensionKey(ext), bit = bitOf(key);
      if (anyWithKey[bit >> 6] >> (bit & 63) & 1) {
        auto bucket = byExtension.find(key);
        if (bucket != byExtension.end())
          for (const Entry& e : bucket->second) try_(e, k, name);
      }
    }
    for (const Entry& e : everyName) try_(e, k, name);
  }
}

void LeadingWildcardMatches::ForEachMatch(
    FileListSource& source, std::string_view pattern,
    const std::function<bool(int32_t, const formats::FileListRecord&, const std::string&)>& hit)
    const {
  auto it = found_.find(std::string(pattern));
  if (it == found_.end()) return requests::ForEachMatch(source, pattern, hit);
  const Found& f = it->second;
  for (int32_t k : f.records) {
    formats::FileListRecord r = source.Read(k);
    if (!hit(k, r, MatchName(r))) return;
  }
  if (f.resumeAt == 0) return;
  int32_t count = source.Count();
  for (int32_t k = f.resumeAt; k <= count; ++k) {
    formats::FileListRecord r = source.Read(k);
    if (r.directoryNumber <= 0) continue;
    std::string name = MatchName(r);
    if (name.empty() || !formats::RequestedNameMatches(pattern, name)) continue;
    if (!hit(k, r, name)) return;
  }
}

namespace {

void NotFoundBlock(const Texts& texts, const std::string& entry, std::string& report) {
  report += PadTo(entry, 23) + texts.Text(MessageId::kNotFound) + kCrLf + Rule('-') + kCrLf;
}

void OpenIndex(RunLog& log, IndexSearch& index) {
  if (index.open) return;
  OpenDataFile(log, index.path, kReadRecordsShared, index.file, formats::FileListRecord::kSize);
  OpenDataFile(log, index.dirListPath, kReadRecordsShared, index.dirListFile,
               formats::DirectoryRecord::kSize);
  index.open = true;
}

// A requested name as the search takes it.
struct NameSearched {
  std::string requested;  // up to its first blank: what the index is searched for
  std::string entry;      // the search form of the list entry
  std::string name;       // the entry up to its first blank
};

// The search form of the name in the slot, which the list entry takes; the
// per-name state of the admission starts again.
NameSearched StartName(RequestList& request, NameSearch& search, int slot) {
  NameSearched n;
  n.requested = request.names[slot].name;
  n.entry = n.requested;
  std::string prefix, suffix;
  int16_t wild = 0, exact = 0;
  SplitWildcard(n.entry, prefix, suffix, wild, exact);
  request.names[slot].name = n.entry;
  search.Reset();
  ShowAt(kStatusFileRow, kStatusValueColumn, n.entry);
  size_t blank = n.requested.find(' ');
  if (blank != std::string::npos) n.requested.resize(blank);
  n.name = n.entry.substr(0, n.entry.find(' '));
  return n;
}

// The names from this slot on that walk the whole list, each up to its
// first blank.
std::vector<std::string> WholeListPatterns(const RequestList& request, int slot,
                                           const std::string& requested) {
  std::vector<std::string> patterns;
  const int last = std::min<int>(request.count, static_cast<int>(request.names.size()) - 1);
  for (int later = slot; later <= last; ++later) {
    std::string text = later == slot ? requested : request.names[later].name;
    text.resize(std::min(text.size(), text.find(' ')));
    if (WalksWholeList(text)) patterns.push_back(text);
  }
  return patterns;
}

// What an admitted match leaves for the name's further matches.
enum class MatchFlow {
  Next,         // the next match goes to the admission too
  NameDone,     // the name's per-name maximum ends its matches
  SearchEnded,  // a refusal ends the search of the names
};

// A match of the index goes to the admission when its directory is a
// served one (`matched` is then set).
MatchFlow AdmitMatch(RequestSession& s, int slot, int32_t directories,
                     const formats::FileListRecord& r, const std::string& result, bool& matched) {
  // A directory number outside DIRS.ZOV names no served directory.
  if (r.directoryNumber > directories) return MatchFlow::Next;
  std::array<uint8_t, formats::DirectoryRecord::kSize> b{};
  s.index.dirListFile.Get(r.directoryNumber, b);
  Candidate c;
  c.directory = formats::DirectoryRecord::Parse(b);
  if (formats::CleanCutNul(c.directory.Path()).empty()) return MatchFlow::Next;
  matched = true;
  if (s.LogLevel() == 2)
    Log(s.step.log, "- " + NowTime() + "  " + s.caller.sysop + " requested " + result);
  c.resultName = result;
  AdmitResult a = AdmitFile(s, s.request.names[slot], c);
  if (a == AdmitResult::EndSearch) return MatchFlow::SearchEnded;
  KeepAliveIfDue(s.step.keepAlive);
  if (s.search.tooMany) {
    const std::string& text = s.texts.Text(MessageId::kTooManyMatches);
    s.outputs.report += std::string(23, ' ') + text + kCrLf + Rule('-') + kCrLf;
    if (s.LogLevel() == 2) Log(s.step.log, "- " + NowTime() + "  " + text);
    return MatchFlow::NameDone;
  }
  if (a == AdmitResult::Refused) s.outputs.report += kCrLf + Rule('-') + kCrLf;
  return MatchFlow::Next;
}

// A name that matched nothing: reported (in the volume pass only at the
// end), queued as an offline request where the offline mode asks for it.
void NameNotFound(RunLog& log, const TaskSetup& setup, const Caller& caller, const NodeState& node,
                  const Texts& texts, IndexSearch& index, std::string& report,
                  const NameSearched& n) {
  const std::string& notFound = texts.Text(MessageId::kNotFound);
  if (index.pass == 0) {
    NotFoundBlock(texts, n.entry, report);
    if (setup.LogLevel() == 2)
      Log(log, "- " + NowTime() + "  " + caller.sysop + " requested " + n.entry + ", " + notFound);
  }
  if (setup.offlineMode > 0 && n.entry.find('\\') == std::string::npos) {
    formats::OfflineRequestLine line;
    line.name = n.entry;
    line.requester = node.record.name;
    line.address = node.record.address;
    line.date = platform::DateText();
    index.offlineText += line.Format() + kCrLf;
  }
  if (setup.offlineMode == 0)
    ShowAt(kStatusResultRow, kStatusValueColumn, n.entry + " " + notFound);
  // In every pass the "? " line, and in the volume pass (which wrote no
  // block above) the not-found block.
  Log(log, "? " + NowTime() + "  " + n.name + " " + notFound);
  if (index.pass != 0) NotFoundBlock(texts, n.name, report);
}

// A search pass starts with nothing found and nothing listed; its index is
// opened at the first name searched.
void StartSearchPass(IndexSearch& index) {
  index.offlineText.clear();
  index.candidateDirs.Clear();
  index.open = false;
  index.file.Close();
  index.dirListFile.Close();
}

// The directories that the directory list of the index holds.
int32_t DirectoryCount(IndexSearch& index) {
  return static_cast<int32_t>(
      std::min<int64_t>(index.dirListFile.Lof() / formats::DirectoryRecord::kSize, INT32_MAX));
}

}  // namespace

SearchFlow SearchIndex(RequestSession& s) {
  StartSearchPass(s.index);
  std::optional<FileSource> files;
  // The names without a literal beginning, each of which walks the whole
  // list, are all searched in one walk, at the first of them.
  LeadingWildcardMatches wholeList;
  bool wholeListScanned = false;
  for (int slot = 1; slot <= s.request.count && slot < static_cast<int>(s.request.names.size());
       ++slot) {
    if (s.request.names[slot].name.empty()) continue;
    KeepAliveIfDue(s.step.keepAlive);
    const NameSearched n = StartName(s.request, s.search, slot);
    // The index, opened at the first name that is searched.
    OpenIndex(s.step.log, s.index);
    if (!files) files.emplace(s.index.file);
    if (WalksWholeList(n.requested) && !wholeListScanned) {
      wholeList.Scan(*files, WholeListPatterns(s.request, slot, n.requested));
      wholeListScanned = true;
    }
    const int32_t directories = DirectoryCount(s.index);
    bool matched = false;
    MatchFlow flow = MatchFlow::Next;
    wholeList.ForEachMatch(
        *files, n.requested,
        [&](int32_t, const formats::FileListRecord& r, const std::string& result) {
          flow = AdmitMatch(s, slot, directories, r, result, matched);
          return flow == MatchFlow::Next;
        });
    if (flow == MatchFlow::SearchEnded) return SearchFlow::Ended;
    if (!matched)
      NameNotFound(s.step.log, s.setup, s.caller, s.node, s.texts, s.index, s.outputs.report, n);
  }
  return SearchFlow::GoesOn;
}

}  // namespace requests
