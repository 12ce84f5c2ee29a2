// The top ten requesters of yesterday, of the month and overall from
// ALLNODES.ZOV, the day and month roll-over, the monthly archive and the
// marking of idle requesters.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/node_records.h"
#include "statistics/run.h"

namespace statistics {

inline constexpr int kRankEntries = 10;
inline constexpr size_t kRankNameWidth = 30;
inline constexpr size_t kRankAddressWidth = 25;

struct RankEntry {
  std::string name = std::string(kRankNameWidth, ' ');
  std::string address = std::string(kRankAddressWidth, ' ');
  int32_t kilobytes = 0;
  int16_t files = 0;
};

using RankTable = std::array<RankEntry, kRankEntries>;

// What a pass hands to its bulletin.
struct RankResult {
  RankTable table;
  int32_t users = 0;         // records of ALLNODES.ZOV
  std::string periodWord;    // MONTHLY: "this", or "last" on the first
  std::string earliestDate;  // TU: MM-DD-YYYY, blanks when no record has one
  // MONTHLY on the first of a month: the month's close is under way until
  // its bulletin is written (FinishMonthClose), or was complete before this
  // run (nothing to write).
  bool monthClosing = false;
  bool monthClosedAlready = false;
};

// Puts a record into the table: it takes the place of the first entry whose
// kilobytes are below its value, so equal values keep file order and a value
// of 0 or less is never listed.
void RankInto(RankTable& table, const formats::NodeStatsRecord& record, int32_t kilobytes,
              int16_t files);

// Day number of an MM-DD-YYYY text (consecutive days differ by one); 0 for a
// blank or unreadable date.
int64_t CallDateDayNumber(const std::string& date);
// Day number of a calendar date.
int64_t DayNumber(int year, int month, int day);
// The calendar day before a date.
void DayBefore(int& year, int& month, int& day);

// YD: ranks the day counters of the records last called yesterday and clears
// them; a record last called today keeps its counters, an older record's
// stale day counters are cleared without being ranked.
RankResult RankYesterday(const RunTask& task, const RunPaths& paths, const RunDates& dates,
                         RunLog& log);
// MONTHLY: ranks the month counters; on the first of a month closes the
// month: ALLNODES.ZOV as it stands is kept aside (monthend.zov), last month
// is ranked and archived from that copy, and every record's month counters
// lose what they held then.  A run that ends half-way is finished by the
// next run of the day from the same copy; a close that is complete (its
// archive dated today, the copy gone) is not made again.  A close begun on
// another day is finished first (FinishEarlierMonthClose).
RankResult RankMonth(const RunTask& task, const RunPaths& paths, const RunDates& dates,
                     RunLog& log);
// A close that a run of another day began and did not finish (its copy is
// still there): its month is ranked, its archive (named after the month
// before that day) is written unless that close wrote it whole, and the
// records lose the rest of that month's counters.  Nothing when there is no
// such copy.  Its bulletin is written next, then FinishMonthClose.
std::optional<RankResult> FinishEarlierMonthClose(const RunTask& task, const RunPaths& paths,
                                                  RunLog& log);
// The end of a month's close, once its bulletin is written: the copy goes.
void FinishMonthClose(const RunPaths& paths, RunLog& log);
// TU: ranks the total counters and finds the earliest first-call date.
RankResult RankOverall(const RunTask& task, const RunPaths& paths, RunLog& log);
// KILL with TU: marks the requesters whose last call lies more than
// killDays calendar days back (nothing when it is not above 0).
void PurgeIdleRequesters(const RunPaths& paths, const RunDates& dates, int16_t killDays,
                         RunLog& log);

}  // namespace statistics
