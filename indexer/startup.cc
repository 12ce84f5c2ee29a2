#include "indexer/startup.h"

#include "formats/field.h"
#include "formats/index_records.h"
#include "formats/text_rules.h"
#include "indexer/errors.h"
#include "indexer/progress_box.h"
#include "indexer/run_log.h"
#include "indexer/switches.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/machine.h"
#include "platform/media.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/date_text.h"
#include "shared/month_abbrev.h"
#include "shared/multitasker.h"
#include "shared/open_specs.h"
#include "shared/run_checks.h"
#include "shared/run_log.h"
#include "shared/screen.h"
#include "shared/system_routines.h"

namespace indexer {
namespace {

constexpr std::string_view kKnownSwitches =
    "/MONO /CDIMPORT /MORE /OFFLINE /OFFLINEONLY /BASEDIR=DIR /DELREQ /H /?";

// An environment value that names a path: host form turned into DOS form,
// then upper-cased; empty when unset or empty.
std::string PathFromEnv(const char* name) {
  std::optional<std::string> value = platform::GetEnv(name);
  if (!value || value->empty()) return {};
  return formats::UpperAscii(platform::ToDosForm(*value));
}

void RestoreScreen(const Switches& sw, const ScreenState& screen) {
  if (sw.mono) return;
  platform::PCopy(1, 0);
  platform::Locate(screen.savedRow, screen.savedCol);
}

}  // namespace

std::string HeaderText(std::string_view longDate) {
  return "\r\n----------  " + std::string(longDate) + " " + std::string(kVersionText) + " working";
}

namespace {

// The start directory and drive and the home directory (ZOVIX, else the
// start directory) with the names of the data files in it.
void SetHomePaths(RunPaths& paths) {
  paths.startDir = formats::UpperAscii(platform::CurDir());
  paths.startDrive = formats::UpperAscii(paths.startDir.substr(0, 2) + "\\");
  paths.homeDir = PathFromEnv("ZOVIX");
  if (paths.homeDir.empty()) paths.homeDir = paths.startDir;
  formats::AddBackslash(paths.homeDir);
  NameDataFiles(paths);
}

// The switches of the command line; the help text is shown here, before the
// log is opened, so it leaves no ZOVIX.ERR.
void ReadCommandLine(Switches& sw, std::string_view commandTail) {
  sw.commandLineAsGiven = RewriteDashSwitches(commandTail);
  sw.commandLine = formats::UpperAscii(sw.commandLineAsGiven);
  ReadSwitchFlags(sw.commandLine, sw);
  if (formats::UpperAscii(commandTail).find("--HELP") != std::string::npos) sw.help = true;
  if (sw.help) {
    platform::Cls();
    ShowHelp();
  }
  for (const std::string& word : UnknownSwitchWords(commandTail))
    shared::SayOnStderr("zovindex", "unknown switch " + word +
                                        " ignored (known: " + std::string(kKnownSwitches) + ")");
}

// The index and the first log are written in the home directory: a run that
// cannot write there ends before it starts, with the reason on standard
// error (there is no log it could go to).
void OpenFirstLog(const RunPaths& paths, RunLog& log) {
  std::string why;
  if (int16_t e = shared::UnwritableDirectory(paths.homeDir, why)) {
    shared::SayOnStderr("zovindex", why);
    throw shared::Stop{shared::StopKind::Exit, e};
  }
  log.name = paths.zovixErr;
  log.currentFile = log.name;
  log.file = platform::File::Open(log.name, shared::kAppendShared);
}

// Today's texts and the header of the run's part of the log.
void NoteDates(RunDates& dates, RunLog& log) {
  shared::CurrentMonthAbbrev(dates.monthAbbrev);
  platform::DateTime now = platform::Now();
  int16_t year = static_cast<int16_t>(now.year);
  dates.longDate =
      shared::LongDateText(static_cast<int16_t>(now.day), static_cast<int16_t>(now.month), year);
  log.headerText = HeaderText(dates.longDate);
}

// The cursor to come back to at the end.
void NoteCursor(ScreenState& screen) {
  screen.savedRow = platform::CursorRow();
  screen.savedCol = platform::CursorCol();
}

// The task of the run, which the task record is looked up by.
void NoteTask(RunTask& task, formats::SetupRecord& setup) {
  TaskId id = TaskFromValue(platform::GetEnv("TASK"));
  task.taskText = id.text;
  task.taskNumber = id.number;
  setup.taskNumber = id.number;
}

// The screen page is saved to be put back at the end; a page that cannot be
// saved makes the run /MONO.
void SaveScreenPage(Switches& sw) {
  if (sw.mono) return;
  try {
    platform::PCopy(0, 1);
  } catch (const platform::DosError&) {
    sw.mono = true;
  }
}

// Ends the run early after a problem with the temporary directory: the
// header and the line go to the log, the reason to standard error.
[[noreturn]] void EndForTempDirectory(RunLog& log, const Switches& sw, const ScreenState& screen,
                                      const std::string& logged, const std::string& said,
                                      int code) {
  std::string header = log.headerText;
  LogLine(log, header);
  Log(log, shared::LogText("? ", "  " + logged));
  shared::SayOnStderr("zovindex", said);
  log.file.Close();
  RestoreScreen(sw, screen);
  throw shared::Stop{shared::StopKind::Exit, code};
}

// The temporary directory (TMP, else TEMP, else the root of the current
// drive), where the work files go; it must be a directory the run can write.
void SetTempDirectory(WorkFiles& work, RunLog& log, const Switches& sw, const ScreenState& screen) {
  std::string& tempDir = work.tempDir;
  tempDir = PathFromEnv("TMP");
  if (tempDir.empty()) tempDir = PathFromEnv("TEMP");
  if (tempDir.empty()) {
    std::string root = formats::UpperAscii(std::string(1, platform::CurrentDrive()) + ":\\");
    tempDir = shared::DirExists(root) == -1 ? root : "\\";
  }
  if (shared::DirExists(tempDir) != -1) {
    const std::string problem = "Problems with your TEMP-variable, check it please !";
    EndForTempDirectory(log, sw, screen, problem, problem + " (" + tempDir + " is not a directory)",
                        shared::kExitEnvironment);
  }
  std::string why;
  if (int16_t e = shared::UnwritableDirectory(tempDir, why))
    EndForTempDirectory(log, sw, screen, why, why, e);
}

}  // namespace

void NameDataFiles(RunPaths& paths) {
  const std::string& home = paths.homeDir;
  paths.filesZov = home + "FILES.ZOV";
  paths.volumesZov = home + "VOLUMES.ZOV";
  paths.zovixErr = home + "ZOVIX.ERR";
  paths.setupZov = home + "SETUP.ZOV";
  paths.allNodesZov = home + "ALLNODES.ZOV";
  paths.dirsZov = home + "DIRS.ZOV";
  paths.newFilesName = home + formats::kNewFilesName;
  paths.newDirsName = home + formats::kNewDirsName;
}

WorkFiles WorkFilesIn(const std::string& tempDir) {
  WorkFiles work;
  work.tempDir = tempDir;
  work.tempDirsName = tempDir + "$$$$DIRS.ZOV";
  work.tempWorkName = tempDir + "$$$$TEMP.ZOV";
  work.runPrefix = tempDir + "$$files.";
  work.mergePrefix = tempDir + "$$FILES$.";
  work.mergedName = tempDir + "$$$FILES.ZOV";
  return work;
}

void ProgramStart(IndexRun& run, std::string_view commandTail) {
  shared::DetectMultitasker(run.task.multitasker);
  SetHomePaths(run.paths);
  ReadCommandLine(run.sw, commandTail);
  // From a scheduled event (no terminal) the run shows nothing: what it did
  // is in the log, what went wrong on standard error too.
  platform::QuietUnlessTerminal();
  OpenFirstLog(run.paths, run.step.log);
  NoteDates(run.dates, run.step.log);
  NoteCursor(run.screen);
  NoteTask(run.task, run.setup);
  SaveScreenPage(run.sw);
  SetTempDirectory(run.work, run.step.log, run.sw, run.screen);
}

void MakeTempNames(WorkFiles& work, Switches& sw) {
  std::string tempDir = work.tempDir;
  formats::AddBackslash(tempDir);
  work = WorkFilesIn(tempDir);
  platform::Cls();
  ReadWordSwitches(sw.commandLine, sw.commandLineAsGiven, sw);
}

std::string SystemLine(int cpu, int fpu, int16_t multitasker, std::string_view dosVersion) {
  std::string line = " CPU 80" + std::to_string(cpu) + " ";
  if (fpu > 0) line += " FPU " + std::to_string(fpu) + " ";
  switch (multitasker) {
    case shared::kMultitaskerDesqview: line += " Multitasker Desqview "; break;
    case shared::kMultitaskerWindows: line += " Multitasker Windows "; break;
    case shared::kMultitaskerOs2: line += " Multitasker OS/2 "; break;
    default: break;
  }
  std::string version(dosVersion);
  if (version.find("20.") != std::string::npos) {
    int minor = 0;
    if (version.size() >= 2) minor = std::atoi(version.substr(version.size() - 2).c_str());
    if (minor > 29) line += "Warp 3";
    else line += "2." + (version.size() > 3 ? version.substr(3) : std::string());
    line += " (DOS) ";
  } else {
    line += " DOS " + version + " ";
  }
  return line;
}

std::string DeviceLine(int ramDiskLetter, int32_t ramDiskFree, int cdromLetter) {
  std::string line;
  if (ramDiskLetter != 0)
    line += " Ramdisk " + std::string(1, static_cast<char>(ramDiskLetter)) + ":" +
            formats::NumText(ramDiskFree) + " Byte ";
  if (cdromLetter != 0) line += " CD-Rom " + std::string(1, static_cast<char>(cdromLetter)) + ": ";
  if (!line.empty()) line += "detected ";
  return line;
}

void ShowSystemInfo(RunTask& task) {
  std::string banner(kBannerText);
  platform::PrintAt(1, 1, shared::CenterText(banner, 80), 3);
  platform::PrintAt(2, 1, std::string(80, '\xCD'), 1);
  platform::PrintAt(3, 1, std::string(1680, '\xB2'), 8);
  platform::PrintAt(24, 1, std::string(80, '\xC4'), 1);
  std::string version = " " + std::string(kVersionText) + " ";
  platform::PrintAt(8, 31, shared::CenterText(version, 20), 11);

  std::string system = SystemLine(platform::CpuType(), platform::FpuType(), task.multitasker,
                                  shared::DosVersionText());
  task.timeSliceFlag = task.multitasker != shared::kMultitaskerNone ? -1 : 0;
  int16_t width = static_cast<int16_t>(system.size() + 2);
  std::string centred = shared::CenterText(system, width);
  platform::PrintAt(4, shared::CentredColumn(system.size()), centred, 3);

  int ram = platform::RamDiskLetter();
  int32_t ramFree = ram != 0 ? platform::DiskFreeBytes(ram - 64) : 0;
  std::string device = DeviceLine(ram, ramFree, platform::FirstCdromDrive());
  if (!device.empty()) {
    width = static_cast<int16_t>(device.size());
    centred = shared::CenterText(device, width);
    platform::PrintAt(6, shared::CentredColumn(device.size()), centred, 3);
  }
  DrawProgressBox();
}

void ShowHelp() {
  platform::PrintLine(kBannerText);
  platform::PrintLine();
  platform::PrintLine(" possible switches:");
  static const char* const kLines[] = {
      " ZOVINDEX /H(ELP)        this help",
      " ZOVINDEX /MONO          ZOVINDEX works in monochrome mode",
      " ZOVINDEX /CDIMPORT      ZOVINDEX imports new CD-ROM-volume(s)",
      "                         only once per CD-ROM-drive",
      " ZOVINDEX /MORE          ZOVINDEX imports new CD-ROM-volume(s)",
      "                         interactively for each CD-ROM-drive",
      " ZOVINDEX /OFFLINE       works on offline requests after indexing",
      " ZOVINDEX /OFFLINEONLY   works on offline requests w/o indexing",
  };
  for (const char* line : kLines) platform::PrintLine(line);
  throw shared::Stop{shared::StopKind::Exit, 0};
}

}  // namespace indexer
