// The run-wide values of one zovstat run (ZovStat), held as small parts, and
// the signal with which a run takes its way out.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mailer_setup.h"
#include "formats/setup_record.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "shared/mailer_config.h"
#include "shared/task_semaphores.h"

namespace statistics {

inline constexpr std::string_view kProgramName = "zovstat";
inline constexpr std::string_view kVersionText = "ZOVStat v1.18";
inline constexpr std::string_view kBannerText =
    "ZOVSTAT  -  top-ten bulletins and download counters for ZOVIX";

// Exit codes of the run's own refusals.
inline constexpr int16_t kExitOtherProgramActive = 255;
inline constexpr int16_t kExitNoTaskRecord = 255;
inline constexpr int16_t kExitSetupMissing = 254;
inline constexpr int16_t kExitNoKnownWord = 64;

// The command line: the upper-cased tail and the words found in it.
struct Switches {
  std::string commandLine;
  bool help = false;
  bool yesterday = false;  // YD
  bool monthly = false;    // MONTHLY
  bool overall = false;    // TU
  bool files = false;      // YF
  bool downloads = false;  // DL
  bool kill = false;       // KILL (with or without a number)
  int16_t killDays = 0;    // the number after the first KILL
  bool sendMail = false;   // SM
  // Blank-separated words of the command line in which no word above
  // stands.
  std::vector<std::string> unknownWords;
  bool AnyWord() const {
    return yesterday || monthly || overall || files || downloads || kill || sendMail;
  }
};

// Today, yesterday and the month texts of the run.
struct RunDates {
  platform::DateTime today;
  std::string longDate;
  std::string monthAbbrev;  // the program's own table ("Mai" for May)
  bool firstOfMonth = false;
  std::string lastMonthAbbrev;  // on the first of a month only
  int yesterdayDay = 0, yesterdayMonth = 0, yesterdayYear = 0;
  std::string todayCallDate;      // MM-DD-YYYY, as the node records store it
  std::string yesterdayCallDate;  // MM-DD-YYYY
  std::string yesterdayShown;     // DD.MM.YYYY, as the bulletins show it
};

// Directories (ending in "\") and the data and work file names.
struct RunPaths {
  std::string homeDir;  // empty: the current directory
  std::string workDir;
  std::string setupZov, allNodes, zovixRq, zovixReqAll;
  std::string servedBatch;     // zovix.rq taken aside while it is counted
  std::string servedJournal;   // what has been done with the batch
  std::string monthImage;      // ALLNODES.ZOV as it stood when the month was closed
  std::string countFile;       // reqftmp1.zov
  std::string countFileOld;    // reqftmp2.zov, only deleted
  std::string monthlyArchive;  // on the first of a month
};

// The open log and the texts the error lines take.
struct RunLog {
  platform::File file;
  std::string name = "zovix.err";
  std::string currentFile;   // the file opened last, named by error lines
  bool failureTold = false;  // the step that raised the failure said it on standard error
  int16_t goneOnPast = 0;    // the first failure a step told of and went on past
};

// The last statistics mail of the run, so that the next one gets its own
// MSGID.
struct MailSerial {
  std::string last;
};

// The program, its task and the machine it runs on.
struct RunTask {
  std::string versionText{kVersionText};
  std::string taskText = "1";
  int16_t taskNumber = 1;
  std::string taskEnv;  // TASK as it stands (the MSGID serial ends in it)
  int16_t multitasker = 0;
};

// The CD-ROM drive entries of the task record ("E:"), whose FILES.BBS lists
// are never rewritten.
using CdDriveEntries = std::array<std::string, formats::SetupRecord::kCdDriveSlots>;

struct ZovStat {
  RunTask task;
  Switches sw;
  RunDates dates;
  RunPaths paths;
  shared::MailerSettings mailer;  // what the mailer's configuration gave
  RunLog log;
  CdDriveEntries cdDrives;
  std::string ownSemaphore;  // set once the semaphore check has passed
  // The own semaphore while this run holds it.
  shared::TaskSemaphore heldSemaphore;
  MailSerial serial;
};

}  // namespace statistics
