// The run-wide values of one zovindex run (IndexRun), held as small parts.
// A step takes the parts it reads by const reference and those it changes by
// reference; a step that runs operations under the error handler takes the
// step context, the part the handler works on.  Only the steps that lead a
// phase of the run through its parts take the run.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mailer_setup.h"
#include "formats/password.h"
#include "formats/setup_record.h"
#include "platform/file.h"
#include "shared/mailer_config.h"
#include "shared/step_guard.h"
#include "shared/task_semaphores.h"

namespace indexer {

inline constexpr std::string_view kVersionText = "ZOV_Index v1.18";
inline constexpr std::string_view kBannerText =
    "ZOVINDEX  -  CD-ROM volumes and file index for the ZOVIX file-request system";

inline constexpr int kCdSlots = 10;

// The ten CD-ROM drive slots of a run.
struct CdDriveSlot {
  std::string drive;         // "E:", empty for an unused slot or a dropped drive
  std::string volumeKey;     // 50 characters once the disc was checked
  int16_t volumeNumber = 0;  // 0: the disc is not registered
  std::string cdName;        // the name given under /MORE for the next disc
  int32_t dirBase = 0;       // DIRS.ZOV records before this slot's block
  int32_t dirCount = 0;      // records of this slot's block in DIRS.ZOV
  bool listed = false;       // the block was appended, so the files may follow
  bool ready = false;        // the drive answered when it was checked last
};
using CdDriveSlots = std::array<CdDriveSlot, kCdSlots>;

// The command line and its switch flags (true = given).
struct Switches {
  bool mono = false;
  bool cdImport = false;
  bool more = false;
  bool offline = false;
  bool offlineOnly = false;
  bool help = false;               // /H or /?
  bool deleteReview = false;       // /DELREQ
  std::string baseDir;             // /BASEDIR= value with "\" appended
  std::string baseDrive;           // its first two characters; cleared once used
  std::string commandLine;         // upper-cased, "-" switches rewritten
  std::string commandLineAsGiven;  // the same with the case as given (same length)
};

// What the offline-request steps keep across their parts within one run.
struct OfflineState {
  // The run's offline flag: set by the netmail-request scan when a request
  // message queued a line, so that the mailer is asked to rescan.
  int16_t flag = 0;
  // The MSGID serial of the netmail written last in this run (0: none yet),
  // and whether the record of the last serial failed and was logged.
  uint32_t lastSerial = 0;
  bool serialRecordLogged = false;
  // The message numbers taken in the netmail directory: read from it once a
  // run, then kept up to date with the messages the run writes.
  std::string numbersDir;
  std::set<int> numbers;
};

// The program's task, the multitasker it runs under and the shared loop
// counter of the long loops.
struct RunTask {
  std::string taskText = "1";
  int16_t taskNumber = 1;
  int16_t multitasker = 0;
  int16_t timeSliceFlag = 0;  // -1: give up time slices
  int32_t loopCounter = 0;    // raised by the long loops, reset by ReleaseTimeSlice
};

// The start and home directories (ending in "\") and the data files in the
// home directory.
struct RunPaths {
  std::string startDir;    // "C:\WORK"
  std::string startDrive;  // "C:\"
  std::string homeDir;     // ZOVIX or the start directory
  std::string filesZov, volumesZov, zovixErr, setupZov, allNodesZov, dirsZov;
  // The index pair is written under these names and put in place together.
  std::string newDirsName;   // DIRS.$$$
  std::string newFilesName;  // FILES.$$$
};

// The temporary directory and the work files in it.
struct WorkFiles {
  std::string tempDir;
  std::string tempDirsName;  // $$$$DIRS.ZOV
  std::string tempWorkName;  // $$$$TEMP.ZOV
  std::string runPrefix;     // $$files.
  std::string mergePrefix;   // $$FILES$.
  std::string mergedName;    // $$$FILES.ZOV
};

// Today's texts.
struct RunDates {
  std::string monthAbbrev;
  std::string longDate;
};

// The open log, its header and the file that error lines name.
struct RunLog {
  platform::File file;
  std::string name;
  std::string currentFile;  // the file named by error lines
  std::string headerText;   // the line that opens the run's part of the log
};

// What a step run under the error handler touches: the log the handler
// writes the error line to (and the file the line names), what the handler
// decides by, and what the step guard took.
struct StepContext {
  RunLog log;
  int16_t lastError = 0;
  int16_t error24Count = 0;  // device timeouts tried again in this run
  // The first error a step failed with (the run went on or ended): the exit
  // code of a run that WayOut::failedStart does not name.
  std::optional<shared::Failure> firstFailure;
  shared::FailureRecord failures;  // what the step guard took
};

// What the way out removes and the code of a run that could not start.
struct WayOut {
  std::string ownSemaphore;
  shared::TaskSemaphore heldSemaphore;  // the own semaphore once this run holds it
  int16_t failedStart = 0;              // the error that kept the run from its job: the exit code
};

// Where the cursor stood when the run began, to be put back at the end.
struct ScreenState {
  int savedRow = 1, savedCol = 1;
};

// What the CD-ROM volume phase keeps between the drives.
struct VolumePhase {
  std::string mediaLabel, mediaSerial, mediaFsType;
  int32_t highestVolume = 0;
  bool damageLogged = false;  // VOLUMES.ZOV's damage is logged once a run
  bool driveChecked = false;  // a CD-ROM drive has been checked in this run
};

// DIRS.ZOV (under its new name), open from the directory lists to the file
// index, the password verifiers made for its records, and what the lists
// named that is missing.
struct DirectoryOutput {
  platform::File file;
  formats::PasswordVerifierCache passwords;
  int32_t missingListed = 0;  // list files and listed directories that are not there
};

// The runs of file records that the index and the volume lists are sorted
// from.
struct FileRuns {
  int32_t number = 0;   // 0 before the first run
  int32_t records = 0;  // records in the current run
  platform::File file;
  std::vector<uint8_t> buffer;  // the records of the current run, written when it closes
  std::string target;           // FILES.ZOV (under its new name) or a CD_VOL list
  std::string targetShown;      // the name the log gives the target
};

// The one state of a run: built by the start-up, handed to the steps.
struct IndexRun {
  RunTask task;
  RunPaths paths;
  Switches sw;
  RunDates dates;
  StepContext step;
  WayOut wayOut;
  ScreenState screen;
  WorkFiles work;
  shared::MailerSettings mailer;  // what the mailer's configuration gave
  formats::SetupRecord setup;
  CdDriveSlots slots;
  VolumePhase volumes;
  DirectoryOutput dirs;
  FileRuns runs;
  OfflineState offline;
};

}  // namespace indexer
