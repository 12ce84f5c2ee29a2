#include "statistics/file_counts.h"

#include <algorithm>
#include <array>

#include "formats/field.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "shared/open_specs.h"
#include "statistics/helpers.h"

namespace statistics {
namespace {

constexpr size_t kReadBlock = 1 << 20;
constexpr size_t kArchiveFlush = 1 << 20;
constexpr int16_t kLargestCount = 32767;
constexpr int kTitleRow = 12;
constexpr int kPathRow = 14;
constexpr int kLineRow = 16;
constexpr int kProgressCol = 16;
constexpr int kBlinking = 223;
constexpr size_t kProgressEvery = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

}  // namespace

std::string_view PathCounter::Add(std::string_view line) {
  ++lines_;
  // The text after the first blank (NUL and TAB count as blanks), trimmed.
  size_t blank = std::string_view::npos;
  size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  size_t last = line.size();
  while (last > first && IsBlank(line[last - 1])) --last;
  std::string_view cleaned = line.substr(first, last - first);
  for (size_t i = 0; i < cleaned.size(); ++i)
    if (IsBlank(cleaned[i])) {
      blank = i;
      break;
    }
  std::string_view text = blank == std::string_view::npos ? cleaned : cleaned.substr(blank + 1);
  size_t lead = 0;
  while (lead < text.size() && IsBlank(text[lead])) ++lead;
  text.remove_prefix(lead);
  if (text.empty()) return {};
  path_.assign(text);
  for (char& c : path_) {
    c = formats::UpperAsciiChar(c);
    if (c == '\t' || c == '\0') c = ' ';
  }
  auto it = index_.find(std::string_view(path_));
  if (it == index_.end()) {
    index_.emplace(path_, entries_.size());
    entries_.push_back({path_, 1});
  } else {
    ++entries_[it->second].count;
  }
  return path_;
}

std::vector<FileCount> PathCounter::Sorted() const {
  std::vector<FileCount> sorted = entries_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const FileCount& a, const FileCount& b) { return a.count > b.count; });
  return sorted;
}

std::string CountRecordBytes(const FileCount& entry) {
  std::array<uint8_t, kCountRecordSize> bytes{};
  formats::PutText(bytes, 0, kCountPathWidth, formats::UpperAscii(entry.path));
  formats::PutI16(bytes, kCountPathWidth,
                  static_cast<int16_t>(std::min<int64_t>(entry.count, kLargestCount)));
  return std::string(bytes.begin(), bytes.end());
}

std::vector<FileCount> CollectRequestedFiles(const RunTask& task, const RunPaths& paths,
                                             RunLog& log) {
  ReleaseTimeSlice(task);
  ShowProgress(kTitleRow, kProgressCol, "moving & sorting yesterday's requested files");
  ShowProgress(kPathRow, kProgressCol, std::string(9, ' '));

  log.currentFile = paths.zovixRq;
  platform::File served = platform::File::Open(paths.zovixRq, shared::kReadLocked);
  log.currentFile = paths.zovixReqAll;
  platform::File archive = platform::File::Open(paths.zovixReqAll, shared::kAppendLocked);

  PathCounter counter;
  LineSplitter splitter;
  std::string archived;
  auto onLine = [&](std::string_view line) {
    std::string_view path = counter.Add(line);
    if (path.empty()) return;
    if (counter.Lines() % kProgressEvery == 1) {
      ShowProgress(kPathRow, kProgressCol, formats::Fit(path.substr(0, 45), 45));
      ShowProgress(kLineRow, kProgressCol, formats::FitRight(std::to_string(counter.Lines()), 5));
    }
    archived.append(path);
    archived.append("\r\n");
    if (archived.size() >= kArchiveFlush) {
      log.currentFile = paths.zovixReqAll;
      archive.Print(archived);
      archived.clear();
    }
  };
  std::string block(kReadBlock, '\0');
  int64_t length = served.Lof();
  for (int64_t position = 1; position <= length; position += kReadBlock) {
    log.currentFile = paths.zovixRq;
    size_t got = served.ReadAt(position, {reinterpret_cast<uint8_t*>(block.data()), block.size()});
    if (!splitter.Feed(std::string_view(block.data(), got), onLine)) break;
    ReleaseTimeSlice(task);
  }
  splitter.Finish(onLine);
  log.currentFile = paths.zovixReqAll;
  if (!archived.empty()) archive.Print(archived);
  archive.Close();
  served.Close();

  ShowProgress(kTitleRow, kProgressCol, "calculating yesterday's requested files         ");
  ShowProgress(kPathRow, kProgressCol, formats::Fit("please wait ...", 45), kBlinking);
  std::vector<FileCount> sorted = counter.Sorted();

  std::string records;
  records.reserve(sorted.size() * kCountRecordSize);
  for (const FileCount& entry : sorted) records += CountRecordBytes(entry);
  log.currentFile = paths.countFile;
  platform::File countFile = platform::File::Open(paths.countFile, shared::kTextWriteLocked);
  countFile.Print(records);
  countFile.Close();
  return sorted;
}

}  // namespace statistics
