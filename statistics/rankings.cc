/*
 * Builds the top-ten tables from the requester records and rolls the day and month counters over.
 * Each pass opens the record file itself and walks from record 1 to the count taken at opening.
 * Ranking uses a plain read, while changes go through NodeFile::Update, which reads the record
 * again under the lock. Counters have to be ranked before they are cleared, and the overall
 * ranking has to come before the purge if the names of idle requesters are still to be shown.
 */
#include "statistics/rankings.h"

#include <cstdlib>

#include "formats/field.h"
#include "formats/node_records.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "shared/open_specs.h"
#include "statistics/helpers.h"

namespace statistics {
namespace {

constexpr int kProgressCol = 16;
constexpr int kStartRow = 12;
constexpr int kDoneRow = 14;
constexpr std::string_view kDone = "done ....";

// The purge mark that replaces an idle requester's name.
const std::string kPurgedName = std::string("\xFE \xFE") + std::string(17, ' ');

using RecordBytes = std::array<uint8_t, formats::NodeStatsRecord::kSize>;

// ALLNODES.ZOV open for the passes, record by record.
class NodeFile {
 public:
  NodeFile(const RunPaths& paths, RunLog& log) {
    log.currentFile = paths.allNodes;
    file_ = platform::File::Open(paths.allNodes,
                                 shared::RecordsReadWriteNoClause(formats::NodeStatsRecord::kSize));
    // The count is fixed here, so records appended during a pass are not visited by it.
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
    // The lock is held from the fresh read until after the flush. A change that returns false
    // leaves the file untouched, and one that returns true has its whole record written, so it
    // must work on the record it is given and not on an older copy.
    formats::NodeStatsLock lock(file_);
    formats::NodeStatsRecord record = Read(r);
    if (!change(record)) return;
    RecordBytes bytes = record.Bytes();
    file_.Put(r, bytes);
    file_.Flush();
  }
  void Close() { file_.Close(); }

 private:
  platform::File file_;
  int32_t count_ = 0;
};

bool DateIsSet(const std::string& date) { return !CleanBlankNul(date).empty(); }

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

void ClearMonthCounters(formats::NodeStatsRecord& record) {
  record.callsMonth = 0;
  record.kbMonth = 0;
  record.minutesMonth = 0;
  record.filesMonth = 0;
}

// On the first of a month: the records of the month's callers go to the
// monthly archive (written anew), and every record's month counters start
// again from 0.
void ArchiveAndClearMonth(const RunPaths& paths, NodeFile& nodes, RunLog& log) {
  log.currentFile = paths.monthlyArchive;
  // The old archive is deleted so that none of its records can stay behind those of a shorter new
  // one.
  if (platform::Exists(paths.monthlyArchive)) platform::Kill(paths.monthlyArchive);
  platform::File archive = platform::File::Open(
      paths.monthlyArchive, shared::RecordsWriteNoClause(formats::NodeStatsRecord::kSize));
  int32_t archived = 0;
  log.currentFile = paths.allNodes;
  for (int32_t r = 1; r <= nodes.Count(); ++r) {
    nodes.Update(r, [&](formats::NodeStatsRecord& record) {
      // Judged on the record just read under the lock, so the archive gets exactly the values that
      // are cleared next.
      if (record.callsMonth > 0) {
        RecordBytes bytes = record.Bytes();
        log.currentFile = paths.monthlyArchive;
        // The archive has its own numbering and therefore no gaps: callers at records 1, 4 and 9
        // become records 1, 2 and 3.
        archive.Put(++archived, bytes);
        log.currentFile = paths.allNodes;
      }
      ClearMonthCounters(record);
      return true;
    });
  }
  archive.Close();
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
  // Nine blanks wipe the "done ...." that an earlier pass left in this row.
  ShowProgress(kDoneRow, kProgressCol, std::string(9, ' '));
  RankResult result;
  // On the first of a month the counters still hold the month before, hence "last".
  result.periodWord = dates.firstOfMonth ? "last" : "this";
  NodeFile nodes(paths, log);
  result.users = nodes.Count();
  for (int32_t r = 1; r <= nodes.Count(); ++r) {
    formats::NodeStatsRecord record = nodes.Read(r);
    RankInto(result.table, record, record.kbMonth, record.filesMonth);
  }
  // Clearing waits until the whole file has been ranked; done earlier, it would leave only zeros
  // to rank.
  if (dates.firstOfMonth) {
    ArchiveAndClearMonth(paths, nodes, log);
    ReleaseTimeSlice(task);
  }
  nodes.Close();
  ShowProgress(kDoneRow, kProgressCol, kDone);
  return result;
}

RankResult RankOverall(const RunTask& task, const RunPaths& paths, RunLog& log) {
  ReleaseTimeSlice(task);
  ShowProgress(kStartRow, kProgressCol, "reading overall requesters and calculating ....");
  ShowProgress(kDoneRow, kProgressCol, std::string(9, ' '));
  RankResult result;
  result.earliestDate = std::string(10, ' ');
  std::string earliestKey;
  NodeFile nodes(paths, log);
  result.users = nodes.Count();
  for (int32_t r = 1; r <= nodes.Count(); ++r) {
    formats::NodeStatsRecord record = nodes.Read(r);
    if (DateIsSet(record.firstCallDate)) {
      // Compared as plain text, 12-31-1997 would sort after 01-01-1998; the keys 19971231 and
      // 19980101 sort correctly.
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
      // A blank or unreadable date gives day 0, which lies so far back that the record counts as
      // idle.
      int64_t lastCall = CallDateDayNumber(record.lastCallDate);
      // With killDays at 30, a last call 30 days ago is kept and one 31 days ago is marked.
      if (today - lastCall <= killDays) return false;
      if (record.name == kPurgedName) return false;
      // Only the name changes; the record keeps its place and counters, so it still counts among
      // the users.
      record.name = kPurgedName;
      return true;
    });
  }
  nodes.Close();
}

}  // namespace statistics
