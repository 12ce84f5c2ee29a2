/*
 * Builds the sorted file list by an external sort. Records from directory searches and volume
 * lists go into runs of 1500, each run is sorted on disk, and the runs are merged pairwise until
 * one list is left, which is copied with a terminator into the target. BuildFileRuns drives this:
 * BeginRuns first, then AddToRuns for the records, then SortAndMergeIndex and CommitIndex. The
 * steps share the run number, record count and buffer in IndexRun, so one set of runs must be
 * finished or restarted before the next begins. RecoverInterruptedIndex and RemoveWorkLeftovers
 * deal with what a stopped build left behind.
 */
#include "indexer/fileindex.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/field.h"
#include "indexer/errors.h"
#include "indexer/helpers.h"
#include "platform/dir.h"
#include "platform/hidden_names.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/screen.h"
#include "shared/sortfile.h"

namespace indexer {
namespace {

constexpr size_t kRec = formats::FileListRecord::kSize;
// With 16-byte records a block is 65536 bytes, which bounds the memory a merge needs for each of
// its files however long the lists are.
constexpr size_t kBlockRecords = 4096;  // records per read or write

const platform::OpenSpec kReadShared{platform::Mode::Binary, platform::Access::Read,
                                     platform::Share::DenyNone};
const platform::OpenSpec kWriteLocked{platform::Mode::Binary, platform::Access::Write,
                                      platform::Share::DenyWrite};

// Reads the 16-byte records of a file in order, a block at a time.
class RecordReader {
 public:
  // A reader without a file has a count of 0, so Next gives nullptr at once. A missing second
  // input or an index without runs is handled as an empty list this way.
  RecordReader() = default;
  explicit RecordReader(std::string_view path) {
    file_ = platform::File::Open(path, kReadShared);
    count_ = formats::RecordCount(file_.Lof(), static_cast<int32_t>(kRec));
  }
  int64_t Count() const { return count_; }
  // The next record, or nullptr at the end.
  const uint8_t* Next() {
    // The returned pointer leads into buffer_ and holds until a later call loads the next block,
    // so a record must be used or copied before the reader moves on.
    if (taken_ >= count_) return nullptr;
    if (offset_ >= filled_) {
      int64_t left = count_ - taken_;
      size_t records = static_cast<size_t>(std::min<int64_t>(left, kBlockRecords));
      buffer_.assign(records * kRec, 0);
      // File positions count from 1: after 4096 records the next block is read at 4096 * 16 + 1 =
      // 65537.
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
  int64_t count_ = 0;
  int64_t taken_ = 0;
  std::vector<uint8_t> buffer_;
  size_t offset_ = 0;
  size_t filled_ = 0;
};

// Writes 16-byte records at the end of a new file, a block at a time.
class RecordWriter {
 public:
  // An existing file is emptied on opening, so a shorter list leaves no records of an older one
  // behind its end.
  explicit RecordWriter(std::string_view path) {
    file_ = platform::File::Open(path, kWriteLocked);
    file_.Truncate(0);
    buffer_.reserve(kBlockRecords * kRec);
  }
  void Add(const uint8_t* record) {
    buffer_.insert(buffer_.end(), record, record + kRec);
    ++count_;
    if (buffer_.size() >= kBlockRecords * kRec) Flush();
  }
  // position_ is the 1-based place of the next block and moves on by the bytes written; an empty
  // buffer writes nothing, so repeated calls do no harm.
  void Flush() {
    if (buffer_.empty()) return;
    file_.WriteAt(position_, buffer_);
    position_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
  }
  int64_t Count() const { return count_; }
  // Flushes first, as the records still in the buffer would be missing from the length of the
  // file.
  int64_t Length() {
    Flush();
    return file_.Lof();
  }
  // Has to be called when the list is complete: there is no destructor that flushes, so the last
  // partial block would be lost without it.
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

void DeleteQuietly(IndexRun& run, const std::string& name) {
  DeleteIfExists(name, run.currentFile);
}

// The blanks after the number wipe out the digits of a longer number shown there before.
void ShowTotal(int row, int64_t total) {
  platform::PrintAt(row, 16, "#" + std::to_string(total) + "          ", 3);
}

}  // namespace

std::string RunFileName(std::string_view prefix, int32_t number) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(number));
  return std::string(prefix) + digits;
}

// Closes the run file before the wildcard deletions reach it, and drops records still in the
// buffer. With the record count at 0 the next AddToRuns opens run 1.
void BeginRuns(IndexRun& run) {
  run.runFile.Close();
  run.runBuffer.clear();
  run.runNumber = 0;
  run.runRecords = 0;
  DeleteQuietly(run, run.runPrefix + "*");
  DeleteQuietly(run, run.mergePrefix + "*");
  DeleteQuietly(run, run.mergedName);
}

// A run stays in memory until this point and is written in one piece from position 1. Without an
// open run file it does nothing, so it may be called again after the run was closed.
void CloseRun(IndexRun& run) {
  if (!run.runFile.IsOpen()) return;
  if (!run.runBuffer.empty()) {
    run.runFile.WriteAt(1, run.runBuffer);
    run.runBuffer.clear();
  }
  run.runFile.Close();
}

void OpenNextRun(IndexRun& run) {
  // Run names have three digits, so 999 runs of 1500, or 1498500 records, are the limit. The test
  // comes before any change to the current run.
  if (run.runNumber >= kMaxRuns) {
    throw IndexRefused{"  more than " + std::to_string(kMaxRuns * kRunRecords) +
                       " files for " + run.runTargetShown + ", not rebuilt !"};
  }
  // The previous run must be written before the number and the count change, since the new run
  // uses the same file object and buffer.
  CloseRun(run);
  ++run.runNumber;
  run.runRecords = 0;
  run.currentFile = RunFileName(run.runPrefix, run.runNumber);
  run.runFile = platform::File::Open(run.currentFile, {platform::Mode::Binary,
                                                       platform::Access::ReadWrite,
                                                       platform::Share::DenyWrite});
  run.runFile.Truncate(0);
  run.runBuffer.reserve(kRunRecords * kRec);
}

void AddToRuns(IndexRun& run, const formats::FileListRecord& record) {
  // The count restarts in each run, so this holds at 0 (no run yet) and at 1500 (run full). Record
  // 1501 opens run 2 and becomes its record 1; the total below is then 1 * 1500 + 1 = 1501.
  if (run.runRecords % kRunRecords == 0) OpenNextRun(run);
  ++run.runRecords;
  auto bytes = record.Bytes();
  run.runBuffer.insert(run.runBuffer.end(), bytes.begin(), bytes.end());
  CountRound(run, 100);
  int64_t total = static_cast<int64_t>(run.runNumber - 1) * kRunRecords + run.runRecords;
  if (total % 64 == 1) ShowTotal(14, total);
}

// Walks both sorted inputs side by side, writes the lower record and advances that input; once one
// input ends, the rest of the other is copied. Both inputs must already be in name order, and a
// missing b counts as empty.
int64_t MergeRunFiles(IndexRun& run, std::string_view a, std::string_view b,
                      std::string_view out) {
  run.currentFile = std::string(out);
  RecordWriter o(out);
  ShowAt(12, "Sorting " + std::string(out) + " ...");
  run.currentFile = std::string(a);
  RecordReader inA(a);
  run.currentFile = std::string(b);
  RecordReader inB;
  if (platform::Exists(b)) inB = RecordReader(b);
  auto readA = [&] {
    CountRound(run, 100);
    return inA.Next();
  };
  const uint8_t* ra = readA();
  const uint8_t* rb = inB.Next();
  for (;;) {
    if ((o.Count() & 1023) == 0) ShowTotal(14, o.Count() + 1);
    if (ra == nullptr) {
      for (; rb != nullptr; rb = inB.Next()) o.Add(rb);
      break;
    }
    if (rb == nullptr) {
      for (; ra != nullptr; ra = readA()) o.Add(ra);
      break;
    }
    // Compares the name bytes alone, so files of the same name in different directories are equal
    // here and all of them are kept.
    int order = std::memcmp(ra, rb, formats::FileListRecord::kNameWidth);
    // On a tie one record of each input is written, a's first, and both inputs advance. If a holds
    // X1 X2 and b holds Y1, all of one name, the output is X1 Y1 X2.
    if (order == 0) {
      o.Add(ra);
      o.Add(rb);
      ra = readA();
      rb = inB.Next();
    } else if (order > 0) {
      o.Add(rb);
      rb = inB.Next();
    } else {
      o.Add(ra);
      ra = readA();
    }
  }
  int64_t written = o.Count();
  o.Close();
  inA.Close();
  inB.Close();
  return written;
}

void SortAndMergeIndex(IndexRun& run) {
  // 1. Back to the start drive and directory.
  if (!run.startDrive.empty()) platform::ChDrive(run.startDrive[0]);
  std::string start = run.startDir;
  if (!start.empty() && shared::DirExists(start) == -1) platform::ChDir(run.startDir);

  // 2.
  Log(run, LogText("+ ", "  Sorting all"));
  ClearProgressRows();
  // The last run is still in the buffer; it has to be on disk before the sort opens it by name.
  CloseRun(run);

  // 3. Sort every run.
  for (int32_t r = 1; r <= run.runNumber; ++r) {
    std::string name = RunFileName(run.runPrefix, r);
    ShowAt(12, "Sorting " + name + " ...");
    if (run.timeSliceFlag == -1) ReleaseTimeSlice(run);
    run.currentFile = name;
    // Cleared for each run, so a result left from the run before cannot pass for success; -1 is
    // the one value that counts as sorted.
    int16_t done = 0;
    shared::SortRecordFile(name, 1, 12, 16, done);
    // An unsorted run would be merged into a list that the bisection of the
    // request processor cannot search: such a build is refused and the index
    // in force stays.
    if (done != -1)
      throw IndexRefused{"  " + name + " could not be sorted, " + run.runTargetShown +
                         " not rebuilt !"};
  }

  // 4. Merge passes: the runs (prefix 1) into prefix 0, that into prefix 1,
  // ... until one list is left, which takes the name of the merged list.
  bool haveMerged = false;
  // With 5 runs the passes leave 3, 2 and 1 lists, and a fourth pass renames the single list. With
  // no runs the loop is skipped and haveMerged stays false.
  int32_t inputs = run.runNumber;
  std::string inPrefix = run.runPrefix;
  std::string outPrefix = run.mergePrefix;
  while (inputs > 0) {
    int32_t outputs = 0;
    for (int32_t pair = 1; 2 * pair - 1 <= inputs; ++pair) {
      std::string a = RunFileName(inPrefix, 2 * pair - 1);
      std::string b = RunFileName(inPrefix, 2 * pair);
      std::string o = RunFileName(outPrefix, ++outputs);
      DeleteQuietly(run, o);
      if (2 * pair > inputs) {
        // A is the last input of the pass and is carried over; when it is
        // the only one, it is the merged list.
        if (inputs == 1) o = run.mergedName;
        // Runs again because o may have become the merged list's name just above; the rename needs
        // that name to be free.
        DeleteQuietly(run, o);
        DeleteQuietly(run, b);
        run.currentFile = a;
        platform::Name(a, o);
      } else {
        MergeRunFiles(run, a, b, o);
        // Deleting the inputs at once frees disk space and also the names, which the outputs of
        // the next pass take over.
        DeleteQuietly(run, a);
        DeleteQuietly(run, b);
      }
      CountRound(run, 10);
    }
    if (inputs == 1) {
      haveMerged = true;
      break;
    }
    inputs = outputs;
    // The lists just written become the inputs, and the prefix emptied by this pass takes the next
    // outputs.
    std::swap(inPrefix, outPrefix);
  }

  // 6. Final copy into the target, with the terminator.
  int64_t files = 0;
  int64_t targetLength = 0;
  {
    RecordReader merged;
    if (haveMerged) {
      run.currentFile = run.mergedName;
      merged = RecordReader(run.mergedName);
    }
    // Taken before the terminator is added, so the log gives the number of files without it. The
    // length does include it: 3 files make 4 records, 64 bytes.
    files = merged.Count();
    run.currentFile = run.runTargetShown;
    if (platform::Exists(run.runTarget)) platform::Kill(run.runTarget);
    RecordWriter target(run.runTarget);
    ShowAt(13, "Flushing to disk ..., please wait");
    while (const uint8_t* record = merged.Next()) {
      target.Add(record);
      CountRound(run, 200);
    }
    const auto terminator = formats::FileListRecord::Terminator().Bytes();
    target.Add(terminator.data());
    targetLength = target.Length();
    run.runNumber = 0;
    target.Close();
    // The merged list must be closed before it is deleted below.
    merged.Close();
    if (haveMerged) DeleteQuietly(run, run.mergedName);
  }

  // 7. Check the target.
  Log(run, LogText("+ ", "  checking existance of " + run.runTargetShown));
  // A DOS error during the check leaves this false, so a target that cannot be looked up is
  // reported like a missing one.
  bool exists = false;
  try {
    exists = platform::Exists(run.runTarget);
  } catch (const platform::DosError&) {
  }
  if (!exists) {
    Log(run, LogText("? ", "  " + run.runTargetShown + " does not exist !"));
    Raise(run, 99);
  }
  std::string lines = LogText("- ", "  " + std::to_string(files) + " files sorted") + "\r\n" +
                      LogText("- ", "  " + run.runTargetShown + " does exist ! (" +
                                        std::to_string(targetLength) + "bytes)");
  LogLine(run, lines);
}

void ListFilesIntoRuns(IndexRun& run, const std::string& directory, int16_t directoryNumber) {
  std::string spec = directory;
  if (spec.empty() || spec.back() != '\\') spec += '\\';
  spec += "*.*";
  // Only the names are needed: the walk reads no sizes or dates.
  for (const std::string& name : platform::FindNames(spec, 0)) {
    // The full stop belongs to the test: FILES.BBS is left out, FILES2.ZIP is kept.
    if (name.compare(0, 6, "FILES.") == 0) continue;
    AddToRuns(run, formats::FileListRecord::Make(name, directoryNumber));
  }
  // Files the DOS search cannot show are not served; the sysop learns how many.
  if (int32_t hidden = platform::FilesWithHostOnlyNames(directory))
    Log(run, LogText("? ", "  " + spec.substr(0, spec.size() - 3) + ":" + NumText(hidden) +
                               " files left out for their names (not DOS 8.3 names)"));
}

// Besides the CR LF, the stored name must equal the key built again from it, which catches wrong
// padding, and the DOS form of the name must be the name itself.
bool PlausibleFileRecord(const formats::FileListRecord& record) {
  if (record.lineEnd[0] != 0x0D || record.lineEnd[1] != 0x0A) return false;
  std::string name = record.Name();
  if (name.empty() || formats::FileListKey(name) != record.name) return false;
  std::optional<std::string> dos = platform::DosNameOf(name);
  return dos && *dos == name;
}

void BuildFileRuns(IndexRun& run) {
  // 1.
  int32_t directories = run.dirsFile.RecordCount();
  Log(run, LogText("+ ", " " + NumText(directories) + " directories overall"));
  run.dirsFile.Close();
  DeleteIfExists(run.tempDirsName, run.currentFile);
  Log(run, LogText("- ", "  writing allfiles-list"));
  run.currentFile = run.dirsZov;
  run.dirsFile = platform::File::Open(run.newDirsName,
                                      {platform::Mode::Random, platform::Access::Read,
                                       platform::Share::DenyNone, formats::DirectoryRecord::kSize});
  // The list is built under the new name while messages show the final one; the index in force
  // stays untouched until CommitIndex.
  run.runTarget = run.newFilesName;
  run.runTargetShown = run.filesZov;
  BeginRuns(run);

  // 2. The files of the hard-disk directories.
  std::array<uint8_t, formats::DirectoryRecord::kSize> bytes{};
  // The record number in the new DIRS.ZOV is the directory number stored with each file, so the
  // two lists belong together.
  for (int32_t d = 1; d <= run.slots[0].dirBase; ++d) {
    run.dirsFile.Get(d, bytes);
    std::string path = formats::DirectoryRecord::Parse(bytes).Path();
    ShowAt(12, "searching files in : " + path);
    if (path.empty() || path.back() != '\\') path += '\\';
    ListFilesIntoRuns(run, path, static_cast<int16_t>(d));
  }

  // 3. The files of the mounted registered volumes.
  for (CdDriveSlot& slot : run.slots) {
    if (slot.drive.empty() || slot.volumeNumber <= 0 || !slot.listed) continue;
    std::string list = run.homeDir + formats::CdVolFileName(slot.volumeNumber);
    Log(run, LogText("- ", "  reading " + list));
    ShowAt(12, " reading " + list);
    run.currentFile = list;
    if (!platform::Exists(list)) continue;
    RecordReader reader(list);
    int64_t rejected = 0;
    while (const uint8_t* raw = reader.Next()) {
      formats::FileListRecord record =
          formats::FileListRecord::Parse(formats::ByteSpan(raw, kRec));
      // The volume list's own terminator is dropped; the finished index gets a single one after
      // the merge.
      if (record.IsTerminator()) continue;
      if (!PlausibleFileRecord(record) || record.directoryNumber < 1 ||
          record.directoryNumber > slot.dirCount) {
        ++rejected;
        continue;
      }
      // Numbers in a volume list count from 1 within that volume. With a dirBase of 120, directory
      // 5 of the volume becomes 125 in the common list.
      record.directoryNumber = static_cast<int16_t>(record.directoryNumber + slot.dirBase);
      AddToRuns(run, record);
    }
    reader.Close();
    if (rejected > 0)
      Log(run, LogText("? ", "  " + list + ": " + std::to_string(rejected) +
                                 " damaged records left out"));
  }

  // 4.
  ClearProgressRows();
  CloseRun(run);
  // Has to be closed by now, because CommitIndex moves this file to its final name.
  run.dirsFile.Close();
  SortAndMergeIndex(run);
  CommitIndex(run);
}

void CommitIndex(IndexRun& run) {
  // The new FILES.ZOV is on the disk before its DIRS.ZOV is put in place, so
  // the half left after a power loss between the renames can be completed.
  run.currentFile = run.filesZov;
  platform::SyncFile(run.newFilesName);
  run.currentFile = run.dirsZov;
  // DIRS.ZOV goes first because recovery relies on it: a new FILES.ZOV without a new DIRS.ZOV
  // beside it is taken as a half-done commit and completed.
  platform::ReplaceFile(run.newDirsName, run.dirsZov);
  run.currentFile = run.filesZov;
  platform::ReplaceFile(run.newFilesName, run.filesZov);
}

void RemoveWorkLeftovers(IndexRun& run) {
  BeginRuns(run);
  DeleteQuietly(run, run.tempDirsName);
  DeleteQuietly(run, run.tempWorkName);
}

// Judges by which new files exist. If the new DIRS.ZOV is still there, its rename did not take
// place, so the old index is still a matching pair and the new files are removed.
void RecoverInterruptedIndex(IndexRun& run) {
  run.currentFile = run.filesZov;
  bool newFiles = platform::Exists(run.newFilesName);
  bool newDirs = platform::Exists(run.newDirsName);
  if (newFiles && !newDirs) {
    // Stopped between the two renames: the new DIRS.ZOV is in place, its
    // FILES.ZOV is complete beside it.
    platform::ReplaceFile(run.newFilesName, run.filesZov);
    Log(run, LogText("- ", "  " + run.filesZov + " of an interrupted run put in place"));
    return;
  }
  DeleteIfExists(run.newDirsName, run.currentFile);
  DeleteIfExists(run.newFilesName, run.currentFile);
}

}  // namespace indexer
