// Requested-file statistics: the paths of zovix.rq archived in zovixreq.all,
// counted, and sorted by how often each was served.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file.h"
#include "statistics/bulletins.h"
#include "statistics/run.h"

namespace statistics {

inline constexpr int32_t kCountRecordSize = 66;
inline constexpr size_t kCountPathWidth = 64;

// Counts paths in memory: each distinct path once, in the order of its first
// appearance.
class PathCounter {
 public:
  // Takes one line of zovix.rq: the text after its first blank (the whole
  // line without one), cleaned, upper-cased.  Returns that path, or an empty
  // text when the line names none (and is not counted).
  std::string_view Add(std::string_view line);
  // The distinct paths by descending count; equal counts keep the order of
  // first appearance.
  std::vector<FileCount> Sorted() const;
  // The distinct paths in the order of their first appearance.
  const std::vector<FileCount>& InOrder() const { return entries_; }
  // The number of the counted line (1 for the first line that named a path)
  // on which the entry i appeared first.
  size_t FirstCounted(size_t i) const { return firstCounted_[i]; }
  size_t Lines() const { return lines_; }
  // The path of the last line that named one.
  std::string_view LastPath() const { return path_; }

 private:
  std::vector<FileCount> entries_;
  std::vector<size_t> firstCounted_;
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };
  std::unordered_map<std::string, size_t, Hash, Equal> index_;
  std::string path_;
  size_t lines_ = 0;
  size_t counted_ = 0;
};

// Splits a text file into its lines (CR LF, LF alone or CR alone; 1Ah ends
// the file) while it is read block by block.
class LineSplitter {
 public:
  // Feeds a block; calls onLine for every line completed by it.  False once
  // the end-of-file byte was met (the rest is ignored).
  template <class OnLine>
  bool Feed(std::string_view block, OnLine&& onLine);
  // The last line when the file does not end with a line end.
  template <class OnLine>
  void Finish(OnLine&& onLine);

 private:
  std::string pending_;
  bool lastWasCr_ = false;
  bool ended_ = false;
};

// The 66-byte record of the count file: path (upper case, blank-padded, cut
// to 64) and a signed 16-bit count (a count above 32767 is stored as 32767).
std::string CountRecordBytes(const FileCount& entry);

// zovix.rq in the hands of YF and DL.  At the start of YF it is taken aside
// under a work name (zovix.rqc), so that what zovix appends meanwhile waits
// for the next run, and a journal (zovix.rqj) notes what has been done with
// it: where its lines begin in zovixreq.all, whether they are all there, and
// which FILES.BBS lists carry its counts.  A run that is killed leaves both,
// and the next run finishes that batch without counting anything twice; the
// end of the run deletes them.
class ServedBatch {
 public:
  // What has become of a directory's FILES.BBS: nothing yet, its new text
  // was whole beside it and about to be renamed into place, or it is in
  // place.
  enum class ListState { Open, Renaming, Settled };

  // Whether YF has something to count: zovix.rq, or a batch that an earlier
  // run left.
  static bool Waiting(const RunPaths& paths);
  // The batch an earlier run left, else zovix.rq taken aside.  A zovix.rq
  // that cannot be deleted is refused (75) before anything is counted.
  static ServedBatch Take(const RunPaths& paths, RunLog& log);
  // The end of the run: the batch and then its journal are deleted.
  static void Finish(const RunPaths& paths, RunLog& log);

  const std::string& Path() const { return paths_->servedBatch; }
  // Where the batch's lines begin in zovixreq.all, once noted.
  std::optional<int64_t> ArchiveStart() const { return archiveStart_; }
  bool Archived() const { return archived_; }
  void NoteArchiveStart(int64_t start);
  void NoteArchived();
  ListState StateOf(const std::string& dir) const;
  void NoteList(const std::string& dir, ListState state);

 private:
  ServedBatch(const RunPaths& paths, RunLog& log) : paths_(&paths), log_(&log) {}
  void ReadJournal();
  void Note(const std::string& line);

  const RunPaths* paths_;
  RunLog* log_;
  platform::File journal_;
  std::optional<int64_t> archiveStart_;
  bool archived_ = false;
  std::map<std::string, ListState> lists_;
};

// YF: archives and counts the lines of the batch and writes the sorted count
// file; returns the distinct paths, most served first.
std::vector<FileCount> CollectRequestedFiles(const RunTask& task, const RunPaths& paths,
                                             RunLog& log, ServedBatch& batch);

// ---------------------------------------------------------------- templates

template <class OnLine>
bool LineSplitter::Feed(std::string_view block, OnLine&& onLine) {
  if (ended_) return false;
  size_t start = 0;
  for (size_t i = 0; i < block.size(); ++i) {
    char c = block[i];
    if (c != '\r' && c != '\n' && c != '\x1A') continue;
    if (c == '\n' && lastWasCr_ && i == start && pending_.empty()) {
      // the LF of a CR LF
      lastWasCr_ = false;
      start = i + 1;
      continue;
    }
    std::string_view piece = block.substr(start, i - start);
    if (c == '\x1A') {
      if (!pending_.empty() || !piece.empty()) {
        pending_.append(piece);
        onLine(std::string_view(pending_));
        pending_.clear();
      }
      ended_ = true;
      return false;
    }
    if (pending_.empty()) {
      onLine(piece);
    } else {
      pending_.append(piece);
      onLine(std::string_view(pending_));
      pending_.clear();
    }
    lastWasCr_ = c == '\r';
    start = i + 1;
  }
  if (start < block.size()) {
    pending_.append(block.substr(start));
    lastWasCr_ = false;
  }
  return true;
}

template <class OnLine>
void LineSplitter::Finish(OnLine&& onLine) {
  if (!ended_ && !pending_.empty()) onLine(std::string_view(pending_));
  pending_.clear();
}

}  // namespace statistics
