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

// The text after the first blank of the trimmed line (NUL and TAB count as
// blanks), without the blanks before it; the whole trimmed line when it has
// no blank.
std::string_view TextAfterFirstBlank(std::string_view line) {
  size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  size_t last = line.size();
  while (last > first && IsBlank(line[last - 1])) --last;
  std::string_view cleaned = line.substr(first, last - first);
  size_t blank = std::string_view::npos;
  for (size_t i = 0; i < cleaned.size(); ++i)
    if (IsBlank(cleaned[i])) {
      blank = i;
      break;
    }
  std::string_view text = blank == std::string_view::npos ? cleaned : cleaned.substr(blank + 1);
  size_t lead = 0;
  while (lead < text.size() && IsBlank(text[lead])) ++lead;
  return text.substr(lead);
}

}  // namespace

std::string_view PathCounter::Add(std::string_view line) {
  ++lines_;
  std::string_view text = TextAfterFirstBlank(line);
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

namespace {

// The archive text waiting to be appended to zovixreq.all; written a block at
// a time.
struct ArchiveBuffer {
  platform::File& archive;
  std::string text;
};

// Appends a counted path as a line of the archive, handing a full block to
// zovixreq.all.
void ArchivePath(std::string_view path, const RunPaths& paths, RunLog& log, ArchiveBuffer& out) {
  out.text.append(path);
  out.text.append("\r\n");
  if (out.text.size() < kArchiveFlush) return;
  log.currentFile = paths.zovixReqAll;
  out.archive.Print(out.text);
  out.text.clear();
}

// Every 4096th line that names a path shows that path and the line number.
void ShowCountProgress(std::string_view path, size_t lines) {
  if (lines % kProgressEvery != 1) return;
  ShowProgress(kPathRow, kProgressCol, formats::Fit(path.substr(0, 45), 45));
  ShowProgress(kLineRow, kProgressCol, formats::FitRight(std::to_string(lines), 5));
}

// Reads zovix.rq block by block up to its end-of-file byte; every line that
// names a path is counted and archived.
void CountAndArchive(const RunTask& task, const RunPaths& paths, platform::File& served,
                     RunLog& log, ArchiveBuffer& archived, PathCounter& counter) {
  LineSplitter splitter;
  auto onLine = [&](std::string_view line) {
    std::string_view path = counter.Add(line);
    if (path.empty()) return;
    ShowCountProgress(path, counter.Lines());
    ArchivePath(path, paths, log, archived);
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
}

// Writes the count file anew: one record per distinct path, most served first.
void WriteCountFile(const RunPaths& paths, const std::vector<FileCount>& sorted, RunLog& log) {
  std::string records;
  records.reserve(sorted.size() * kCountRecordSize);
  for (const FileCount& entry : sorted) records += CountRecordBytes(entry);
  log.currentFile = paths.countFile;
  platform::File countFile = platform::File::Open(paths.countFile, shared::kTextWriteLocked);
  countFile.Print(records);
  countFile.Close();
}

}  // namespace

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
  ArchiveBuffer archived{archive, {}};
  CountAndArchive(task, paths, served, log, archived, counter);
  log.currentFile = paths.zovixReqAll;
  if (!archived.text.empty()) archive.Print(archived.text);
  archive.Close();
  served.Close();

  ShowProgress(kTitleRow, kProgressCol, "calculating yesterday's requested files         ");
  ShowProgress(kPathRow, kProgressCol, formats::Fit("please wait ...", 45), kBlinking);
  std::vector<FileCount> sorted = counter.Sorted();
  WriteCountFile(paths, sorted, log);
  return sorted;
}

}  // namespace statistics
