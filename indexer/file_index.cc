#include "indexer/file_index.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "indexer/errors.h"
#include "indexer/file_routines.h"
#include "indexer/progress_box.h"
#include "indexer/run_log.h"
#include "indexer/time_slice.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/open_specs.h"
#include "shared/record_sort.h"
#include "shared/run_log.h"

namespace indexer {
namespace {

constexpr size_t kRec = formats::FileListRecord::kSize;
constexpr size_t kBlockRecords = 4096;  // records per read or write

// Reads the 16-byte records of a file in order, a block at a time.
class RecordReader {
 public:
  RecordReader() = default;
  explicit RecordReader(std::string_view path, size_t blockRecords = kBlockRecords)
      : blockRecords_(blockRecords) {
    file_ = platform::File::Open(path, shared::kReadShared);
    count_ = formats::RecordCount(file_.Lof(), static_cast<int32_t>(kRec));
  }
  int64_t Count() const { return count_; }
  // The next record, or nullptr at the end.
  const uint8_t* Next() {
    if (taken_ >= count_) return nullptr;
    if (offset_ >= filled_) {
      int64_t left = count_ - taken_;
      size_t records = static_cast<size_t>(std::min<int64_t>(left, int64_t(blockRecords_)));
      buffer_.assign(records * kRec, 0);
      file_.ReadAt(taken_ * static_cast<int64_t>(kRec) + 1, buffer_);
      filled_ = buffer_.size();
      offset_ = 0;
    }
    const uint8_t* record = buffer_.data() + offset_;
    offset_ += kRec;
    ++taken_;
    return record;
  }
  void Close() { file_.Close(); }

 private:
  platform::File file_;
  size_t blockRecords_ = kBlockRecords;
  int64_t count_ = 0;
  int64_t taken_ = 0;
  std::vector<uint8_t> buffer_;
  size_t offset_ = 0;
  size_t filled_ = 0;
};

// Writes 16-byte records at the end of a new file, a block at a time.
class RecordWriter {
 public:
  explicit RecordWriter(std::string_view path) {
    file_ = platform::File::Open(path, shared::kWriteLocked);
    file_.Truncate(0);
    buffer_.reserve(kBlockRecords * kRec);
  }
  void Add(const uint8_t* record) {
    buffer_.insert(buffer_.end(), record, record + kRec);
    ++count_;
    if (buffer_.size() >= kBlockRecords * kRec) Flush();
  }
  void Flush() {
    if (buffer_.empty()) return;
    file_.WriteAt(position_, buffer_);
    position_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
  }
  int64_t Count() const { return count_; }
  int64_t Length() {
    Flush();
    return file_.Lof();
  }
  void Close() {
    Flush();
    file_.Close();
  }

 private:
  platform::File file_;
  std::vector<uint8_t> buffer_;
  int64_t position_ = 1;
  int64_t count_ = 0;
};

void DeleteQuietly(RunLog& log, const std::string& name) { DeleteIfExists(name, log.currentFile); }

void ShowTotal(int row, int64_t total) {
  platform::PrintAt(row, 16, "#" + std::to_string(total) + "          ", 3);
}

}  // namespace

std::string RunFileName(std::string_view prefix, int32_t number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(number));
  return std::string(prefix) + digits;
}

void BeginRuns(FileRuns& runs, const WorkFiles& work, RunLog& log) {
  runs.file.Close();
  runs.buffer.clear();
  runs.number = 0;
  runs.records = 0;
  DeleteQuietly(log, work.runPrefix + "*");
  DeleteQuietly(log, work.mergePrefix + "*");
  DeleteQuietly(log, work.mergedName);
}

void CloseRun(FileRuns& runs) {
  if (!runs.file.IsOpen()) return;
  if (!runs.buffer.empty()) {
    runs.file.WriteAt(1, runs.buffer);
    runs.buffer.clear();
  }
  runs.file.Close();
}

std::optional<Refusal> OpenNextRun(FileRuns& runs, const WorkFiles& work, RunLog& log) {
  if (runs.number >= kMaxRuns)
    return Refusal{"  more than " + std::to_string(kMaxRuns * kRunRecords) + " files for " +
                   runs.targetShown + ", not rebuilt !"};
  CloseRun(runs);
  ++runs.number;
  runs.records = 0;
  log.currentFile = RunFileName(work.runPrefix, runs.number);
  runs.file = platform::File::Open(log.currentFile, shared::kReadWriteLocked);
  runs.file.Truncate(0);
  runs.buffer.reserve(kRunRecords * kRec);
  return std::nullopt;
}

std::optional<Refusal> AddToRuns(FileRuns& runs, const WorkFiles& work, RunTask& task, RunLog& log,
                                 const formats::FileListRecord& record) {
  if (runs.records % kRunRecords == 0)
    if (std::optional<Refusal> refusal = OpenNextRun(runs, work, log)) return refusal;
  ++runs.records;
  auto bytes = record.Bytes();
  runs.buffer.insert(runs.buffer.end(), bytes.begin(), bytes.end());
  CountRound(task, 100);
  int64_t total = static_cast<int64_t>(runs.number - 1) * kRunRecords + runs.records;
  if (total % 64 == 1) ShowTotal(14, total);
  return std::nullopt;
}

namespace {

// The 12 name bytes of a record as two numbers that order as the bytes do.
struct Key {
  uint64_t high = 0;
  uint32_t low = 0;
  Key() = default;
  explicit Key(const uint8_t* record) {
    for (int i = 0; i < 8; ++i) high = high << 8 | record[i];
    for (int i = 8; i < 12; ++i) low = low << 8 | record[i];
  }
  bool operator==(const Key&) const = default;
  bool operator<(const Key& o) const { return high != o.high ? high < o.high : low < o.low; }
};

// The merge of all runs in one pass.  The order is the one the pairwise
// passes give: across names, by name; among the records of one name, as the
// two-way merge takes them (alternately from its first and second input,
// the first input first, then the rest of the longer one), applied over the
// tree of the passes (runs 1+2, 3+4, ..., then those results pairwise, a
// last odd one carried on).  That tree is the binary tree over the run
// numbers: two runs meet at the pass of the highest bit in which their
// (zero-based) numbers differ.
class MultiwayMerge {
 public:
  explicit MultiwayMerge(std::vector<RecordReader>& inputs) : in_(inputs) {
    head_.resize(in_.size());
    for (size_t i = 0; i < in_.size(); ++i) {
      Advance(i);
      Push(i);
    }
  }

  // The next record, or nullptr at the end.
  const uint8_t* Next() {
    if (!tree_.empty() && tree_[0].alive) return FromGroup();
    if (heap_.empty()) return nullptr;
    // The runs whose next record has the smallest name.
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    Head first = heap_.back();
    heap_.pop_back();
    key_ = first.key;
    members_.assign(1, first.run);
    while (!heap_.empty() && heap_.front().key == key_) {
      std::pop_heap(heap_.begin(), heap_.end(), Later);
      members_.push_back(heap_.back().run);
      heap_.pop_back();
    }
    std::sort(members_.begin(), members_.end());
    tree_.clear();
    Build(0, members_.size() - 1, -1);
    return FromGroup();
  }

 private:
  struct Head {
    Key key;
    size_t run;
  };
  // Heap order: the smallest name first, of equal names the lowest run.
  static bool Later(const Head& a, const Head& b) {
    if (a.key == b.key) return a.run > b.run;
    return b.key < a.key;
  }
  struct Node {
    int parent = -1, first = -1, second = -1;
    size_t run = 0;     // leaves only
    bool alive = true;  // records of the name are still to come from below
    bool secondsTurn = false;
  };

  // Reads the next record of a run into its head; a run at its end has none.
  void Advance(size_t run) { head_[run] = in_[run].Next(); }
  void Push(size_t run) {
    if (head_[run] == nullptr) return;
    heap_.push_back({Key(head_[run]), run});
    std::push_heap(heap_.begin(), heap_.end(), Later);
  }

  int Build(size_t from, size_t to, int parent) {
    int at = static_cast<int>(tree_.size());
    tree_.push_back(Node{});
    tree_[at].parent = parent;
    if (from == to) {
      tree_[at].run = members_[from];
      return at;
    }
    size_t differ = members_[from] ^ members_[to];
    size_t bit = size_t{1} << (63 - __builtin_clzll(differ));
    size_t split = from + 1;
    while (!(members_[split] & bit)) ++split;
    int a = Build(from, split - 1, at);
    int b = Build(split, to, at);
    tree_[at].first = a;
    tree_[at].second = b;
    return at;
  }

  const uint8_t* FromGroup() {
    int at = 0;
    while (tree_[at].first >= 0) {
      Node& n = tree_[at];
      bool a = tree_[n.first].alive, b = tree_[n.second].alive;
      bool takeSecond = a && b ? n.secondsTurn : b;
      if (a && b) n.secondsTurn = !n.secondsTurn;
      at = takeSecond ? n.second : n.first;
    }
    size_t run = tree_[at].run;
    // The run moves on before the record is handed out, so it is kept here.
    std::memcpy(record_, head_[run], kRec);
    Advance(run);
    if (head_[run] == nullptr || !(Key(head_[run]) == key_)) {
      // The run has no more of this name: it goes back among the others,
      // and the nodes above learn it.
      Push(run);
      for (int up = at; up >= 0; up = tree_[up].parent) {
        Node& n = tree_[up];
        bool alive = n.first >= 0 && (tree_[n.first].alive || tree_[n.second].alive);
        if (alive == n.alive) break;
        n.alive = alive;
      }
    }
    return record_;
  }

  std::vector<RecordReader>& in_;
  std::vector<const uint8_t*> head_;
  std::vector<Head> heap_;
  std::vector<size_t> members_;
  std::vector<Node> tree_;
  Key key_;
  uint8_t record_[kRec] = {};
};

}  // namespace

int64_t MergeAllRunFiles(RunTask& task, RunLog& log, const std::vector<std::string>& inputs,
                         std::string_view out) {
  log.currentFile = std::string(out);
  RecordWriter o(out);
  ShowAt(12, "Sorting " + std::string(out) + " ...");
  // Small blocks per run: what the merge holds grows with the runs, not the files.
  constexpr size_t kMergeBlockRecords = 512;
  std::vector<RecordReader> readers;
  readers.reserve(inputs.size());
  for (const std::string& name : inputs) {
    log.currentFile = name;
    readers.emplace_back(name, kMergeBlockRecords);
  }
  MultiwayMerge merge(readers);
  while (const uint8_t* record = merge.Next()) {
    if ((o.Count() & 1023) == 0) ShowTotal(14, o.Count() + 1);
    o.Add(record);
    CountRound(task, 100);
  }
  int64_t written = o.Count();
  o.Close();
  for (RecordReader& r : readers) r.Close();
  return written;
}

namespace {

// Sorts every run file on its own.  An unsorted run would be merged into a
// list that the bisection of the request processor cannot search: such a
// build is refused and the index in force stays.
std::optional<Refusal> SortEveryRun(const FileRuns& runs, const WorkFiles& work, RunTask& task,
                                    RunLog& log) {
  for (int32_t r = 1; r <= runs.number; ++r) {
    std::string name = RunFileName(work.runPrefix, r);
    ShowAt(12, "Sorting " + name + " ...");
    if (task.timeSliceFlag == -1) ReleaseTimeSlice(task);
    log.currentFile = name;
    int16_t done = 0;
    shared::SortRecordFile(name, 1, 12, 16, done);
    if (done != -1)
      return Refusal{"  " + name + " could not be sorted, " + runs.targetShown + " not rebuilt !"};
  }
  return std::nullopt;
}

// Merges the sorted runs into the merged list, all in one pass; a single run
// becomes the merged list as it is.  False when there was no run.
bool MergeRuns(const FileRuns& runs, const WorkFiles& work, RunTask& task, RunLog& log) {
  DeleteQuietly(log, work.mergedName);
  if (runs.number == 1) {
    log.currentFile = RunFileName(work.runPrefix, 1);
    platform::Name(log.currentFile, work.mergedName);
  } else if (runs.number > 1) {
    std::vector<std::string> inputs;
    for (int32_t r = 1; r <= runs.number; ++r) inputs.push_back(RunFileName(work.runPrefix, r));
    MergeAllRunFiles(task, log, inputs, work.mergedName);
    for (const std::string& name : inputs) DeleteQuietly(log, name);
  }
  return runs.number > 0;
}

struct TargetWritten {
  int64_t files = 0;   // records copied, the terminator not counted
  int64_t length = 0;  // bytes of the target
};

// Copies the merged list into the target and ends it with the terminator;
// the merged list is deleted afterwards.
TargetWritten CopyIntoTarget(FileRuns& runs, const WorkFiles& work, RunTask& task, RunLog& log,
                             bool haveMerged) {
  TargetWritten written;
  RecordReader merged;
  if (haveMerged) {
    log.currentFile = work.mergedName;
    merged = RecordReader(work.mergedName);
  }
  written.files = merged.Count();
  log.currentFile = runs.targetShown;
  if (platform::Exists(runs.target)) platform::Kill(runs.target);
  RecordWriter target(runs.target);
  ShowAt(13, "Flushing to disk ..., please wait");
  while (const uint8_t* record = merged.Next()) {
    target.Add(record);
    CountRound(task, 200);
  }
  const auto terminator = formats::FileListRecord::Terminator().Bytes();
  target.Add(terminator.data());
  written.length = target.Length();
  runs.number = 0;
  target.Close();
  merged.Close();
  if (haveMerged) DeleteQuietly(log, work.mergedName);
  return written;
}

// The target must exist now (else error 99 ends the run); the count and the
// size go to the log.
void CheckTarget(const FileRuns& runs, RunLog& log, const TargetWritten& written) {
  Log(log, shared::LogText("+ ", "  checking existance of " + runs.targetShown));
  bool exists = false;
  try {
    exists = platform::Exists(runs.target);
  } catch (const platform::DosError&) {
  }
  if (!exists) {
    Log(log, shared::LogText("? ", "  " + runs.targetShown + " does not exist !"));
    Raise(log, kErrIndexMissing);
  }
  std::string lines =
      shared::LogText("- ", "  " + std::to_string(written.files) + " files sorted") + "\r\n" +
      shared::LogText("- ", "  " + runs.targetShown + " does exist ! (" +
                                std::to_string(written.length) + "bytes)");
  LogLine(log, lines);
}

}  // namespace

std::optional<Refusal> SortAndMergeIndex(const RunPaths& paths, const WorkFiles& work,
                                         FileRuns& runs, RunTask& task, RunLog& log) {
  ReturnToStartDirectory(paths);

  Log(log, shared::LogText("+ ", "  Sorting all"));
  ClearProgressRows();
  CloseRun(runs);
  if (std::optional<Refusal> refusal = SortEveryRun(runs, work, task, log)) return refusal;
  bool haveMerged = MergeRuns(runs, work, task, log);
  TargetWritten written = CopyIntoTarget(runs, work, task, log, haveMerged);
  CheckTarget(runs, log, written);
  return std::nullopt;
}

std::optional<Refusal> ListFilesIntoRuns(FileRuns& runs, const WorkFiles& work, RunTask& task,
                                         RunLog& log, const std::string& directory,
                                         int16_t directoryNumber) {
  std::string spec = directory;
  if (spec.empty() || spec.back() != '\\') spec += '\\';
  spec += "*.*";
  // Only the names are needed: the walk reads no sizes or dates.  One
  // listing gives them and the files the DOS search cannot show.
  platform::DirectoryFiles files = platform::FindDirectoryFiles(directory);
  for (const std::string& name : files.names) {
    if (name.compare(0, 6, "FILES.") == 0) continue;
    if (std::optional<Refusal> refusal =
            AddToRuns(runs, work, task, log, formats::FileListRecord::Make(name, directoryNumber)))
      return refusal;
  }
  // Files the DOS search cannot show are not served; the sysop learns how many.
  if (int32_t hidden = files.hostOnlyNames)
    Log(log, shared::LogText("? ", "  " + spec.substr(0, spec.size() - 3) + ":" +
                                       formats::NumText(hidden) +
                                       " files left out for their names (not DOS 8.3 names)"));
  return std::nullopt;
}

bool PlausibleFileRecord(const formats::FileListRecord& record) {
  if (record.lineEnd[0] != 0x0D || record.lineEnd[1] != 0x0A) return false;
  std::string name = record.Name();
  if (name.empty() || formats::FileListKey(name) != record.name) return false;
  std::optional<std::string> dos = platform::DosNameOf(name);
  return dos && *dos == name;
}

namespace {

// Puts the files of every hard-disk directory of the new DIRS.ZOV into runs.
// The hard-disk directories are the first records of the list, before the
// volumes' blocks.
std::optional<Refusal> ListHardDiskFiles(DirectoryOutput& dirs, int32_t hardDiskDirs,
                                         FileRuns& runs, const WorkFiles& work, RunTask& task,
                                         RunLog& log) {
  platform::RecordBlocks dirRecords(dirs.file, formats::DirectoryRecord::kSize, hardDiskDirs);
  for (auto bytes = dirRecords.Next(); !bytes.empty(); bytes = dirRecords.Next()) {
    const int32_t d = dirRecords.Number();
    std::string path = formats::DirectoryRecord::Parse(bytes).Path();
    ShowAt(12, "searching files in : " + path);
    if (path.empty() || path.back() != '\\') path += '\\';
    if (std::optional<Refusal> refusal =
            ListFilesIntoRuns(runs, work, task, log, path, static_cast<int16_t>(d)))
      return refusal;
  }
  return std::nullopt;
}

// Puts the files of a mounted registered volume, read from its CD_VOL list,
// into runs with their directory numbers moved to the volume's block.
// Damaged records are left out and counted.
std::optional<Refusal> ListVolumeFiles(const RunPaths& paths, const CdDriveSlot& slot,
                                       FileRuns& runs, const WorkFiles& work, RunTask& task,
                                       RunLog& log) {
  std::string list = paths.homeDir + formats::CdVolFileName(slot.volumeNumber);
  Log(log, shared::LogText("- ", "  reading " + list));
  ShowAt(12, " reading " + list);
  log.currentFile = list;
  if (!platform::Exists(list)) return std::nullopt;
  RecordReader reader(list);
  int64_t rejected = 0;
  while (const uint8_t* raw = reader.Next()) {
    formats::FileListRecord record = formats::FileListRecord::Parse(formats::ByteSpan(raw, kRec));
    if (record.IsTerminator()) continue;
    if (!PlausibleFileRecord(record) || record.directoryNumber < 1 ||
        record.directoryNumber > slot.dirCount) {
      ++rejected;
      continue;
    }
    record.directoryNumber = static_cast<int16_t>(record.directoryNumber + slot.dirBase);
    if (std::optional<Refusal> refusal = AddToRuns(runs, work, task, log, record)) return refusal;
  }
  reader.Close();
  if (rejected > 0)
    Log(log, shared::LogText("? ", "  " + list + ": " + std::to_string(rejected) +
                                       " damaged records left out"));
  return std::nullopt;
}

// The collected directory list becomes the one the walk reads, and the runs
// begin for FILES.ZOV.
void BeginFileIndex(const RunPaths& paths, const WorkFiles& work, DirectoryOutput& dirs,
                    FileRuns& runs, RunLog& log) {
  int32_t directories = dirs.file.RecordCount();
  Log(log, shared::LogText("+ ", " " + formats::NumText(directories) + " directories overall"));
  dirs.file.Close();
  DeleteIfExists(work.tempDirsName, log.currentFile);
  Log(log, shared::LogText("- ", "  writing allfiles-list"));
  log.currentFile = paths.dirsZov;
  dirs.file = platform::File::Open(paths.newDirsName,
                                   shared::RecordsReadShared(formats::DirectoryRecord::kSize));
  runs.target = paths.newFilesName;
  runs.targetShown = paths.filesZov;
  BeginRuns(runs, work, log);
}

// Puts the files of every mounted registered volume whose block DIRS.ZOV
// holds into runs.
std::optional<Refusal> ListVolumesFiles(const RunPaths& paths, const CdDriveSlots& slots,
                                        FileRuns& runs, const WorkFiles& work, RunTask& task,
                                        RunLog& log) {
  for (const CdDriveSlot& slot : slots) {
    if (slot.drive.empty() || slot.volumeNumber <= 0 || !slot.listed) continue;
    if (std::optional<Refusal> refusal = ListVolumeFiles(paths, slot, runs, work, task, log))
      return refusal;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> BuildFileRuns(IndexRun& run) {
  RunLog& log = run.step.log;
  BeginFileIndex(run.paths, run.work, run.dirs, run.runs, log);
  // The files of the hard-disk directories, then those of the mounted
  // registered volumes.
  std::optional<Refusal> refusal =
      ListHardDiskFiles(run.dirs, run.slots[0].dirBase, run.runs, run.work, run.task, log);
  if (!refusal) refusal = ListVolumesFiles(run.paths, run.slots, run.runs, run.work, run.task, log);
  if (refusal) return refusal;
  // The last run closed, then everything sorted and put in place.
  ClearProgressRows();
  CloseRun(run.runs);
  run.dirs.file.Close();
  refusal = SortAndMergeIndex(run.paths, run.work, run.runs, run.task, log);
  if (refusal) return refusal;
  CommitIndex(run.paths, log);
  return std::nullopt;
}

void CommitIndex(const RunPaths& paths, RunLog& log) {
  // The new FILES.ZOV is on the disk before its DIRS.ZOV is put in place, so
  // the half left after a power loss between the renames can be completed.
  log.currentFile = paths.filesZov;
  platform::SyncFile(paths.newFilesName);
  log.currentFile = paths.dirsZov;
  platform::ReplaceFile(paths.newDirsName, paths.dirsZov);
  log.currentFile = paths.filesZov;
  platform::ReplaceFile(paths.newFilesName, paths.filesZov);
}

void RemoveWorkLeftovers(FileRuns& runs, const WorkFiles& work, RunLog& log) {
  BeginRuns(runs, work, log);
  DeleteQuietly(log, work.tempDirsName);
  DeleteQuietly(log, work.tempWorkName);
}

void RecoverInterruptedIndex(const RunPaths& paths, RunLog& log) {
  log.currentFile = paths.filesZov;
  bool newFiles = platform::Exists(paths.newFilesName);
  bool newDirs = platform::Exists(paths.newDirsName);
  if (newFiles && !newDirs) {
    // Stopped between the two renames: the new DIRS.ZOV is in place, its
    // FILES.ZOV is complete beside it.
    platform::ReplaceFile(paths.newFilesName, paths.filesZov);
    Log(log, shared::LogText("- ", "  " + paths.filesZov + " of an interrupted run put in place"));
    return;
  }
  DeleteIfExists(paths.newDirsName, log.currentFile);
  DeleteIfExists(paths.newFilesName, log.currentFile);
}

}  // namespace indexer
