#include "statistics/rankings.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "formats/field.h"
#include "formats/node_records.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "shared/open_specs.h"
#include "shared/run_log.h"
#include "statistics/rewrite_file.h"
#include "statistics/run_log.h"
#include "statistics/time_slice.h"
#include "statistics/title_screen.h"
#include "statistics/zovstat.h"

namespace statistics {
namespace {

constexpr int kProgressCol = 16;
constexpr int kStartRow = 12;
constexpr int kDoneRow = 14;
constexpr std::string_view kDone = "done ....";

using RecordBytes = std::array<uint8_t, formats::NodeStatsRecord::kSize>;

// ALLNODES.ZOV open for the passes, record by record.
class NodeFile {
 public:
  // The passes that write open the file for reading and writing; the overall
  // pass only reads, so a file it cannot write is no hindrance to it.
  enum class Access { ReadWrite, Read };

  NodeFile(const RunPaths& paths, RunLog& log, Access access = Access::ReadWrite) {
    log.currentFile = paths.allNodes;
    constexpr int kSize = formats::NodeStatsRecord::kSize;
    constexpr platform::OpenSpec kRead{platform::Mode::Random, platform::Access::Read,
                                       platform::Share::Compat, kSize};
    file_ = platform::File::Open(
        paths.allNodes, access == Access::Read ? kRead : shared::RecordsReadWriteNoClause(kSize));
    count_ = file_.RecordCount();
  }
  int32_t Count() const { return count_; }
  formats::NodeStatsRecord Read(int32_t r) {
    RecordBytes bytes{};
    file_.Get(r, bytes);
    return formats::NodeStatsRecord::Parse(bytes);
  }
  // Reads record r again under the lock that zovix and the offline service
  // take for their write-backs, lets `change` alter it and writes it back
  // when `change` says it did, so a call counted meanwhile is never lost.
  template <typename Change>
  void Update(int32_t r, Change&& change) {
    formats::NodeStatsLock lock(file_);
    formats::NodeStatsRecord record = Read(r);
    if (!change(record)) return;
    RecordBytes bytes = record.Bytes();
    file_.Put(r, bytes);
    file_.Flush();
  }
  // Every record's bytes, as Get gives them.
  std::string ReadAll() {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count_) * formats::NodeStatsRecord::kSize);
    platform::RecordBlocks blocks(file_, formats::NodeStatsRecord::kSize, count_);
    for (std::span<const uint8_t> r = blocks.Next(); !r.empty(); r = blocks.Next())
      bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    return bytes;
  }
  void Close() { file_.Close(); }

 private:
  platform::File file_;
  int32_t count_ = 0;
};

bool DateIsSet(const std::string& date) { return !formats::CleanBlankNul(date).empty(); }

// MM-DD-YYYY as YYYYMMDD, for comparing dates in calendar order.
std::string CalendarKey(const std::string& date) {
  // Fitting to ten characters first keeps substr from throwing on a short text. 03-07-1998 gives
  // 19980307.
  std::string d = formats::Fit(date, 10);
  return d.substr(6, 4) + d.substr(0, 2) + d.substr(3, 2);
}

bool AllDigits(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// ------------------------------------------------------------ month close

constexpr size_t kRecordSize = formats::NodeStatsRecord::kSize;
constexpr size_t kStampSize = 4;
constexpr size_t kClearedCountSize = 4;
constexpr size_t kTrailerSize = kStampSize + kClearedCountSize;

// A counter less what it held when the month was closed, never below 0 nor
// beyond its range.
template <typename T>
T Less(T now, T then) {
  int64_t v = int64_t{now} - int64_t{then};
  return static_cast<T>(std::clamp<int64_t>(v, 0, std::numeric_limits<T>::max()));
}

// Whether one counter of a record still holds the month's value of the copy.
// The programs add a call's calls, kilobytes, minutes and files to the month
// and to the total alike, so until the month is cleared, what the month holds
// beyond the total stays what it was in the copy, whatever calls came since;
// the clearing takes the copy's month value off that difference.  A sum that
// stopped at its limit no longer keeps that step: then the month holding at
// least the copy's value tells.
template <typename T>
bool StillHolds(T nowMonth, T nowTotal, T thenMonth, T thenTotal) {
  if (thenMonth == 0) return true;
  constexpr T kMax = std::numeric_limits<T>::max();
  if (nowMonth == kMax || nowTotal == kMax) return nowMonth >= thenMonth;
  return int64_t{nowMonth} - nowTotal == int64_t{thenMonth} - thenTotal;
}

bool StillHoldsMonth(const formats::NodeStatsRecord& now, const formats::NodeStatsRecord& then) {
  return StillHolds(now.callsMonth, now.callsTotal, then.callsMonth, then.callsTotal) &&
         StillHolds(now.kbMonth, now.kbTotal, then.kbMonth, then.kbTotal) &&
         StillHolds(now.minutesMonth, now.minutesTotal, then.minutesMonth, then.minutesTotal) &&
         StillHolds(now.filesMonth, now.filesTotal, then.filesMonth, then.filesTotal);
}

// The DOS date and time of the clock, and whether a file carries the date of
// a stamp.
uint32_t ClockStamp() { return platform::DosDateTimeFromUnix(platform::UnixNow()); }

bool SameDay(uint32_t stamp, uint32_t other) { return (stamp >> 16) == (other >> 16); }

bool DatedOn(RunLog& log, const std::string& path, uint32_t stamp) {
  log.currentFile = path;
  if (!platform::Exists(path)) return false;
  platform::File file = platform::File::Open(path, shared::kReadNoClause);
  bool same = SameDay(file.GetDateTime(), stamp);
  file.Close();
  return same;
}

// The month (1 to 12) of a DOS date and time.
int StampMonth(uint32_t stamp) { return std::clamp(static_cast<int>((stamp >> 21) & 0x0F), 1, 12); }

// The copy of ALLNODES.ZOV that a month's close works from: the records as
// they stood when the close began, then the DOS date and time the close
// began and the number of records whose month counters have been cleared
// (32-bit, little-endian, each).
struct MonthImage {
  std::string records;
  uint32_t began = 0;
  int32_t cleared = 0;
  bool resumed = false;
  int32_t Count() const { return static_cast<int32_t>(records.size() / kRecordSize); }
  formats::NodeStatsRecord Record(int32_t r) const {
    return formats::NodeStatsRecord::Parse(
        {reinterpret_cast<const uint8_t*>(records.data()) + (r - 1) * kRecordSize, kRecordSize});
  }
  std::span<const char> Bytes(int32_t r) const {
    return {records.data() + (r - 1) * kRecordSize, kRecordSize};
  }
};

std::array<uint8_t, kClearedCountSize> ClearedBytes(int32_t cleared) {
  std::array<uint8_t, kClearedCountSize> b{};
  formats::PutI32(b, 0, cleared);
  return b;
}

// The copy a close left, when there is one; one that is not whole is
// deleted.
std::optional<MonthImage> LoadMonthImage(const RunPaths& paths, RunLog& log) {
  const std::string& path = paths.monthImage;
  log.currentFile = path;
  if (!platform::Exists(path)) return std::nullopt;
  MonthImage image;
  platform::File file = platform::File::Open(path, shared::kReadNoClause);
  int64_t length = file.Lof();
  bool usable =
      length >= static_cast<int64_t>(kTrailerSize) && (length - kTrailerSize) % kRecordSize == 0;
  if (usable) {
    image.records.resize(static_cast<size_t>(length - kTrailerSize));
    if (!image.records.empty())
      file.ReadAt(1, {reinterpret_cast<uint8_t*>(image.records.data()), image.records.size()});
    std::array<uint8_t, kTrailerSize> trailer{};
    file.ReadAt(length - static_cast<int64_t>(kTrailerSize) + 1, trailer);
    image.began = static_cast<uint32_t>(formats::GetI32(trailer, 0));
    image.cleared = std::clamp(formats::GetI32(trailer, kStampSize), 0, image.Count());
  }
  file.Close();
  if (!usable) {
    platform::Kill(path);
    return std::nullopt;
  }
  image.resumed = true;
  return image;
}

// ALLNODES.ZOV as it stands, kept aside whole before anything of the close
// is written.
MonthImage TakeMonthImage(const RunPaths& paths, NodeFile& nodes, RunLog& log) {
  MonthImage image;
  log.currentFile = paths.allNodes;
  image.records = nodes.ReadAll();
  image.began = ClockStamp();
  std::array<uint8_t, kTrailerSize> trailer{};
  formats::PutI32(trailer, 0, static_cast<int32_t>(image.began));
  formats::PutI32(trailer, kStampSize, 0);
  RewriteFile(log, paths.monthImage, image.records + std::string(trailer.begin(), trailer.end()));
  return image;
}

// The month's archive: complete copies of the records that had calls in the
// month, in file order, dated when the close began.
void WriteMonthlyArchive(const std::string& path, const MonthImage& image, RunLog& log) {
  std::string archive;
  for (int32_t r = 1; r <= image.Count(); ++r)
    if (image.Record(r).callsMonth > 0) archive.append(image.Bytes(r).data(), kRecordSize);
  RewriteFile(log, path, archive, image.began);
}

// Every record of the copy loses the month counters it held then; a call
// added since stays.  After each record it changes, the copy notes how far
// the clearing went, so that a close run again goes on after that record.
// Of the records after the note only the first that has counters to clear
// may have been cleared without its note: it is cleared only while it still
// holds the month of the copy.
void ClearMonthCounters(const RunPaths& paths, NodeFile& nodes, MonthImage& image, RunLog& log) {
  log.currentFile = paths.monthImage;
  platform::File copy = platform::File::Open(paths.monthImage, shared::kReadWriteLocked);
  auto note = [&](int32_t cleared) {
    log.currentFile = paths.monthImage;
    copy.WriteAt(static_cast<int64_t>(image.records.size() + kStampSize) + 1,
                 ClearedBytes(cleared));
  };
  int32_t last = std::min(image.Count(), nodes.Count());
  bool unsure = image.resumed;
  for (int32_t r = image.cleared + 1; r <= last; ++r) {
    formats::NodeStatsRecord then = image.Record(r);
    if (then.callsMonth == 0 && then.kbMonth == 0 && then.minutesMonth == 0 && then.filesMonth == 0)
      continue;  // nothing to take away
    bool check = std::exchange(unsure, false);
    log.currentFile = paths.allNodes;
    nodes.Update(r, [&](formats::NodeStatsRecord& now) {
      if (check && !StillHoldsMonth(now, then)) return false;
      now.callsMonth = Less(now.callsMonth, then.callsMonth);
      now.kbMonth = Less(now.kbMonth, then.kbMonth);
      now.minutesMonth = Less(now.minutesMonth, then.minutesMonth);
      now.filesMonth = Less(now.filesMonth, then.filesMonth);
      return true;
    });
    note(r);
  }
  note(last);
  image.cleared = last;
  copy.Close();
}

// Last month ranked, archived and cleared from the copy of a close: the
// archive is written unless this close wrote it whole already.
void CloseFromImage(const RunTask& task, const RunPaths& paths, const std::string& archive,
                    NodeFile& nodes, MonthImage& image, RunLog& log, RankResult& result) {
  result.periodWord = "last";
  result.users = image.Count();
  for (int32_t r = 1; r <= image.Count(); ++r) {
    formats::NodeStatsRecord record = image.Record(r);
    RankInto(result.table, record, record.kbMonth, record.filesMonth);
  }
  if (!image.resumed || !DatedOn(log, archive, image.began))
    WriteMonthlyArchive(archive, image, log);
  ClearMonthCounters(paths, nodes, image, log);
  ReleaseTimeSlice(task);
  result.monthClosing = true;
}

// On the first of a month: last month ranked, archived and cleared, from a
// copy of ALLNODES.ZOV taken when the close began.  A copy of another day
// was finished before (FinishEarlierMonthClose): one still there is taken
// for none.
void CloseMonth(const RunTask& task, const RunPaths& paths, const RunDates& dates, NodeFile& nodes,
                RunLog& log, RankResult& result) {
  std::optional<MonthImage> image = LoadMonthImage(paths, log);
  if (image && !SameDay(image->began, ClockStamp())) image.reset();
  if (!image) {
    if (DatedOn(log, paths.monthlyArchive, ClockStamp())) {
      result.monthClosedAlready = true;
      LogLine(log, shared::LogText("- ", "  " + dates.lastMonthAbbrev +
                                             " was closed today already: " + paths.monthlyArchive +
                                             " and its bulletin are kept"));
      return;
    }
    image = TakeMonthImage(paths, nodes, log);
  }
  CloseFromImage(task, paths, paths.monthlyArchive, nodes, *image, log, result);
}

}  // namespace

// Keeps the table in falling order. With entries 500, 300, 300 and 0, a new 300 passes the first
// three and lands fourth. Unused entries hold 0, so they give way to any positive value.
void RankInto(RankTable& table, const formats::NodeStatsRecord& record, int32_t kilobytes,
              int16_t files) {
  for (int i = 0; i < kRankEntries; ++i) {
    if (table[i].kilobytes >= kilobytes) continue;
    // Moves entries from the bottom up, so that none is overwritten before it has been copied; the
    // tenth drops out.
    for (int j = kRankEntries - 1; j > i; --j) table[j] = table[j - 1];
    RankEntry& e = table[i];
    e.name = formats::Fit(record.name, kRankNameWidth);
    e.address = formats::Fit(record.address, kRankAddressWidth);
    // NULs are replaced after the fit, one character for one, so the column widths stay as they
    // are.
    for (std::string* text : {&e.name, &e.address})
      for (char& c : *text)
        if (c == '\0') c = ' ';
    e.kilobytes = kilobytes;
    e.files = files;
    return;
  }
}

// Years are counted from March, which puts the leap day at the end of a year and keeps it out of
// the month formula. 29 February 2000 gives 730485 and 1 March 2000 gives 730486.
int64_t DayNumber(int year, int month, int day) {
  // Days from 1 March of year 0 in the proleptic Gregorian calendar.
  int64_t y = year - (month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // The month part is the number of days before a month counted from March: 0 for March, 31 for
  // April, 61 for May.
  int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in a full 400-year cycle of the calendar.
  return era * 146097 + doe + 1;
}

int64_t CallDateDayNumber(const std::string& date) {
  if (date.size() < 10) return 0;
  std::string_view d(date);
  if (!AllDigits(d.substr(0, 2)) || !AllDigits(d.substr(3, 2)) || !AllDigits(d.substr(6, 4)))
    return 0;
  int month = std::atoi(std::string(d.substr(0, 2)).c_str());
  int day = std::atoi(std::string(d.substr(3, 2)).c_str());
  int year = std::atoi(std::string(d.substr(6, 4)).c_str());
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return DayNumber(year, month, day);
}

// Changes its arguments in place. 1 January 1999 becomes 31 December 1998, and 1 March 2000
// becomes 29 February, as 2000 is divisible by 400.
void DayBefore(int& year, int& month, int& day) {
  if (day > 1) {
    --day;
    return;
  }
  if (--month < 1) {
    month = 12;
    --year;
  }
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  day = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

RankResult RankYesterday(const RunTask& task, const RunPaths& paths, const RunDates& dates,
                         RunLog& log) {
  ReleaseTimeSlice(task);
  ShowProgress(kStartRow, kProgressCol, "reading yesterday's requesters and calculating ....");
  RankResult result;
  NodeFile nodes(paths, log);
  result.users = nodes.Count();
  for (int32_t r = 1; r <= nodes.Count(); ++r) {
    formats::NodeStatsRecord record = nodes.Read(r);
    std::string lastCall = formats::Fit(record.lastCallDate, 10);
    if (lastCall == dates.todayCallDate) continue;
    if (lastCall == dates.yesterdayCallDate)
      RankInto(result.table, record, record.kbToday, record.filesToday);
    // Reached by yesterday's callers and by older records alike, so stale day counters go too,
    // though they were not ranked.
    nodes.Update(r, [&](formats::NodeStatsRecord& now) {
      // A call served since the first read belongs to today: keep it.
      if (formats::Fit(now.lastCallDate, 10) == dates.todayCallDate) return false;
      // A record whose day counters are all 0 already is not written again.
      if (now.callsToday == 0 && now.kbToday == 0 && now.minutesToday == 0 && now.filesToday == 0)
        return false;
      now.ClearToday();
      return true;
    });
  }
  nodes.Close();
  ShowProgress(kDoneRow, kProgressCol, kDone);
  return result;
}

RankResult RankMonth(const RunTask& task, const RunPaths& paths, const RunDates& dates,
                     RunLog& log) {
  ReleaseTimeSlice(task);
  ShowProgress(kStartRow, kProgressCol, "reading monthly requesters and calculating ....");
  ShowProgress(kDoneRow, kProgressCol, std::string(9, ' '));
  RankResult result;
  result.periodWord = dates.firstOfMonth ? "last" : "this";
  NodeFile nodes(paths, log);
  result.users = nodes.Count();
  if (dates.firstOfMonth) {
    CloseMonth(task, paths, dates, nodes, log, result);
  } else {
    for (int32_t r = 1; r <= nodes.Count(); ++r) {
      formats::NodeStatsRecord record = nodes.Read(r);
      RankInto(result.table, record, record.kbMonth, record.filesMonth);
    }
  }
  nodes.Close();
  ShowProgress(kDoneRow, kProgressCol, kDone);
  return result;
}

std::optional<RankResult> FinishEarlierMonthClose(const RunTask& task, const RunPaths& paths,
                                                  RunLog& log) {
  if (!platform::Exists(paths.allNodes)) return std::nullopt;
  std::optional<MonthImage> image = LoadMonthImage(paths, log);
  if (!image || SameDay(image->began, ClockStamp())) return std::nullopt;
  ReleaseTimeSlice(task);
  RankResult result;
  NodeFile nodes(paths, log);
  CloseFromImage(task, paths, MonthlyArchivePath(paths.homeDir, StampMonth(image->began)), nodes,
                 *image, log, result);
  nodes.Close();
  return result;
}

void FinishMonthClose(const RunPaths& paths, RunLog& log) {
  log.currentFile = paths.monthImage;
  if (platform::Exists(paths.monthImage)) platform::Kill(paths.monthImage);
}

RankResult RankOverall(const RunTask& task, const RunPaths& paths, RunLog& log) {
  ReleaseTimeSlice(task);
  ShowProgress(kStartRow, kProgressCol, "reading overall requesters and calculating ....");
  ShowProgress(kDoneRow, kProgressCol, std::string(9, ' '));
  RankResult result;
  result.earliestDate = std::string(10, ' ');
  std::string earliestKey;
  NodeFile nodes(paths, log, NodeFile::Access::Read);
  result.users = nodes.Count();
  for (int32_t r = 1; r <= nodes.Count(); ++r) {
    formats::NodeStatsRecord record = nodes.Read(r);
    if (DateIsSet(record.firstCallDate)) {
      std::string key = CalendarKey(record.firstCallDate);
      if (earliestKey.empty() || key < earliestKey) {
        earliestKey = key;
        result.earliestDate = formats::Fit(record.firstCallDate, 10);
        for (char& c : result.earliestDate)
          if (c == '\0') c = ' ';
      }
    }
    RankInto(result.table, record, record.kbTotal, record.filesTotal);
  }
  ShowProgress(kDoneRow, kProgressCol, kDone);
  nodes.Close();
  return result;
}

void PurgeIdleRequesters(const RunPaths& paths, const RunDates& dates, int16_t killDays,
                         RunLog& log) {
  if (killDays <= 0) return;
  int64_t today = DayNumber(dates.today.year, dates.today.month, dates.today.day);
  NodeFile nodes(paths, log);
  for (int32_t r = 1; r <= nodes.Count(); ++r) {
    nodes.Update(r, [&](formats::NodeStatsRecord& record) {
      int64_t lastCall = CallDateDayNumber(record.lastCallDate);
      if (today - lastCall <= killDays) return false;
      if (record.IsPurged()) return false;
      record.MarkPurged();
      return true;
    });
  }
  nodes.Close();
}

}  // namespace statistics
