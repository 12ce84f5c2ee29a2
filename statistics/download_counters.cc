#include "statistics/download_counters.h"

#include <map>
#include <optional>
#include <unordered_map>

#include "formats/field.h"
#include "formats/files_bbs.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "shared/open_specs.h"
#include "shared/step_guard.h"
#include "statistics/file_counts.h"
#include "statistics/rewrite_file.h"
#include "statistics/run_log.h"
#include "statistics/time_slice.h"
#include "statistics/title_screen.h"

namespace statistics {
namespace {

constexpr std::string_view kFilesBbs = "FILES.BBS";
constexpr int kTitleRow = 12;
constexpr int kWarningRow = 14;
constexpr int kProgressCol = 16;
constexpr int kRecordCol = 46;
constexpr int kDirectoryCol = 56;
constexpr int kBlinking = 223;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first word of a line, upper-cased: the key under which its entry is
// found.
std::string EntryKey(std::string_view line) {
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return formats::UpperAscii(line.substr(0, end));
}

bool OnCdromDrive(const CdDriveEntries& cdDrives, const std::string& path) {
  std::string upper = formats::UpperAscii(path);
  for (const std::string& entry : cdDrives) {
    std::string drive = formats::UpperAscii(formats::CleanBlankNul(entry));
    if (!drive.empty() && upper.find(drive) != std::string::npos) return true;
  }
  return path.size() >= 2 && path[1] == ':' && platform::IsCdromDrive(path[0]);
}

std::string ReadWhole(RunLog& log, const std::string& path) {
  log.currentFile = path;
  platform::File file = platform::File::Open(path, shared::kReadNoClause);
  std::string text(static_cast<size_t>(file.Lof()), '\0');
  if (!text.empty()) file.ReadAt(1, {reinterpret_cast<uint8_t*>(text.data()), text.size()});
  file.Close();
  return text;
}

// A line of a text: where it begins, its length without the line end, and
// where the next line begins.
struct TextLine {
  size_t begin, length, end;
  std::string_view Content(std::string_view text) const { return text.substr(begin, length); }
  std::string_view Ending(std::string_view text) const {
    return text.substr(begin + length, end - begin - length);
  }
};

// The lines of a text with their ends (CR LF, CR or LF) kept apart, so that
// the text can be put together again byte for byte.
std::vector<TextLine> SplitKeepingEnds(std::string_view text) {
  std::vector<TextLine> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t stop = pos;
    while (stop < text.size() && text[stop] != '\r' && text[stop] != '\n') ++stop;
    size_t after = stop;
    if (after < text.size() && text[after] == '\r') ++after;
    if (after < text.size() && text[after] == '\n' && (after == stop || text[after - 1] == '\r'))
      ++after;
    lines.push_back({pos, stop - pos, after});
    pos = after;
  }
  return lines;
}

// The first entry line (one that starts with a name) of every key.
std::unordered_map<std::string, size_t> FirstEntryLines(std::string_view text,
                                                        const std::vector<TextLine>& lines) {
  std::unordered_map<std::string, size_t> firstEntry;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view l = lines[i].Content(text);
    if (l.empty() || IsBlank(l[0])) continue;
    firstEntry.emplace(EntryKey(l), i);
  }
  return firstEntry;
}

// Raises the counter of the served file's entry, on the line as an earlier
// file of the list may already have changed it.  False when the file has no
// entry.
bool RaiseEntry(std::string_view text, const std::vector<TextLine>& lines,
                const std::unordered_map<std::string, size_t>& firstEntry, const FileCount& entry,
                std::vector<std::optional<std::string>>& raised) {
  auto it = firstEntry.find(formats::UpperAscii(entry.path));
  if (it == firstEntry.end()) return false;
  std::optional<std::string>& line = raised[it->second];
  std::string current = line ? *line : std::string(lines[it->second].Content(text));
  if (!formats::IsFilesBbsEntry(current, entry.path)) return false;
  line = RaiseCounter(current, entry.path.size(), entry.count);
  return true;
}

// The text again, each raised line in place of its old content.
std::string JoinLines(std::string_view text, const std::vector<TextLine>& lines,
                      const std::vector<std::optional<std::string>>& raised) {
  std::string out;
  out.reserve(text.size() + 64);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (raised[i]) out += *raised[i];
    else out.append(lines[i].Content(text));
    out.append(lines[i].Ending(text));
  }
  return out;
}

// A served file of a directory: its name, its count and the number of its
// record in the count file.
struct ServedHere {
  FileCount file;
  int record = 0;
};

// The served files by directory (ending in "\"), in the order of the count
// file within each.
std::map<std::string, std::vector<ServedHere>> ByDirectory(const std::vector<FileCount>& counted) {
  std::map<std::string, std::vector<ServedHere>> byDirectory;
  for (size_t i = 0; i < counted.size(); ++i) {
    const FileCount& entry = counted[i];
    size_t slash = entry.path.rfind('\\');
    if (slash == std::string::npos || slash + 1 == entry.path.size()) continue;
    byDirectory[entry.path.substr(0, slash + 1)].push_back(
        {{entry.path.substr(slash + 1), entry.count}, static_cast<int>(i + 1)});
  }
  return byDirectory;
}

// Whether the directory's FILES.BBS takes part: one on a CD-ROM drive, on a
// drive that is not there, or missing, is left alone without a word.
bool ListToUpdate(const CdDriveEntries& cdDrives, const std::string& path) {
  if (OnCdromDrive(cdDrives, path)) return false;
  try {
    return platform::Exists(path);
  } catch (const platform::DosError&) {
    return false;  // a drive that is not there
  }
}

// Raises the counters of the directory's FILES.BBS and puts the new list in
// place; a list without a served entry is not rewritten.  A list that
// cannot be written raises the failure, and the list stays as it is.
void RaiseCountersIn(const std::string& dir, const std::vector<FileCount>& files, RunLog& log,
                     ServedBatch& batch) {
  std::string path = dir + std::string(kFilesBbs);
  RefuseUnwritable(log, path);
  bool changed = false;
  std::string text = UpdateFilesBbsText(ReadWhole(log, path), files, changed);
  if (!changed) return;
  RewriteFile(log, path, text, 0, [&] { batch.NoteList(dir, ServedBatch::ListState::Renaming); });
  batch.NoteList(dir, ServedBatch::ListState::Settled);
}

// A list whose new text was about to be renamed into place when an earlier
// run ended: the work file is gone when the rename happened.
bool RenamedBefore(const std::string& dir, ServedBatch& batch) {
  if (batch.StateOf(dir) != ServedBatch::ListState::Renaming) return false;
  std::string path = dir + std::string(kFilesBbs);
  if (platform::Exists(WorkNameBeside(platform::RewriteTarget(path)))) return false;
  batch.NoteList(dir, ServedBatch::ListState::Settled);
  return true;
}

// One directory's list, whatever becomes of it: a list that cannot be
// written is reported, and the next directory follows.
void UpdateDirectory(const CdDriveEntries& cdDrives, const std::string& dir,
                     const std::vector<ServedHere>& served, RunLog& log, ServedBatch& batch) {
  std::vector<FileCount> files;
  for (const ServedHere& s : served) {
    ShowProgress(kTitleRow, kRecordCol, formats::FitRight(std::to_string(s.record), 5));
    files.push_back(s.file);
  }
  if (batch.StateOf(dir) == ServedBatch::ListState::Settled || RenamedBefore(dir, batch)) return;
  std::string path = dir + std::string(kFilesBbs);
  log.currentFile = path;
  if (!ListToUpdate(cdDrives, path)) return;
  try {
    RaiseCountersIn(dir, files, log, batch);
  } catch (const platform::DosError& e) {
    log.currentFile = path;
    if (batch.StateOf(dir) == ServedBatch::ListState::Renaming)
      batch.NoteList(dir, ServedBatch::ListState::Open);
    ReportAndGoOn(log, shared::FailureOf(e),
                  "the download counters in " + path + " are left as they were");
  }
}

}  // namespace

std::string AddToDecimal(std::string_view digits, int64_t count) {
  std::string sum(digits);
  size_t lead = sum.find_first_not_of('0');
  sum = lead == std::string::npos ? "0" : sum.substr(lead);
  std::string add = std::to_string(count);
  std::string out;
  int carry = 0;
  for (size_t i = 0; i < std::max(sum.size(), add.size()) || carry; ++i) {
    int a = i < sum.size() ? sum[sum.size() - 1 - i] - '0' : 0;
    int b = i < add.size() ? add[add.size() - 1 - i] - '0' : 0;
    int d = a + b + carry;
    out.insert(out.begin(), static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  return out;
}

std::string RaiseCounter(std::string_view line, size_t nameLength, int64_t count) {
  size_t start = nameLength;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::string counter = "[" + std::to_string(count) + "]";
  if (start == line.size()) {
    std::string padded(line);
    if (padded.size() < kFilesBbsNameColumns) padded.resize(kFilesBbsNameColumns, ' ');
    return padded + counter;
  }
  if (line[start] == '[') {
    size_t i = start + 1;
    while (i < line.size() && line[i] == ' ') ++i;
    size_t digits = i;
    while (i < line.size() && formats::IsAsciiDigit(line[i])) ++i;
    if (i > digits && i < line.size() && line[i] == ']') {
      return std::string(line.substr(0, start)) + "[" +
             AddToDecimal(line.substr(digits, i - digits), count) + "]" +
             std::string(line.substr(i + 1));
    }
  }
  return std::string(line.substr(0, start)) + counter + " " + std::string(line.substr(start));
}

std::string UpdateFilesBbsText(std::string_view text, const std::vector<FileCount>& counts,
                               bool& changed) {
  const std::vector<TextLine> lines = SplitKeepingEnds(text);
  const std::unordered_map<std::string, size_t> firstEntry = FirstEntryLines(text, lines);
  std::vector<std::optional<std::string>> raised(lines.size());
  changed = false;
  for (const FileCount& entry : counts)
    changed |= RaiseEntry(text, lines, firstEntry, entry, raised);
  if (!changed) return std::string(text);
  return JoinLines(text, lines, raised);
}

void UpdateDownloadCounters(const RunTask& task, const RunPaths& paths,
                            const CdDriveEntries& cdDrives, RunLog& log,
                            const std::vector<FileCount>& counted, ServedBatch& batch) {
  ReleaseTimeSlice(task);
  ShowProgress(kTitleRow, kProgressCol, "updating download-counters" + std::string(18, ' '));
  ShowProgress(kWarningRow, kProgressCol, std::string(52, ' '));
  ShowProgress(kWarningRow, kProgressCol, "please wait, DO NOT INTERRUPT !!!", kBlinking);

  int number = 0;
  for (const auto& [dir, served] : ByDirectory(counted)) {
    ReleaseTimeSlice(task);
    ShowProgress(kTitleRow, kDirectoryCol, formats::FitRight(std::to_string(++number), 5));
    UpdateDirectory(cdDrives, dir, served, log, batch);
  }
  log.currentFile = paths.countFile;
  if (platform::Exists(paths.countFile)) platform::Kill(paths.countFile);
}

}  // namespace statistics
