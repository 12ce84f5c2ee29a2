#include "indexer/find_in_index.h"

#include <array>

#include "formats/index_records.h"
#include "indexer/file_index.h"

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "shared/open_specs.h"

namespace indexer {
namespace {

using formats::FileListRecord;

class ListFile {
 public:
  explicit ListFile(std::string_view path)
      : file_(platform::File::Open(path, shared::kReadShared)) {
    count_ = file_.Lof() / FileListRecord::kSize;
  }
  int64_t Count() const { return count_; }
  FileListRecord At(int64_t n) {  // 1-based
    std::array<uint8_t, FileListRecord::kSize> bytes{};
    file_.ReadAt((n - 1) * FileListRecord::kSize + 1, bytes);
    return FileListRecord::Parse(bytes);
  }
  void Close() { file_.Close(); }

 private:
  platform::File file_;
  int64_t count_ = 0;
};

// The first record (1-based) whose first prefix.size() name bytes are not
// below prefix; count + 1 when there is none.
int64_t LowerBound(ListFile& list, int64_t count, std::string_view prefix) {
  int64_t lo = 1, hi = count + 1;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    std::string name = list.At(mid).name.substr(0, prefix.size());
    if (name < prefix) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

}  // namespace

void FindInIndex(std::string& pattern, std::string_view indexFile, int16_t& found,
                 int16_t& dirRec) {
  std::string wanted = formats::UpperAscii(formats::Trim(pattern));
  if (wanted.empty() || wanted.size() > FileListRecord::kNameWidth) return;
  if (!platform::Exists(indexFile)) return;
  ListFile list(indexFile);
  int64_t count = list.Count();
  while (count > 0 && list.At(count).IsTerminator()) --count;

  size_t wild = wanted.find_first_of("*?");
  // The names a match can have all begin with the text before the first
  // wildcard and the first full stop, so they stand side by side.
  std::string prefix = wanted.substr(0, std::min(wild, wanted.find('.')));
  if (wild == std::string::npos) prefix = formats::FileListKey(wanted);

  for (int64_t n = LowerBound(list, count, prefix); n <= count; ++n) {
    FileListRecord record = list.At(n);
    if (record.name.compare(0, prefix.size(), prefix) != 0) break;
    if (!PlausibleFileRecord(record)) continue;
    std::string result;
    formats::WildcardMatch(wanted, record.Name(), result);
    if (result.empty()) continue;
    found = 1;
    dirRec = record.directoryNumber;
    pattern = result;
    break;
  }
  list.Close();
}

}  // namespace indexer
