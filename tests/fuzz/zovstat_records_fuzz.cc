// zovstat's readers of what zovix wrote: the input is split into a zovix.rq
// and an ALLNODES.ZOV, which the YF count and the YD, MONTHLY, TU and purge
// passes read from a drive of their own.  The counts must add up, the
// rankings stay in order, and every bulletin line keeps its width.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos_error.h"
#include "statistics/bulletins.h"
#include "statistics/file_counts.h"
#include "statistics/rankings.h"
#include "statistics/zovstat.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "zovstat_fuzz.h"

namespace {

using zovstatfuzz::Check;
using zovstatfuzz::Drive;

// Splits each input into two files, runs the count, ranking and purge passes over them in turn,
// and traps as soon as a result breaks a rule. This helper holds the rules the three rankings
// share: kilobytes never rise from one entry to the next, though equal neighbours pass, names and
// addresses keep their fixed widths even in unused entries, and the bulletin has 17 lines of the
// width the caller gives.
void CheckTable(const statistics::RankResult& r, size_t width, statistics::BulletinKind kind,
                const statistics::RunDates& dates) {
  for (int i = 1; i < statistics::kRankEntries; ++i)
    Check(r.table[i].kilobytes <= r.table[i - 1].kilobytes);
  for (const auto& e : r.table)
    Check(e.kilobytes >= 0 && e.name.size() == 30 && e.address.size() == 25);
  statistics::Bulletin b = statistics::BuildRequesterBulletin(kind, r, dates);
  Check(b.mailLines.size() == 17);
  for (const std::string& line : b.mailLines) Check(line.size() == width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::TempDir& dir = Drive();
  // The first two bytes, low byte first, choose the cut, and the remainder keeps it between 0 and
  // size - 2, so neither length below can go negative. With size 10 and a value of 300, 300 % 9 =
  // 3 gives zovix.rq three bytes and allnodes.zov the other five.
  size_t split = size >= 2 ? (data[0] | (data[1] << 8)) % (size - 1) : 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string rq(size >= 2 ? std::string(bytes + 2, split) : std::string());
  std::string nodes(size >= 2 ? std::string(bytes + 2 + split, size - 2 - split) : std::string());
  testsupport::WriteFileText(dir / "zovix.rq", rq);
  testsupport::WriteFileText(dir / "allnodes.zov", nodes);
  testsupport::WriteFileText(dir / "zovixreq.all", "");
  // The drive outlives a single input, so files an earlier input left behind must go, or they
  // would change this result.
  for (const char* left : {"zovix.rqc", "zovix.rqj", "monthend.zov", "Mai_reqs.zov"})
    std::remove((dir / left).c_str());

  statistics::ZovStat s;
  s.paths.homeDir = "C:\\";
  s.paths.workDir = "C:\\";
  s.paths.allNodes = "C:\\allnodes.zov";
  s.paths.zovixRq = "C:\\zovix.rq";
  s.paths.zovixReqAll = "C:\\zovixreq.all";
  s.paths.servedBatch = "C:\\zovix.rqc";
  s.paths.servedJournal = "C:\\zovix.rqj";
  s.paths.monthImage = "C:\\monthend.zov";
  s.paths.countFile = "C:\\reqftmp1.zov";
  s.paths.monthlyArchive = "C:\\Mai_reqs.zov";
  platform::DateTime today;
  today.year = 1995;
  today.month = 6;
  today.day = 1;
  s.dates = statistics::DatesFor(today);
  s.sw.killDays = 30;
  // Check traps instead of throwing, so the handler below cannot swallow a failed check.
  try {
    statistics::ServedBatch batch = statistics::ServedBatch::Take(s.paths, s.log);
    std::vector<statistics::FileCount> counted =
        statistics::CollectRequestedFiles(s.task, s.paths, s.log, batch);
    int64_t total = 0;
    for (size_t i = 0; i < counted.size(); ++i) {
      Check(counted[i].count > 0 && !counted[i].path.empty());
      if (i > 0) Check(counted[i].count <= counted[i - 1].count);
      total += counted[i].count;
    }
    std::string archived = testsupport::ReadFileText(dir / "zovixreq.all");
    int64_t archivedLines = 0;
    // Stepping on by two bytes counts each CR LF pair once.
    for (size_t at = archived.find("\r\n"); at != std::string::npos;
         at = archived.find("\r\n", at + 2))
      ++archivedLines;
    // The archive was emptied above, so its lines come from this run alone: a file counted three
    // times must account for three of them.
    Check(archivedLines == total);
    Check(testsupport::ReadFileText(dir / "reqftmp1.zov").size() ==
          counted.size() * statistics::kCountRecordSize);
    statistics::Bulletin files = statistics::BuildFilesBulletin(
        {counted.begin(), counted.begin() + std::min<size_t>(counted.size(), 10)}, s.dates);
    for (const std::string& line : files.mailLines) Check(line.size() == 53);

    CheckTable(statistics::RankYesterday(s.task, s.paths, s.dates, s.log), 77,
               statistics::BulletinKind::Yesterday, s.dates);
    CheckTable(statistics::RankMonth(s.task, s.paths, s.dates, s.log), 78,
               statistics::BulletinKind::Month, s.dates);
    statistics::FinishMonthClose(s.paths, s.log);
    // Ranked after the month close, so this pass and the purge work on the files as the close
    // leaves them.
    CheckTable(statistics::RankOverall(s.task, s.paths, s.log), 78,
               statistics::BulletinKind::Overall, s.dates);
    statistics::PurgeIdleRequesters(s.paths, s.dates, s.sw.killDays, s.log);
  } catch (const platform::DosError&) {
    // A file error ends a run through its handler; the readers never crash.
  }
  return 0;
}
