// The run-wide values of one zovindex run.  One straight sequence of steps
// works on this state; every step module takes the run by reference.
#pragma once
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mailer_setup.h"
#include "formats/password.h"
#include "formats/setup_record.h"
#include "platform/file.h"
#include "shared/step_guard.h"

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

// Which mailer the run works beside, and what its configuration gave.
using formats::MailerKind;

struct MailerSettings {
  MailerKind kind = MailerKind::None;
  std::string mailerDir;   // the variable's value with "\" appended
  std::string configFile;  // full name of SETUP.FD / FD.SYS / MCMAILn.cfg
  std::string systemDir;
  std::string netmailDir;
  std::string semaphoreDir;
  std::string mainAddress;
  std::vector<std::string> akas;  // McMail: every AKA line's address, the first one first
};

// The switch flags of the command line (true = given).
struct Switches {
  bool mono = false;
  bool cdImport = false;
  bool more = false;
  bool offline = false;
  bool offlineOnly = false;
  bool help = false;          // /H or /?
  bool deleteReview = false;  // /DELREQ
  std::string baseDir;        // /BASEDIR= value with "\" appended
  std::string baseDrive;      // its first two characters; cleared once used
};

// What the offline-request steps keep across their parts within one run.
struct OfflineState {
  // The run's offline flag: set by the netmail-request scan when a request
  // message queued a line, so that the mailer is asked to rescan.
  int16_t flag = 0;
  // The MSGID serial of the netmail written last in this run (0: none yet).
  uint32_t lastSerial = 0;
  // The message numbers taken in the netmail directory: read from it once a
  // run, then kept up to date with the messages the run writes.
  std::string numbersDir;
  std::set<int> numbers;
};

struct IndexRun {
  // --- start-up (directories end in "\")
  std::string startDir;    // "C:\WORK"
  std::string startDrive;  // "C:\"
  std::string homeDir;     // ZOVIX or the start directory
  std::string filesZov, volumesZov, zovixErr, setupZov, allNodesZov, dirsZov;
  std::string commandLine;         // upper-cased, "-" switches rewritten
  std::string commandLineAsGiven;  // the same with the case as given (same length)
  std::string monthAbbrev;
  std::string longDate;
  std::string headerText;
  int savedRow = 1, savedCol = 1;
  std::string taskText = "1";
  int16_t taskNumber = 1;
  Switches sw;
  int16_t multitasker = 0;
  int16_t timeSliceFlag = 0;  // -1: give up time slices
  int32_t loopCounter = 0;    // the shared loop counter of the long loops

  // --- temporary directory and work files
  std::string tempDir;
  std::string tempDirsName;  // $$$$DIRS.ZOV
  std::string tempWorkName;  // $$$$TEMP.ZOV
  std::string runPrefix;     // $$files.
  std::string mergePrefix;   // $$FILES$.
  std::string mergedName;    // $$$FILES.ZOV

  // --- the index pair is written under these names and put in place together
  std::string newDirsName;   // DIRS.$$$
  std::string newFilesName;  // FILES.$$$

  // --- log and error handling
  platform::File log;
  std::string logName;
  std::string currentFile;  // the file named by error lines
  int16_t stepMarker = 0;
  int16_t lastError = 0;
  int16_t error24Count = 0;
  std::string ownSemaphore;
  bool closingDown = false;
  int16_t failedStart = 0;         // the error that kept the run from its job: the exit code
  shared::FailureRecord failures;  // what the step guard took

  // --- configuration
  MailerSettings mailer;
  formats::SetupRecord setup;
  std::array<CdDriveSlot, kCdSlots> slots;

  // --- volume phase
  std::string mediaLabel, mediaSerial, mediaFsType;  // kept between drives
  int32_t highestVolume = 0;
  bool volumesDamageLogged = false;  // VOLUMES.ZOV's damage is logged once a run

  // --- directory list: DIRS.ZOV (under its new name) open from the directory
  // lists to the file index
  platform::File dirsFile;

  // --- file runs
  int32_t runNumber = 0;   // 0 before the first run
  int32_t runRecords = 0;  // records in the current run
  platform::File runFile;
  std::vector<uint8_t> runBuffer;  // the records of the current run, written when it closes
  std::string runTarget;           // FILES.ZOV (under its new name) or a CD_VOL list
  std::string runTargetShown;      // the name the log gives the target

  formats::PasswordVerifierCache passwords;

  // --- offline-request steps
  OfflineState offline;
};

}  // namespace indexer
