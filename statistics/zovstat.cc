#include "statistics/zovstat.h"

#include <new>

#include "formats/address.h"
#include "formats/field.h"
#include "formats/setup_record.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/daytime.h"
#include "shared/fehler.h"
#include "shared/mixed.h"
#include "shared/monat123.h"
#include "shared/mtdetect.h"
#include "shared/screen.h"
#include "statistics/bulletins.h"
#include "statistics/download_counters.h"
#include "statistics/file_counts.h"
#include "statistics/helpers.h"
#include "statistics/mailer_config.h"
#include "statistics/rankings.h"
#include "statistics/stats_packet.h"

namespace statistics {
namespace {

// The program's own month names ("Mai" for May); they name the monthly
// archive.
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr const char* kSemaphorePrograms[] = {"ZOVINDEX", "ZOVIX", "ZOVSETUP", "ZOVSTAT"};
constexpr int kHighestTask = 255;
constexpr int kBoxTop = 10, kBoxBottom = 20, kBoxCol = 15, kBoxWidth = 53;
constexpr int kTextCol = 16;
constexpr int kOutOfMemory = 7;

std::string Two(int v) {
  std::string t = std::to_string(v % 100);
  return t.size() < 2 ? "0" + t : t;
}
std::string Four(int v) {
  std::string t = std::to_string(v);
  while (t.size() < 4) t = "0" + t;
  return t;
}

std::string Cleaned(std::string text) { return CleanString(text); }

std::optional<std::string> NonEmpty(const std::optional<std::string>& v) {
  if (!v || Cleaned(*v).empty()) return std::nullopt;
  return v;
}

// ------------------------------------------------------------ title screen

int CentredColumn(size_t length) {
  // 40 - length / 2, rounded to the nearest integer, a half to the even one.
  int twice = 80 - static_cast<int>(length);
  int col = twice / 2;
  if (twice % 2 != 0 && col % 2 != 0) ++col;
  return col;
}

void ClearBox() {
  for (int row = kBoxTop + 1; row <= kBoxBottom; ++row)
    platform::PrintAt(row, kBoxCol, std::string(kBoxWidth, ' ') + std::string(2, '\xB0'), 8);
}

void ShowTitleScreen(const ZovStat& s) {
  std::string version = shared::DosVersionText();
  std::string osLine;
  if (version.find("20.") != std::string::npos) {
    std::string v = version.size() >= 2 && version.substr(version.size() - 2) == "30"
                        ? "Warp 3"
                        : "2." + (version.size() > 3 ? version.substr(3) : std::string());
    osLine = " OS/2 " + v + " (DOS) ";
  } else {
    osLine = " DOS " + version + " ";
  }
  std::string banner(kBannerText);
  platform::PrintAt(1, 1, shared::CenterText(banner, platform::kCols), 3);
  platform::PrintAt(2, 1, std::string(platform::kCols, '\xCD'), 1);
  for (int row = 3; row <= 23; ++row) platform::PrintAt(row, 1, std::string(platform::kCols, '\xB2'), 8);
  platform::PrintAt(24, 1, std::string(platform::kCols, '\xC4'), 1);
  platform::PrintAt(4, CentredColumn(osLine.size()), osLine, 3);
  std::string versionLine = " " + s.versionText + " ";
  platform::PrintAt(8, CentredColumn(versionLine.size()), versionLine, 3);
  platform::PrintAt(kBoxTop, kBoxCol, std::string(kBoxWidth, ' '), 3);
  ClearBox();
  platform::PrintAt(kBoxBottom + 1, kBoxCol + 1, std::string(kBoxWidth + 1, '\xB0'), 8);
}

void ShowHelp(const ZovStat& s) {
  platform::PrintLine(kBannerText);
  platform::PrintLine(s.versionText);
  for (const char* line :
       {"", " call me like this:", "",
        " ZOVSTAT YD             for generating yesterdays Top-requesters-list",
        " ZOVSTAT YF             for generating yesterdays Top-files-list",
        " ZOVSTAT TU             for generating an overall Top-requesters-list",
        " ZOVSTAT DL             for updating your download-counters", "",
        " ZOVSTAT xx MONTHLY     calculates on monthly base and stores on monthly base", "",
        " ZOVSTAT xx KILL        deletes files after calculation", "",
        " ZOVSTAT xx SM          generates mails with all statistics to the sysop", "", "",
        " You may combine ALL commandline-parameters in one command", "",
        " No more features actually"})
    platform::PrintLine(line);
}

// ------------------------------------------------------------- start-up

void StartUp(ZovStat& s, std::string_view commandTail) {
  s.sw = ParseSwitches(commandTail);
  if (s.sw.help) {
    ShowHelp(s);
    throw RunEnd{0};
  }
  s.log.file = platform::File::Open(
      s.log.name, {platform::Mode::Append, platform::Access::Write, platform::Share::DenyNone});
  s.log.opened = true;
  shared::DetectMultitasker(s.multitasker);
  std::optional<std::string> task = platform::GetEnv("TASK");
  s.taskEnv = task.value_or("");
  s.taskText = TaskText(task, s.taskNumber);
  s.paths.workDir = WorkDirectory(platform::GetEnv("TEMP"), platform::GetEnv("TMP"));
  ReleaseTimeSlice(s);
  platform::Cls();
  s.dates = DatesFor(platform::Now());

  if (auto home = NonEmpty(platform::GetEnv("ZOVIX"))) {
    s.paths.homeDir = platform::ToDosForm(Cleaned(*home));
    AddBackslash(s.paths.homeDir);
  }
  RunPaths& p = s.paths;
  p.setupZov = p.homeDir + "Setup.zov";
  p.allNodes = p.homeDir + "allnodes.zov";
  p.zovixRq = p.homeDir + "zovix.rq";
  p.zovixReqAll = p.homeDir + "zovixreq.all";
  p.countFile = p.workDir + "reqftmp1.zov";
  p.countFileOld = p.workDir + "reqftmp2.zov";
  if (s.dates.firstOfMonth) p.monthlyArchive = p.homeDir + s.dates.lastMonthAbbrev + "_reqs.zov";
  ShowTitleScreen(s);
  ReleaseTimeSlice(s);
}

// ------------------------------------------------------------ semaphores

void GuardSemaphores(ZovStat& s) {
  const std::string& dir = s.mailer.semaphoreDir;
  std::string own = dir + "ZOVSTAT." + s.taskText;
  s.log.currentFile = own;
  if (platform::Exists(own)) platform::Kill(own);
  platform::PrintAt(14, kTextCol, " checking ZOVIX, ZOVINDEX, ZOVSETUP or ZOVSTAT ", 3);
  platform::PrintAt(16, 21, " on other tasks. ", 3);
  bool any = false;
  for (const char* program : kSemaphorePrograms)
    if (platform::Exists(dir + program + ".*")) any = true;
  if (!any) return;
  for (int t = 0; t <= kHighestTask; ++t) {
    ReleaseTimeSlice(s);
    for (const char* program : kSemaphorePrograms) {
      if (!platform::Exists(dir + program + "." + std::to_string(t))) continue;
      platform::PrintAt(14, kTextCol, "  ZOVIX, ZOVINDEX, ZOVSETUP or ZOVSTAT          ", 3);
      platform::PrintAt(16, 21, "        is active on task " + std::to_string(t) + ". ", 3);
      throw RunEnd{kExitOtherProgramActive};
    }
  }
}

void CreateOwnSemaphore(ZovStat& s) {
  std::string own = s.mailer.semaphoreDir + "ZOVSTAT." + s.taskText;
  s.log.currentFile = own;
  platform::File file = platform::File::Open(
      own, {platform::Mode::Append, platform::Access::Write, platform::Share::DenyNone});
  file.Close();
  s.ownSemaphore = own;
}

// The work files of an earlier run go only once this run may work.
void ClearOldWorkFiles(ZovStat& s) {
  std::string pattern = s.paths.homeDir + Two(s.dates.today.day == 1 ? 0 : s.dates.today.day - 1) +
                        "???$$$.ZOV";
  std::vector<std::string> names = platform::FindNames(pattern);
  if (!names.empty()) {
    s.log.currentFile = s.paths.homeDir + names.front();
    platform::Kill(s.log.currentFile);
  }
  for (const std::string* name : {&s.paths.countFile, &s.paths.countFileOld}) {
    s.log.currentFile = *name;
    if (platform::Exists(*name)) platform::Kill(*name);
  }
  ReleaseTimeSlice(s);
}

// ------------------------------------------------------------ task record

void LoadSetupRecord(ZovStat& s, formats::SetupRecord& setup) {
  s.log.currentFile = s.paths.setupZov;
  if (!platform::Exists(s.paths.setupZov)) {
    platform::PrintAt(13, 12, s.paths.setupZov + " missing !", 180);
    LogLine(s, LogText("? ", "SETUP.ZOV missing !"));
    platform::ThrowDos(kExitSetupMissing, s.paths.setupZov);
  }
  platform::File file = platform::File::Open(
      s.paths.setupZov, {platform::Mode::Random, platform::Access::Read, platform::Share::DenyNone,
                         formats::SetupRecord::kSize});
  if (file.Lof() == 0) {
    platform::PrintAt(13, 12, s.paths.setupZov + " empty !", 4);
    LogLine(s, LogText("? ", "SETUP.ZOV empty !"));
    platform::Beep();
    file.Close();
    return;
  }
  std::array<uint8_t, formats::SetupRecord::kSize> bytes{};
  int32_t count = file.RecordCount();
  for (int32_t r = 1; r <= count; ++r) {
    ReleaseTimeSlice(s);
    file.Get(r, bytes);
    formats::SetupRecord record = formats::SetupRecord::Parse(bytes);
    if (record.taskNumber == s.taskNumber) {
      setup = record;
      file.Close();
      return;
    }
  }
  file.Close();
  platform::Beep();
  platform::Cls();
  std::string text = "No record for task " + s.taskText + " found !";
  platform::PrintLine();
  platform::PrintLine();
  platform::PrintLine(text);
  LogLine(s, LogText("? ", text));
  platform::ThrowDos(kExitNoTaskRecord, s.paths.setupZov);
}

void SwitchLog(ZovStat& s, const formats::SetupRecord& setup) {
  std::string name = formats::TrimRightPad(setup.logFile);
  name = platform::ToDosForm(Cleaned(name));
  s.log.file.Close();
  s.log.opened = false;
  s.log.name = name;
  s.log.currentFile = name;
  if (name.empty()) platform::ThrowDos(platform::kBadFileName, name);
  s.log.file = platform::File::Open(
      name, {platform::Mode::Append, platform::Access::Write, platform::Share::DenyNone});
  s.log.opened = true;
  LogLine(s, "\r\n----------  " + s.dates.longDate + ", " + s.versionText + " on Task " +
                 s.taskText + "\r\n" + LogText("+ ", "doing stats"));
}

// ------------------------------------------------------------- sections

std::vector<FileCount> TopTen(const std::vector<FileCount>& counted) {
  return {counted.begin(),
          counted.begin() + std::min<size_t>(counted.size(), static_cast<size_t>(kRankEntries))};
}

void PublishBulletin(ZovStat& s, const Bulletin& b, MailType type) {
  WriteBulletin(s, b);
  if (s.sw.sendMail) SendStatsMail(s, type, b.mailLines);
}

void RunSections(ZovStat& s) {
  if (s.sw.yesterday && platform::Exists(s.paths.allNodes)) {
    RankResult r = RankYesterday(s);
    ReleaseTimeSlice(s);
    PublishBulletin(s, BuildRequesterBulletin(BulletinKind::Yesterday, r, s.dates), MailType::Yesterday);
  }
  if (s.sw.monthly && platform::Exists(s.paths.allNodes)) {
    RankResult r = RankMonth(s);
    PublishBulletin(s, BuildRequesterBulletin(BulletinKind::Month, r, s.dates), MailType::Month);
  }
  if (s.sw.overall && platform::Exists(s.paths.allNodes)) {
    RankResult r = RankOverall(s);
    ReleaseTimeSlice(s);
    PublishBulletin(s, BuildRequesterBulletin(BulletinKind::Overall, r, s.dates), MailType::Overall);
  }
  if (s.sw.files && platform::Exists(s.paths.zovixRq)) {
    std::vector<FileCount> counted = CollectRequestedFiles(s);
    if (!counted.empty()) {
      ReleaseTimeSlice(s);
      PublishBulletin(s, BuildFilesBulletin(TopTen(counted), s.dates), MailType::Files);
    }
    if (s.sw.downloads) UpdateDownloadCounters(s, counted);
  }
}

void FinishStatistics(ZovStat& s) {
  platform::Locate(platform::kRows, 1);
  platform::SetCursorVisible(false);
  platform::PrintAt(14, kTextCol, std::string(45, ' '), 3);
  if (s.sw.files && platform::Exists(s.paths.zovixRq)) {
    s.log.currentFile = s.paths.zovixRq;
    platform::Kill(s.paths.zovixRq);
  }
  if (s.sw.overall && s.sw.kill && platform::Exists(s.paths.allNodes)) PurgeIdleRequesters(s);
}

// ---------------------------------------------------------------- the end

int ErrorHandler(ZovStat& s, int16_t number) {
  std::string message;
  shared::FormatErrorLine(number, message, s.log.currentFile);
  try {
    LogLine(s, message);
  } catch (const platform::DosError&) {
    s.log.opened = false;
    LogLine(s, message);
  }
  if (shared::DosVersionText().find("20.") != std::string::npos) platform::Beep();
  return number;
}

void ProgramEnd(ZovStat& s) {
  if (s.ownSemaphore.empty()) return;
  try {
    if (platform::Exists(s.ownSemaphore)) platform::Kill(s.ownSemaphore);
  } catch (const platform::DosError&) {
  }
}

}  // namespace

std::string TaskText(const std::optional<std::string>& value, int16_t& number) {
  number = 1;
  if (!value) return "1";
  int32_t v = formats::DecimalValue(*value);
  if (v == 0 || v < INT16_MIN || v > INT16_MAX) return "1";
  number = static_cast<int16_t>(v);
  return std::to_string(v);
}

Switches ParseSwitches(std::string_view commandTail) {
  Switches sw;
  sw.commandLine = formats::UpperAscii(commandTail);
  const std::string& c = sw.commandLine;
  auto has = [&](std::string_view word) { return c.find(word) != std::string::npos; };
  sw.help = has("?") || has("/H") || has("-H");
  sw.yesterday = has("YD");
  sw.monthly = has("MONTHLY");
  sw.overall = has("TU");
  sw.files = has("YF");
  sw.downloads = has("DL");
  sw.sendMail = has("SM");
  size_t kill = c.find("KILL");
  sw.kill = kill != std::string::npos;
  if (sw.kill) {
    // The number after KILL; blanks are skipped wherever they stand.
    int64_t n = 0;
    bool negative = false, signSeen = false, digitSeen = false;
    for (size_t i = kill + 4; i < c.size(); ++i) {
      char ch = c[i];
      if (ch == ' ') continue;
      if ((ch == '-' || ch == '+') && !signSeen && !digitSeen) {
        signSeen = true;
        negative = ch == '-';
        continue;
      }
      if (ch < '0' || ch > '9') break;
      digitSeen = true;
      n = std::min<int64_t>(n * 10 + (ch - '0'), INT16_MAX);
    }
    sw.killDays = static_cast<int16_t>(negative ? -n : n);
  }
  return sw;
}

RunDates DatesFor(const platform::DateTime& today) {
  RunDates d;
  d.today = today;
  int month = today.month >= 1 && today.month <= 12 ? today.month : 1;
  d.monthAbbrev = kMonthNames[month - 1];
  d.daysBeforeMonth = shared::DaysBeforeMonth(month);
  int16_t year = static_cast<int16_t>(today.year);
  d.longDate = shared::LongDateText(static_cast<int16_t>(today.day), static_cast<int16_t>(month), year);
  d.firstOfMonth = today.day == 1;
  if (d.firstOfMonth) d.lastMonthAbbrev = kMonthNames[(month + 10) % 12];
  d.yesterdayYear = today.year;
  d.yesterdayMonth = month;
  d.yesterdayDay = today.day;
  DayBefore(d.yesterdayYear, d.yesterdayMonth, d.yesterdayDay);
  d.todayCallDate = Two(month) + "-" + Two(today.day) + "-" + Four(today.year);
  d.yesterdayCallDate =
      Two(d.yesterdayMonth) + "-" + Two(d.yesterdayDay) + "-" + Four(d.yesterdayYear);
  d.yesterdayShown = Two(d.yesterdayDay) + "." + Two(d.yesterdayMonth) + "." + Four(d.yesterdayYear);
  return d;
}

std::string WorkDirectory(const std::optional<std::string>& temp,
                          const std::optional<std::string>& tmp) {
  std::optional<std::string> value = NonEmpty(temp);
  if (!value) value = NonEmpty(tmp);
  std::string dir;
  if (value) {
    dir = platform::ToDosForm(Cleaned(*value));
    while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  } else {
    dir = std::string(1, platform::CurrentDrive()) + ":";
  }
  return dir + "\\";
}

int RunStatistics(std::string_view commandTail) {
  ZovStat s;
  int code = 0;
  try {
    try {
      StartUp(s, commandTail);
      ReadMailerConfig(s);
      GuardSemaphores(s);
      CreateOwnSemaphore(s);
      ClearOldWorkFiles(s);
      formats::SetupRecord setup;
      LoadSetupRecord(s, setup);
      SwitchLog(s, setup);
      s.cdDrives = setup.cdDrives;
      ClearBox();
      RunSections(s);
      FinishStatistics(s);
    } catch (const platform::DosError& e) {
      code = ErrorHandler(s, e.number);
    } catch (const std::bad_alloc&) {
      code = ErrorHandler(s, kOutOfMemory);
    }
  } catch (const RunEnd& end) {
    code = end.code;
  }
  ProgramEnd(s);
  return code;
}

}  // namespace statistics
