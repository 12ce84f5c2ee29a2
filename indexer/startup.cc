#include "indexer/startup.h"

#include "formats/index_records.h"
#include "indexer/errors.h"
#include "indexer/helpers.h"
#include "indexer/open_specs.h"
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
#include "shared/run_checks.h"
#include "shared/screen.h"
#include "shared/system_routines.h"

namespace indexer {
namespace {

// An environment value that names a path: host form turned into DOS form,
// then upper-cased; empty when unset or empty.
std::string PathFromEnv(const char* name) {
  std::optional<std::string> value = platform::GetEnv(name);
  if (!value || value->empty()) return {};
  return UpperAscii(platform::ToDosForm(*value));
}

void RestoreScreen(IndexRun& run) {
  if (run.sw.mono) return;
  platform::PCopy(1, 0);
  platform::Locate(run.savedRow, run.savedCol);
}

}  // namespace

std::string HeaderText(std::string_view longDate) {
  return "\r\n----------  " + std::string(longDate) + " " + std::string(kVersionText) + " working";
}

namespace {

// The start directory and drive, the home directory (ZOVIX, else the start
// directory) and the names of the data files in it.
void SetHomePaths(IndexRun& run) {
  run.startDir = UpperAscii(platform::CurDir());
  run.startDrive = UpperAscii(run.startDir.substr(0, 2) + "\\");
  run.homeDir = PathFromEnv("ZOVIX");
  if (run.homeDir.empty()) run.homeDir = run.startDir;
  AddBackslash(run.homeDir);
  run.filesZov = run.homeDir + "FILES.ZOV";
  run.volumesZov = run.homeDir + "VOLUMES.ZOV";
  run.zovixErr = run.homeDir + "ZOVIX.ERR";
  run.setupZov = run.homeDir + "SETUP.ZOV";
  run.allNodesZov = run.homeDir + "ALLNODES.ZOV";
  run.dirsZov = run.homeDir + "DIRS.ZOV";
  run.newFilesName = run.homeDir + formats::kNewFilesName;
  run.newDirsName = run.homeDir + formats::kNewDirsName;
}

// The switches of the command line; the help text is shown here, before the
// log is opened, so it leaves no ZOVIX.ERR.
void ReadCommandLine(IndexRun& run, std::string_view commandTail) {
  run.commandLineAsGiven = RewriteDashSwitches(commandTail);
  run.commandLine = UpperAscii(run.commandLineAsGiven);
  ReadSwitchFlags(run.commandLine, run.sw);
  if (UpperAscii(commandTail).find("--HELP") != std::string::npos) run.sw.help = true;
  if (run.sw.help) {
    platform::Cls();
    ShowHelp();
  }
}

// The index and the first log are written in the home directory: a run that
// cannot write there ends before it starts, with the reason on standard
// error (there is no log it could go to).
void OpenFirstLog(IndexRun& run) {
  std::string why;
  if (int16_t e = shared::UnwritableDirectory(run.homeDir, why)) {
    shared::SayOnStderr("zovindex", why);
    throw shared::Stop{shared::StopKind::Exit, e};
  }
  run.logName = run.zovixErr;
  run.currentFile = run.logName;
  run.log = platform::File::Open(run.logName, kAppendShared);
}

// Today's texts, the cursor to come back to and the task of the run.
void NoteDateCursorAndTask(IndexRun& run) {
  shared::CurrentMonthAbbrev(run.monthAbbrev);
  platform::DateTime now = platform::Now();
  int16_t year = static_cast<int16_t>(now.year);
  run.longDate =
      shared::LongDateText(static_cast<int16_t>(now.day), static_cast<int16_t>(now.month), year);
  run.headerText = HeaderText(run.longDate);
  run.savedRow = platform::CursorRow();
  run.savedCol = platform::CursorCol();

  TaskId task = TaskFromValue(platform::GetEnv("TASK"));
  run.taskText = task.text;
  run.taskNumber = task.number;
  run.setup.taskNumber = task.number;
}

// The screen page is saved to be put back at the end; a page that cannot be
// saved makes the run /MONO.
void SaveScreenPage(IndexRun& run) {
  if (run.sw.mono) return;
  try {
    platform::PCopy(0, 1);
  } catch (const platform::DosError&) {
    run.sw.mono = true;
  }
}

// Ends the run early after a problem with the temporary directory: the
// header and the line go to the log, the reason to standard error.
[[noreturn]] void EndForTempDirectory(IndexRun& run, const std::string& logged,
                                      const std::string& said, int code) {
  std::string header = run.headerText;
  LogLine(run, header);
  Log(run, LogText("? ", "  " + logged));
  shared::SayOnStderr("zovindex", said);
  run.log.Close();
  RestoreScreen(run);
  throw shared::Stop{shared::StopKind::Exit, code};
}

// The temporary directory (TMP, else TEMP, else the root of the current
// drive), where the work files go; it must be a directory the run can write.
void SetTempDirectory(IndexRun& run) {
  run.tempDir = PathFromEnv("TMP");
  if (run.tempDir.empty()) run.tempDir = PathFromEnv("TEMP");
  if (run.tempDir.empty()) {
    std::string root = UpperAscii(std::string(1, platform::CurrentDrive()) + ":\\");
    run.tempDir = shared::DirExists(root) == -1 ? root : "\\";
  }
  if (shared::DirExists(run.tempDir) != -1) {
    const std::string problem = "Problems with your TEMP-variable, check it please !";
    EndForTempDirectory(run, problem, problem + " (" + run.tempDir + " is not a directory)",
                        shared::kExitEnvironment);
  }
  std::string why;
  if (int16_t e = shared::UnwritableDirectory(run.tempDir, why))
    EndForTempDirectory(run, why, why, e);
}

}  // namespace

void ProgramStart(IndexRun& run, std::string_view commandTail) {
  shared::DetectMultitasker(run.multitasker);
  SetHomePaths(run);
  ReadCommandLine(run, commandTail);
  // From a scheduled event (no terminal) the run shows nothing: what it did
  // is in the log, what went wrong on standard error too.
  platform::QuietUnlessTerminal();
  OpenFirstLog(run);
  NoteDateCursorAndTask(run);
  SaveScreenPage(run);
  SetTempDirectory(run);
}

void MakeTempNames(IndexRun& run) {
  AddBackslash(run.tempDir);
  run.tempDirsName = run.tempDir + "$$$$DIRS.ZOV";
  run.tempWorkName = run.tempDir + "$$$$TEMP.ZOV";
  run.runPrefix = run.tempDir + "$$files.";
  run.mergePrefix = run.tempDir + "$$FILES$.";
  run.mergedName = run.tempDir + "$$$FILES.ZOV";
  platform::Cls();
  ReadWordSwitches(run.commandLine, run.commandLineAsGiven, run.sw);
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
            NumText(ramDiskFree) + " Byte ";
  if (cdromLetter != 0) line += " CD-Rom " + std::string(1, static_cast<char>(cdromLetter)) + ": ";
  if (!line.empty()) line += "detected ";
  return line;
}

void ShowSystemInfo(IndexRun& run) {
  std::string banner(kBannerText);
  platform::PrintAt(1, 1, shared::CenterText(banner, 80), 3);
  platform::PrintAt(2, 1, std::string(80, '\xCD'), 1);
  platform::PrintAt(3, 1, std::string(1680, '\xB2'), 8);
  platform::PrintAt(24, 1, std::string(80, '\xC4'), 1);
  std::string version = " " + std::string(kVersionText) + " ";
  platform::PrintAt(8, 31, shared::CenterText(version, 20), 11);

  std::string system = SystemLine(platform::CpuType(), platform::FpuType(), run.multitasker,
                                  shared::DosVersionText());
  run.timeSliceFlag = run.multitasker != shared::kMultitaskerNone ? -1 : 0;
  int16_t width = static_cast<int16_t>(system.size() + 2);
  std::string centred = shared::CenterText(system, width);
  platform::PrintAt(4, CentredColumn(system.size()), centred, 3);

  int ram = platform::RamDiskLetter();
  int32_t ramFree = ram != 0 ? platform::DiskFreeBytes(ram - 64) : 0;
  std::string device = DeviceLine(ram, ramFree, platform::FirstCdromDrive());
  if (!device.empty()) {
    width = static_cast<int16_t>(device.size());
    centred = shared::CenterText(device, width);
    platform::PrintAt(6, CentredColumn(device.size()), centred, 3);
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
