#include "requests/search.h"

#include <array>
#include <cstring>

#include "formats/text_lines.h"
#include "platform/clock.h"
#include "requests/admit.h"
#include "requests/helpers.h"
#include "requests/replace.h"
#include "requests/session.h"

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

class FileSource : public FileListSource {
 public:
  FileSource(platform::File& file) : file_(file) {
    int64_t n = file_.Lof() / formats::FileListRecord::kSize;
    count_ = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
    if (count_ > 0 && Read(count_).IsTerminator()) --count_;
  }
  int32_t Count() override { return count_; }
  formats::FileListRecord Read(int32_t number) override {
    std::array<uint8_t, formats::FileListRecord::kSize> b{};
    file_.Get(number, b);
    return formats::FileListRecord::Parse(b);
  }

 private:
  platform::File& file_;
  int32_t count_ = 0;
};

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

void ForEachMatch(FileListSource& source, std::string_view requested,
                  const std::function<bool(int32_t, const formats::FileListRecord&,
                                           const std::string&)>& hit) {
  std::string prefix = PatternPrefix(requested);
  int32_t count = source.Count();
  for (int32_t k = FirstRecordFrom(source, prefix); k <= count; ++k) {
    formats::FileListRecord r = source.Read(k);
    if (!RecordStartsWith(r, prefix)) break;
    if (r.directoryNumber <= 0) continue;
    std::string name = UpperAscii(Cleaned(r.name));
    if (name.empty()) continue;
    std::string result;
    WildcardMatch(requested, name, result);
    if (result.empty() || result != name) continue;
    if (!hit(k, r, name)) return;
  }
}

namespace {

void NotFoundBlock(RequestSession& s, const std::string& entry) {
  s.report += PadTo(entry, 23) + s.Text(1531) + kCrLf + Rule('-') + kCrLf;
}

void OpenIndex(RequestSession& s) {
  if (s.indexOpen) return;
  OpenDataFile(s, s.indexPath, 4, s.indexFile, formats::FileListRecord::kSize);
  OpenDataFile(s, s.dirListPath, 4, s.dirListFile, formats::DirectoryRecord::kSize);
  s.indexOpen = true;
}

}  // namespace

void SearchIndex(RequestSession& s) {
  s.offlineText.clear();
  s.indexOpen = false;
  s.indexFile.Close();
  s.dirListFile.Close();
  for (int slot = 1; slot <= s.count && slot < static_cast<int>(s.names.size()); ++slot) {
    if (s.names[slot].name.empty()) continue;
    Tick(s);
    // 1. The search form of the entry.
    std::string requested = s.names[slot].name;
    std::string entry = requested, prefix, suffix;
    int16_t wild = 0, exact = 0;
    SplitWildcard(entry, prefix, suffix, wild, exact);
    s.names[slot].name = entry;
    s.noticeWritten = false;
    s.tooMany = false;
    s.countedFiles.clear();
    // 2.-3.
    ShowAt(18, 34, entry);
    size_t blank = requested.find(' ');
    if (blank != std::string::npos) requested.resize(blank);
    std::string name = entry.substr(0, entry.find(' '));
    // 4.
    OpenIndex(s);
    FileSource files(s.indexFile);
    int32_t directories = static_cast<int32_t>(
        std::min<int64_t>(s.dirListFile.Lof() / formats::DirectoryRecord::kSize, INT32_MAX));
    bool matched = false;
    ForEachMatch(files, requested,
                 [&](int32_t, const formats::FileListRecord& r, const std::string& result) {
                   // A directory number outside DIRS.ZOV names no served directory.
                   if (r.directoryNumber > directories) return true;
                   std::array<uint8_t, formats::DirectoryRecord::kSize> b{};
                   s.dirListFile.Get(r.directoryNumber, b);
                   Candidate c;
                   c.directory = formats::DirectoryRecord::Parse(b);
                   if (Cleaned(c.directory.Path()).empty()) return true;
                   matched = true;
                   if (s.LogLevel() == 2)
                     Log(s, "- " + NowTime() + "  " + s.callerSysop + " requested " + result);
                   c.resultName = result;
                   std::string saved = s.names[slot].name;
                   AdmitResult a = AdmitFile(s, slot, c);
                   Tick(s);
                   if (s.tooMany) {
                     s.report += std::string(23, ' ') + s.Text(2161) + kCrLf + Rule('-') + kCrLf;
                     if (s.LogLevel() == 2) Log(s, "- " + NowTime() + "  " + s.Text(2161));
                     s.tooMany = false;
                     return false;
                   }
                   s.names[slot].name = saved;
                   if (a == AdmitResult::Refused) s.report += kCrLf + Rule('-') + kCrLf;
                   return true;
                 });
    if (matched) continue;
    // 8.-9. Not found.
    if (s.searchPass == 0) {
      NotFoundBlock(s, entry);
      if (s.LogLevel() == 2)
        Log(s, "- " + NowTime() + "  " + s.callerSysop + " requested " + entry + ", " +
                   s.Text(1531));
    }
    if (s.offlineMode > 0 && entry.find('\\') == std::string::npos) {
      formats::OfflineRequestLine line;
      line.name = entry;
      line.requester = s.node.name;
      line.address = s.node.address;
      line.date = platform::DateText();
      s.offlineText += line.Format() + kCrLf;
    }
    if (s.offlineMode == 0) ShowAt(19, 34, entry + " " + s.Text(1531));
    // End of the name, in every pass: the "? " line, and in the volume pass
    // (which wrote no block above) the not-found block.
    Log(s, "? " + NowTime() + "  " + name + " " + s.Text(1531));
    if (s.searchPass != 0) NotFoundBlock(s, name);
  }
}

}  // namespace requests
