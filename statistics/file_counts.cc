#include "statistics/file_counts.h"

#include <algorithm>
#include <array>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/screen.h"
#include "shared/open_specs.h"
#include "statistics/time_slice.h"
#include "statistics/title_screen.h"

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
constexpr int kCountPathCol = 30;
constexpr int kCountCol = 58;
constexpr size_t kPathColumns = 45;
constexpr size_t kLineColumns = 5;
constexpr size_t kCountLineColumns = kCountPathCol - kProgressCol;
constexpr size_t kPathTail = 22;
constexpr char kEndOfText = '\x1A';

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
  ++counted_;
  auto it = index_.find(std::string_view(path_));
  if (it == index_.end()) {
    index_.emplace(path_, entries_.size());
    entries_.push_back({path_, 1});
    firstCounted_.push_back(counted_);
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

// The archive text waiting to be written to zovixreq.all, a block at a time,
// from the position where the batch's lines begin; no file when the batch's
// lines are there already.
struct ArchiveWriter {
  platform::File* archive = nullptr;
  int64_t next = 1;  // 1-based position of the next byte
  std::string text;

  void Flush(const RunPaths& paths, RunLog& log) {
    if (archive == nullptr || text.empty()) return;
    log.currentFile = paths.zovixReqAll;
    archive->WriteAt(next, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    next += static_cast<int64_t>(text.size());
    text.clear();
  }
};

// Adds a counted path as a line of the archive, handing a full block to
// zovixreq.all.
void ArchivePath(std::string_view path, const RunPaths& paths, RunLog& log, ArchiveWriter& out) {
  if (out.archive == nullptr) return;
  out.text.append(path);
  out.text.append("\r\n");
  if (out.text.size() >= kArchiveFlush) out.Flush(paths, log);
}

// The text cut or blank-padded to its columns, drawn without building a
// string: the copy phase draws every line.
template <size_t Columns>
void DrawFitted(int row, int col, std::string_view text) {
  std::array<char, Columns> cells;
  cells.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), Columns), cells.begin());
  ShowProgress(row, col, std::string_view(cells.data(), Columns));
}

// A number right-aligned in its columns (its last digits when longer).
template <size_t Columns>
void DrawNumber(int row, int col, size_t number) {
  std::array<char, Columns> cells;
  cells.fill(' ');
  for (size_t i = Columns; i-- > 0;) {
    cells[i] = static_cast<char>('0' + number % 10);
    number /= 10;
    if (number == 0) break;
  }
  ShowProgress(row, col, std::string_view(cells.data(), Columns));
}

// The progress of a pass over many lines or paths: each one is drawn where
// a screen shows it, and brought to the terminal now and then; without a
// screen only the last one is drawn, which leaves the same screen at the
// end for much less work.
class Progress {
 public:
  Progress() : shown_(platform::ScreenMode() == "ansi") {}
  // Whether item n of a pass of `last` items is drawn.
  bool Draws(size_t n, size_t last) const { return shown_ || n == last; }
  void Drawn(size_t n) const {
    if (shown_ && n % kFlushEvery == 0) platform::Flush();
  }

 private:
  static constexpr size_t kFlushEvery = 4096;
  bool shown_;
};

// The copy phase shows every line that names a path: the path and the
// line's number.
void ShowCopyProgress(std::string_view path, size_t line) {
  DrawFitted<kPathColumns>(kPathRow, kProgressCol, path);
  DrawNumber<kLineColumns>(kLineRow, kProgressCol, line);
}

// The count pass shows each distinct path as it is counted: the number of
// the counted line where it first appeared and how many paths are counted so
// far, the end of the path, and its count.
void ShowCountPass(const PathCounter& counter, const Progress& progress) {
  const std::vector<FileCount>& entries = counter.InOrder();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!progress.Draws(i + 1, entries.size())) continue;
    const std::string& path = entries[i].path;
    std::string where = "#" + formats::NumText(static_cast<int64_t>(counter.FirstCounted(i))) +
                        "," + formats::NumText(static_cast<int64_t>(i + 1));
    DrawFitted<kCountLineColumns>(kPathRow, kProgressCol, where);
    std::string tail = "..." + path.substr(path.size() - std::min(path.size(), kPathTail));
    DrawFitted<kCountCol - kCountPathCol>(kPathRow, kCountPathCol, tail);
    ShowProgress(kPathRow, kCountCol,
                 formats::FitRight(formats::NumText(entries[i].count), kLineColumns));
    progress.Drawn(i + 1);
  }
}

// Reads zovix.rq block by block up to its end-of-file byte; every line that
// names a path is counted and archived.
void CountAndArchive(const RunTask& task, const RunPaths& paths, platform::File& served,
                     RunLog& log, ArchiveWriter& archived, PathCounter& counter,
                     const Progress& progress) {
  LineSplitter splitter;
  size_t lastShown = 0;
  auto onLine = [&](std::string_view line) {
    std::string_view path = counter.Add(line);
    if (path.empty()) return;
    lastShown = counter.Lines();
    if (progress.Draws(lastShown, 0)) {
      ShowCopyProgress(path, lastShown);
      progress.Drawn(lastShown);
    }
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
  if (lastShown != 0) ShowCopyProgress(counter.LastPath(), lastShown);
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

namespace {

// Where the batch's lines begin in zovixreq.all: its end, or the end-of-file
// byte that a DOS tool left there, which the first line takes the place of.
int64_t ArchiveEnd(platform::File& archive) {
  int64_t length = archive.Lof();
  if (length == 0) return 0;
  uint8_t last = 0;
  archive.ReadAt(length, {&last, 1});
  return last == static_cast<uint8_t>(kEndOfText) ? length - 1 : length;
}

}  // namespace

std::vector<FileCount> CollectRequestedFiles(const RunTask& task, const RunPaths& paths,
                                             RunLog& log, ServedBatch& batch) {
  ReleaseTimeSlice(task);
  ShowProgress(kTitleRow, kProgressCol, "moving & sorting yesterday's requested files");
  ShowProgress(kPathRow, kProgressCol, std::string(9, ' '));

  log.currentFile = paths.zovixRq;
  platform::File served = platform::File::Open(batch.Path(), shared::kReadLocked);
  // The batch's lines go to the archive once: a run that finds them begun
  // writes them again from the same place, and one that finds them all
  // there leaves the archive alone.
  platform::File archive;
  ArchiveWriter archived;
  if (!batch.Archived()) {
    log.currentFile = paths.zovixReqAll;
    archive = platform::File::Open(paths.zovixReqAll, shared::kReadWriteLocked);
    if (!batch.ArchiveStart()) batch.NoteArchiveStart(ArchiveEnd(archive));
    archived.archive = &archive;
    archived.next = *batch.ArchiveStart() + 1;
  }

  PathCounter counter;
  Progress progress;
  CountAndArchive(task, paths, served, log, archived, counter, progress);
  if (archived.archive != nullptr) {
    archived.Flush(paths, log);
    archive.Truncate(archived.next - 1);
    archive.Close();
    batch.NoteArchived();
  }
  served.Close();

  ShowProgress(kTitleRow, kProgressCol, "calculating yesterday's requested files         ");
  ShowCountPass(counter, progress);
  ShowProgress(kPathRow, kProgressCol, "please wait ...", kBlinking);
  std::vector<FileCount> sorted = counter.Sorted();
  WriteCountFile(paths, sorted, log);
  return sorted;
}

// ------------------------------------------------------------ served batch

namespace {

constexpr std::string_view kArchiveStartWord = "archive ";
constexpr std::string_view kArchivedWord = "archived";
constexpr std::string_view kRenamingWord = "renaming ";
constexpr std::string_view kSettledWord = "settled ";
constexpr std::string_view kOpenWord = "open ";

bool StartsWith(std::string_view text, std::string_view word) {
  return text.substr(0, word.size()) == word;
}

}  // namespace

bool ServedBatch::Waiting(const RunPaths& paths) {
  return platform::Exists(paths.servedBatch) || platform::Exists(paths.zovixRq);
}

ServedBatch ServedBatch::Take(const RunPaths& paths, RunLog& log) {
  ServedBatch batch(paths, log);
  if (platform::Exists(paths.servedBatch)) {
    batch.ReadJournal();
    return batch;
  }
  log.currentFile = paths.servedJournal;
  if (platform::Exists(paths.servedJournal)) platform::Kill(paths.servedJournal);
  log.currentFile = paths.zovixRq;
  std::vector<platform::FindEntry> found = platform::FindAll(paths.zovixRq);
  if (!found.empty() && (found.front().attr & platform::kAttrReadOnly) != 0)
    platform::ThrowDos(platform::kPathFileAccessError, paths.zovixRq);
  platform::NameAside(paths.zovixRq, paths.servedBatch);
  return batch;
}

void ServedBatch::Finish(const RunPaths& paths, RunLog& log) {
  log.currentFile = paths.zovixRq;
  if (platform::Exists(paths.servedBatch)) platform::Kill(paths.servedBatch);
  log.currentFile = paths.servedJournal;
  if (platform::Exists(paths.servedJournal)) platform::Kill(paths.servedJournal);
}

void ServedBatch::ReadJournal() {
  log_->currentFile = paths_->servedJournal;
  if (!platform::Exists(paths_->servedJournal)) return;
  platform::File file = platform::File::Open(paths_->servedJournal, shared::kTextReadLocked);
  file.ForEachTextLine([&](std::string_view line) {
    if (StartsWith(line, kArchivedWord)) {
      archived_ = true;
    } else if (StartsWith(line, kArchiveStartWord)) {
      std::string_view number = line.substr(kArchiveStartWord.size());
      if (!number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos)
        archiveStart_ = std::stoll(std::string(number));
    } else if (StartsWith(line, kRenamingWord)) {
      lists_[std::string(line.substr(kRenamingWord.size()))] = ListState::Renaming;
    } else if (StartsWith(line, kSettledWord)) {
      lists_[std::string(line.substr(kSettledWord.size()))] = ListState::Settled;
    } else if (StartsWith(line, kOpenWord)) {
      lists_[std::string(line.substr(kOpenWord.size()))] = ListState::Open;
    }
  });
  file.Close();
  // Lines whose start was never noted cannot have been written.
  if (!archiveStart_) archived_ = false;
}

void ServedBatch::Note(const std::string& line) {
  log_->currentFile = paths_->servedJournal;
  if (!journal_.IsOpen())
    journal_ = platform::File::Open(paths_->servedJournal, shared::kAppendLocked);
  journal_.Print(line + "\r\n");
}

void ServedBatch::NoteArchiveStart(int64_t start) {
  Note(std::string(kArchiveStartWord) + std::to_string(start));
  archiveStart_ = start;
}

void ServedBatch::NoteArchived() {
  Note(std::string(kArchivedWord));
  archived_ = true;
}

ServedBatch::ListState ServedBatch::StateOf(const std::string& dir) const {
  auto it = lists_.find(dir);
  return it == lists_.end() ? ListState::Open : it->second;
}

void ServedBatch::NoteList(const std::string& dir, ListState state) {
  std::string_view word = state == ListState::Renaming  ? kRenamingWord
                          : state == ListState::Settled ? kSettledWord
                                                        : kOpenWord;
  Note(std::string(word) + dir);
  lists_[dir] = state;
}

}  // namespace statistics
