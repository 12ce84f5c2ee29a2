#include "statistics/zovstat.h"

#include <algorithm>
#include <optional>

#include "formats/address.h"
#include "formats/field.h"
#include "formats/setup_record.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/date_text.h"
#include "shared/error_line.h"
#include "shared/month_abbrev.h"
#include "shared/multitasker.h"
#include "shared/open_specs.h"
#include "shared/run_checks.h"
#include "shared/run_log.h"
#include "shared/screen.h"
#include "shared/step_guard.h"
#include "shared/system_routines.h"
#include "shared/task_record.h"
#include "shared/task_semaphores.h"
#include "statistics/bulletins.h"
#include "statistics/download_counters.h"
#include "statistics/file_counts.h"
#include "statistics/mailer_config.h"
#include "statistics/rankings.h"
#include "statistics/run_log.h"
#include "statistics/stats_packet.h"
#include "statistics/time_slice.h"
#include "statistics/title_screen.h"

namespace statistics {
namespace {

// The program's own month names ("Mai" for May); they name the monthly
// archive.
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Only the own task's leftover goes first; any program's semaphore on any
// task, another zovstat's too, ends the run.
constexpr std::string_view kClearedFirst[] = {shared::kZovStatName};
constexpr std::string_view kBusyWith[] = {shared::kZovIndexName, shared::kZovixName,
                                          shared::kZovSetupName, shared::kZovStatName};
constexpr shared::SemaphoreRules kSemaphoreRules{.own = shared::kZovStatName,
                                                 .clearedFirst = kClearedFirst,
                                                 .busyWith = kBusyWith,
                                                 .firstTask = 0,
                                                 .createAs = shared::kAppendShared};

// Pads with zeros on the left to at least four digits, so 95 gives "0095"; a longer number is not
// cut.
std::string Four(int v) {
  std::string t = std::to_string(v);
  while (t.size() < 4) t = "0" + t;
  return t;
}

std::optional<std::string> NonEmpty(const std::optional<std::string>& v) {
  if (!v || formats::CleanBlankNul(*v).empty()) return std::nullopt;
  return v;
}

void ShowHelp(const RunTask& task) {
  platform::PrintLine(kBannerText);
  platform::PrintLine(task.versionText);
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

// The data files in the home directory and the work files in the work
// directory; the monthly archive is named on the first of a month only.
void NameDataFiles(const RunDates& dates, RunPaths& p) {
  p.setupZov = p.homeDir + "Setup.zov";
  p.allNodes = p.homeDir + "allnodes.zov";
  p.zovixRq = p.homeDir + "zovix.rq";
  p.zovixReqAll = p.homeDir + "zovixreq.all";
  p.servedBatch = p.homeDir + "zovix.rqc";
  p.servedJournal = p.homeDir + "zovix.rqj";
  p.monthImage = p.homeDir + "monthend.zov";
  p.countFile = p.workDir + "reqftmp1.zov";
  p.countFileOld = p.workDir + "reqftmp2.zov";
  if (dates.firstOfMonth) p.monthlyArchive = MonthlyArchivePath(p.homeDir, dates.today.month);
}

constexpr std::string_view kKnownWords = "YD, MONTHLY, TU, YF, DL, KILL<days>, SM";

// What the command line asks for, said on standard error where it asks for
// nothing, names a word the program does not know, or a word that runs only
// beside another one.
void TellAboutTheWords(const Switches& sw) {
  std::string words(kKnownWords);
  for (const std::string& word : sw.unknownWords)
    shared::SayOnStderr(kProgramName, "unknown word " + word + " left alone (the words are " +
                                          words + "; " + std::string(kProgramName) +
                                          " ? shows them)");
  if (!sw.AnyWord()) {
    shared::SayOnStderr(
        kProgramName, "no word on the command line says what to do (the words are " + words + "; " +
                          std::string(kProgramName) + " ? shows them)");
    throw shared::Stop{shared::StopKind::Exit, kExitNoKnownWord};
  }
  if (sw.downloads && !sw.files)
    shared::SayOnStderr(kProgramName, "DL runs only together with YF: no download counter changed");
  if (sw.kill && !sw.overall)
    shared::SayOnStderr(kProgramName, "KILL runs only together with TU: nobody marked as removed");
}

// The log's name with the directory it lies in, for the texts that name it.
std::string InCurrentDirectory(const std::string& name) {
  std::string dir = platform::CurDir();
  formats::AddBackslash(dir);
  return dir + name;
}

// The first log, zovix.err in the current directory.
void OpenFirstLog(RunLog& log) {
  log.currentFile = InCurrentDirectory(log.name);
  log.file = platform::File::Open(log.name, shared::kAppendShared);
}

// The multitasker and the task the run works for.
void NoteTask(RunTask& task) {
  shared::DetectMultitasker(task.multitasker);
  std::optional<std::string> value = platform::GetEnv("TASK");
  task.taskEnv = value.value_or("");
  task.taskText = TaskText(value, task.taskNumber);
}

// The home directory from ZOVIX; the current directory without it.
void SetHomeDirectory(RunPaths& paths) {
  std::optional<std::string> home = NonEmpty(platform::GetEnv("ZOVIX"));
  if (!home) return;
  paths.homeDir = platform::ToDosForm(formats::CleanBlankNul(*home));
  formats::AddBackslash(paths.homeDir);
}

// The start-up sets five parts of the run (the switches, the log, the task,
// the file names and the dates), and so takes the run.
void StartUp(ZovStat& s, std::string_view commandTail) {
  s.sw = ParseSwitches(commandTail);
  if (s.sw.help) {
    ShowHelp(s.task);
    throw shared::Stop{shared::StopKind::Exit, 0};
  }
  TellAboutTheWords(s.sw);
  OpenFirstLog(s.log);
  NoteTask(s.task);
  s.paths.workDir = WorkDirectory(platform::GetEnv("TEMP"), platform::GetEnv("TMP"));
  ReleaseTimeSlice(s.task);
  platform::Cls();
  s.dates = DatesFor(platform::Now());
  SetHomeDirectory(s.paths);
  NameDataFiles(s.dates, s.paths);
  ShowTitleScreen(s.task);
  ReleaseTimeSlice(s.task);
}

// ------------------------------------------------------------ semaphores

// Another program is active on task t: said in the box, and the run ends
// at once.  Nothing is logged.
[[noreturn]] void EndBesideOtherProgram(int t) {
  platform::PrintAt(14, kBoxTextColumn, "  ZOVIX, ZOVINDEX, ZOVSETUP or ZOVSTAT          ", 3);
  platform::PrintAt(16, 21, "        is active on task " + std::to_string(t) + ". ", 3);
  throw shared::Stop{shared::StopKind::Exit, kExitOtherProgramActive};
}

void GuardSemaphores(const RunTask& task, const shared::MailerSettings& mailer, RunLog& log) {
  const std::string& dir = mailer.semaphoreDir;
  shared::ClearStaleSemaphores(dir, kSemaphoreRules, task.taskText,
                               [&](const std::string& name) { log.currentFile = name; });
  platform::PrintAt(14, kBoxTextColumn, " checking ZOVIX, ZOVINDEX, ZOVSETUP or ZOVSTAT ", 3);
  platform::PrintAt(16, 21, " on other tasks. ", 3);
  shared::SemaphoreScan scan(dir, kSemaphoreRules);
  if (std::optional<int> t = scan.Next([&] { ReleaseTimeSlice(task); })) EndBesideOtherProgram(*t);
}

// An empty file that marks zovstat as active on its task, held until the
// end; its name.  Another zovstat that began on this task at the same moment
// holds it: the run ends as beside any other program.
std::string CreateOwnSemaphore(const RunTask& task, const shared::MailerSettings& mailer,
                               RunLog& log, shared::TaskSemaphore& held) {
  if (!shared::CreateOwnSemaphore(held, mailer.semaphoreDir, kSemaphoreRules, task.taskText,
                                  [&](const std::string& name) { log.currentFile = name; }))
    throw shared::Stop{shared::StopKind::Exit, kExitOtherProgramActive};
  // Another program that passed its look while this one made its semaphore
  // is found now: the run takes its semaphore back and ends as after the
  // first look.
  shared::SemaphoreScan again =
      shared::SemaphoreScan::AfterOwn(mailer.semaphoreDir, kSemaphoreRules, held);
  if (std::optional<int> t = again.Next()) {
    shared::WithdrawSemaphore(held);
    EndBesideOtherProgram(*t);
  }
  return held.Path();
}

// The work files of an earlier run go only once this run may work.
void ClearOldWorkFiles(const RunTask& task, const RunPaths& paths, const RunDates& dates,
                       RunLog& log) {
  std::string pattern = paths.homeDir +
                        formats::TwoDigits(dates.today.day == 1 ? 0 : dates.today.day - 1) +
                        "???$$$.ZOV";
  std::vector<std::string> names = platform::FindNames(pattern);
  if (!names.empty()) {
    log.currentFile = paths.homeDir + names.front();
    platform::Kill(log.currentFile);
  }
  for (const std::string* name : {&paths.countFile, &paths.countFileOld}) {
    log.currentFile = *name;
    if (platform::Exists(*name)) platform::Kill(*name);
  }
  ReleaseTimeSlice(task);
}

// ------------------------------------------------------------ task record

// No record of SETUP.ZOV is the task's: said on a cleared screen and in the
// log, and the run ends.
[[noreturn]] void RefuseWithoutTaskRecord(const RunTask& task, const RunPaths& paths, RunLog& log) {
  platform::Beep();
  platform::Cls();
  std::string text = "No record for task " + task.taskText + " found !";
  platform::PrintLine();
  platform::PrintLine();
  platform::PrintLine(text);
  LogLine(log, shared::LogText("? ", "  " + text));
  shared::SayOnStderr(kProgramName,
                      "there is no record for task " + task.taskText + " in " + paths.setupZov);
  log.failureTold = true;
  platform::ThrowDos(kExitNoTaskRecord, paths.setupZov);
}

// Without SETUP.ZOV the run ends with 254.
[[noreturn]] void RefuseWithoutSetup(const RunPaths& paths, RunLog& log) {
  platform::PrintAt(13, 12, paths.setupZov + " missing !", 180);
  LogLine(log, shared::LogText("? ", "  SETUP.ZOV missing !"));
  shared::SayOnStderr(kProgramName,
                      paths.setupZov + " is missing: there is no task record to run by");
  log.failureTold = true;
  platform::ThrowDos(kExitSetupMissing, paths.setupZov);
}

// An empty SETUP.ZOV is told of, and the run goes on with a record of
// zeros.
void NoteEmptySetup(const RunTask& task, const RunPaths& paths, RunLog& log) {
  platform::PrintAt(13, 12, paths.setupZov + " empty !", 4);
  LogLine(log, shared::LogText("? ", "  SETUP.ZOV empty !"));
  shared::SayOnStderr(kProgramName, paths.setupZov + " is empty: it holds no record for task " +
                                        task.taskText + ", so no log file is named");
  platform::Beep();
}

formats::SetupRecord LoadSetupRecord(const RunTask& task, const RunPaths& paths, RunLog& log) {
  log.currentFile = paths.setupZov;
  const shared::SetupRefusals refusals{[&] { RefuseWithoutSetup(paths, log); },
                                       [&] { NoteEmptySetup(task, paths, log); },
                                       [&] { RefuseWithoutTaskRecord(task, paths, log); },
                                       [&] { RefuseWithoutTaskRecord(task, paths, log); }};
  return shared::LoadSetupRecord(paths.setupZov, task.taskNumber, refusals,
                                 [&] { ReleaseTimeSlice(task); });
}

void SwitchLog(const RunTask& task, const RunDates& dates, const formats::SetupRecord& setup,
               RunLog& log) {
  std::string name = formats::TrimRightPad(setup.logFile);
  name = platform::ToDosForm(formats::CleanBlankNul(name));
  log.file.Close();
  log.name = name;
  log.currentFile = name;
  if (name.empty()) {
    shared::SayOnStderr(kProgramName,
                        "the record of task " + task.taskText + " names no log file to write to");
    log.failureTold = true;
    platform::ThrowDos(platform::kBadFileName, name);
  }
  log.file = platform::File::Open(name, shared::kAppendShared);
  LogLine(log, "\r\n----------  " + dates.longDate + ", " + task.versionText + " on Task " +
                   task.taskText + "\r\n" + shared::LogText("+ ", "  doing stats"));
}

// ------------------------------------------------------------- sections

std::vector<FileCount> TopTen(const std::vector<FileCount>& counted) {
  // The smaller of the two lengths keeps the end iterator within the vector: with three counted
  // files all three are returned.
  return {counted.begin(),
          counted.begin() + std::min<std::ptrdiff_t>(std::ssize(counted), kRankEntries)};
}

// The parts the sections work on: what they read (the task, the file names,
// the mailer's settings, the dates, the switches, the CD-ROM drives) and
// what they change (the log, the serial of the last statistics mail).
struct SectionParts {
  const RunTask& task;
  const RunPaths& paths;
  const shared::MailerSettings& mailer;
  const RunDates& dates;
  const Switches& sw;
  const CdDriveEntries& cdDrives;
  RunLog& log;
  MailSerial& serial;
};

void PublishBulletin(SectionParts& in, const Bulletin& b, MailType type) {
  WriteBulletin(in.paths, in.log, b);
  if (in.sw.sendMail)
    SendStatsMail(in.task, in.paths, in.mailer, in.dates, in.log, in.serial, type, b.mailLines);
}

void YesterdaySection(SectionParts& in) {
  RankResult r = RankYesterday(in.task, in.paths, in.dates, in.log);
  ReleaseTimeSlice(in.task);
  PublishBulletin(in, BuildRequesterBulletin(BulletinKind::Yesterday, r, in.dates),
                  MailType::Yesterday);
}

void MonthSection(SectionParts& in) {
  if (std::optional<RankResult> earlier = FinishEarlierMonthClose(in.task, in.paths, in.log)) {
    WriteBulletin(in.paths, in.log,
                  BuildRequesterBulletin(BulletinKind::Month, *earlier, in.dates));
    FinishMonthClose(in.paths, in.log);
  }
  RankResult r = RankMonth(in.task, in.paths, in.dates, in.log);
  if (r.monthClosedAlready) return;
  PublishBulletin(in, BuildRequesterBulletin(BulletinKind::Month, r, in.dates), MailType::Month);
  if (r.monthClosing) FinishMonthClose(in.paths, in.log);
}

void OverallSection(SectionParts& in) {
  RankResult r = RankOverall(in.task, in.paths, in.log);
  ReleaseTimeSlice(in.task);
  PublishBulletin(in, BuildRequesterBulletin(BulletinKind::Overall, r, in.dates),
                  MailType::Overall);
}

void FilesSection(SectionParts& in) {
  ServedBatch batch = ServedBatch::Take(in.paths, in.log);
  std::vector<FileCount> counted = CollectRequestedFiles(in.task, in.paths, in.log, batch);
  if (!counted.empty()) {
    ReleaseTimeSlice(in.task);
    PublishBulletin(in, BuildFilesBulletin(TopTen(counted), in.dates), MailType::Files);
  }
  if (in.sw.downloads)
    UpdateDownloadCounters(in.task, in.paths, in.cdDrives, in.log, counted, batch);
}

// The sections the command line asks for, in their fixed order.
void RunSections(SectionParts& in) {
  if (in.sw.yesterday && platform::Exists(in.paths.allNodes)) YesterdaySection(in);
  if (in.sw.monthly && platform::Exists(in.paths.allNodes)) MonthSection(in);
  if (in.sw.overall && platform::Exists(in.paths.allNodes)) OverallSection(in);
  if (in.sw.files && ServedBatch::Waiting(in.paths)) FilesSection(in);
}

void FinishStatistics(const Switches& sw, const RunPaths& paths, const RunDates& dates,
                      RunLog& log) {
  platform::Locate(platform::kRows, 1);
  platform::SetCursorVisible(false);
  platform::PrintAt(14, kBoxTextColumn, std::string(45, ' '), 3);
  if (sw.files) ServedBatch::Finish(paths, log);
  if (sw.overall && sw.kill && platform::Exists(paths.allNodes))
    PurgeIdleRequesters(paths, dates, sw.killDays, log);
}

// ---------------------------------------------------------------- the end

// The error line goes to the log (to standard error while none is open), and
// the failure to standard error unless the step said it there in words.
int ErrorHandler(RunLog& log, const shared::Failure& failure) {
  int16_t number = failure.number;
  std::string message;
  shared::FormatErrorLine(number, message, log.currentFile);
  try {
    LogLine(log, message);
  } catch (const platform::DosError&) {
    log.file.Close();
    LogLine(log, message);
  }
  if (!log.failureTold) {
    shared::Failure said = failure;
    if (!log.currentFile.empty()) said.file = log.currentFile;
    shared::SayFailure(kProgramName, said);
  }
  if (shared::DosVersionText().find("20.") != std::string::npos) platform::Beep();
  return number;
}

// The own semaphore goes, or a leftover under its name; nothing is said of
// a failure, the run's code stands.
void ProgramEnd(shared::TaskSemaphore& held, const std::string& ownSemaphore) {
  try {
    shared::RemoveSemaphore(held, ownSemaphore);
  } catch (const platform::DosError&) {
  }
}

}  // namespace

// The text is rebuilt from the parsed number, which keeps the two in step. A value outside 16
// bits, such as 40000, falls back to task 1 like a missing one.
std::string TaskText(const std::optional<std::string>& value, int16_t& number) {
  number = 1;
  if (!value) return "1";
  int32_t v = formats::DecimalValue(*value);
  if (v == 0 || v < INT16_MIN || v > INT16_MAX) return "1";
  number = static_cast<int16_t>(v);
  return std::to_string(v);
}

namespace {

// The number after KILL, from position `from` of the command line: blanks are
// skipped wherever they stand, one sign may come before the first digit, and
// the value stops growing at 32767.
int16_t KillDays(std::string_view c, size_t from) {
  // "KILL 30 SM" gives 30, "KILL -3" gives -3 and "KILL 1 4" gives 14, as blanks do not end the
  // number. Without digits the result is 0.
  int64_t n = 0;
  bool negative = false, signSeen = false, digitSeen = false;
  for (size_t i = from; i < c.size(); ++i) {
    char ch = c[i];
    if (ch == ' ') continue;
    if ((ch == '-' || ch == '+') && !signSeen && !digitSeen) {
      signSeen = true;
      negative = ch == '-';
      continue;
    }
    if (!formats::IsAsciiDigit(ch)) break;
    digitSeen = true;
    // Capping after each digit keeps the product small however many digits follow: 40000 grows as
    // 4, 40, 400, 4000 and then stops at 32767.
    n = std::min<int64_t>(n * 10 + (ch - '0'), INT16_MAX);
  }
  return static_cast<int16_t>(negative ? -n : n);
}

}  // namespace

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
  if (sw.kill) sw.killDays = KillDays(c, kill + 4);
  for (size_t at = 0; at < c.size();) {
    size_t end = c.find(' ', at);
    if (end == std::string::npos) end = c.size();
    std::string_view word = std::string_view(c).substr(at, end - at);
    bool known = false;
    for (std::string_view w : {"YD", "MONTHLY", "TU", "YF", "DL", "KILL", "SM"})
      known |= word.find(w) != std::string_view::npos;
    // The number of KILL may stand apart from it.
    bool killNumber = sw.kill && !word.empty() &&
                      word.find_first_not_of("0123456789+-") == std::string_view::npos;
    if (!word.empty() && !known && !killNumber) sw.unknownWords.emplace_back(word);
    at = end + 1;
  }
  return sw;
}

std::string MonthlyArchivePath(const std::string& homeDir, int month) {
  return homeDir + kMonthNames[(std::clamp(month, 1, 12) + 10) % 12] + "_reqs.zov";
}

RunDates DatesFor(const platform::DateTime& today) {
  RunDates d;
  d.today = today;
  int month = today.month >= 1 && today.month <= 12 ? today.month : 1;
  d.monthAbbrev = kMonthNames[month - 1];
  int16_t year = static_cast<int16_t>(today.year);
  d.longDate =
      shared::LongDateText(static_cast<int16_t>(today.day), static_cast<int16_t>(month), year);
  d.firstOfMonth = today.day == 1;
  if (d.firstOfMonth) d.lastMonthAbbrev = kMonthNames[(month + 10) % 12];
  d.yesterdayYear = today.year;
  d.yesterdayMonth = month;
  d.yesterdayDay = today.day;
  DayBefore(d.yesterdayYear, d.yesterdayMonth, d.yesterdayDay);
  d.todayCallDate =
      formats::TwoDigits(month) + "-" + formats::TwoDigits(today.day) + "-" + Four(today.year);
  d.yesterdayCallDate = formats::TwoDigits(d.yesterdayMonth) + "-" +
                        formats::TwoDigits(d.yesterdayDay) + "-" + Four(d.yesterdayYear);
  d.yesterdayShown = formats::TwoDigits(d.yesterdayDay) + "." +
                     formats::TwoDigits(d.yesterdayMonth) + "." + Four(d.yesterdayYear);
  return d;
}

std::string WorkDirectory(const std::optional<std::string>& temp,
                          const std::optional<std::string>& tmp) {
  std::optional<std::string> value = NonEmpty(temp);
  if (!value) value = NonEmpty(tmp);
  std::string dir;
  if (value) {
    dir = platform::ToDosForm(formats::CleanBlankNul(*value));
    while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  } else {
    dir = std::string(1, platform::CurrentDrive()) + ":";
  }
  return dir + "\\";
}

namespace {

// The whole run: start-up, the mailer's configuration, the semaphores, the
// task record and the log it names, then the sections the command line asks
// for and the finish.
void RunSteps(ZovStat& s, std::string_view commandTail) {
  StartUp(s, commandTail);
  ReadMailerConfig(s.task, s.mailer, s.log);
  if (s.mailer.kind == formats::MailerKind::None)
    shared::SayOnStderr(
        kProgramName, std::string("none of FD, IM, MCM is set: no mailer's configuration is read, "
                                  "the semaphores are looked for in the current directory") +
                          (s.sw.sendMail ? " and no statistics mail can be sent" : ""));
  GuardSemaphores(s.task, s.mailer, s.log);
  s.ownSemaphore = CreateOwnSemaphore(s.task, s.mailer, s.log, s.heldSemaphore);
  ClearOldWorkFiles(s.task, s.paths, s.dates, s.log);
  const formats::SetupRecord setup = LoadSetupRecord(s.task, s.paths, s.log);
  SwitchLog(s.task, s.dates, setup, s.log);
  s.cdDrives = setup.cdDrives;
  ClearBox();
  SectionParts sections{s.task, s.paths, s.mailer, s.dates, s.sw, s.cdDrives, s.log, s.serial};
  RunSections(sections);
  FinishStatistics(s.sw, s.paths, s.dates, s.log);
  // A step that told of a failure and went on leaves the run's exit code.
  if (s.log.goneOnPast != 0) throw shared::Stop{shared::StopKind::Exit, s.log.goneOnPast};
}

}  // namespace

int RunStatistics(std::string_view commandTail, shared::FailureRecord& failures) {
  if (!shared::DriveMapUsable("zovstat")) return shared::kExitEnvironment;
  ZovStat s;
  int code = 0;
  // The run is one step: a failure is logged and ends it with its number;
  // the steps that end the run early stop it with their code.  Either way
  // ProgramEnd deletes the own semaphore.
  try {
    shared::GuardStep(
        failures, [&] { RunSteps(s, commandTail); },
        [&](const shared::Failure& failure) -> shared::Resume {
          throw shared::Stop{shared::StopKind::Exit, ErrorHandler(s.log, failure)};
        });
  } catch (const shared::Stop& stop) {
    code = stop.code;
  }
  ProgramEnd(s.heldSemaphore, s.ownSemaphore);
  return code;
}

}  // namespace statistics
