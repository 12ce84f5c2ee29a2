// The state of one ZOVIX run (RequestSession), held in parts that the steps
// take one by one: what a step reads it takes as const&, what it changes as
// &.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "formats/mailer_setup.h"
#include "formats/node_records.h"
#include "formats/password.h"
#include "formats/setup_record.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "requests/candidate_dirs.h"
#include "requests/limits.h"
#include "requests/message_ids.h"
#include "requests/step.h"
#include "shared/mailer_config.h"
#include "shared/task_semaphores.h"

namespace requests {

inline constexpr const char* kVersionText = "Zovix v1.18";
inline constexpr int kMaxCallerAddresses = 10;  // filled by the hand-over
inline constexpr int kCallerAddressSlots = 12;  // tested by the directory classes
inline constexpr int kMaxMagicEntries = 100;
inline constexpr int kMessageBlockSize = 2221;
inline constexpr int kTemplateRecordSize = 304;
inline constexpr int kTemplateCount = 10;

// One slot of the requested-name list: the name and the password that the
// caller gave with it (after " !").  Every name keeps its own password.
struct RequestedName {
  std::string name;
  std::string password;
};

// A file counted for the current requested name (duplicate test).
struct CountedFile {
  std::string path;  // upper case
  int32_t size = 0;
  std::string stamp;  // YYYYMMDDhhmm, empty when unknown
};

// What start-up takes from the environment and the command line.
struct Invocation {
  std::string versionText = kVersionText;
  std::string taskText = "1";
  int16_t taskNumber = 1;
  std::string taskEnv;             // TASK exactly as set (TIC file names)
  std::string commandTail;         // leading blanks gone, a-z upper-cased
  std::string commandTailAsGiven;  // the same characters in the spelling given
  bool srif = false;
  std::string longDate;
};

// The home and current directories and the data files in the home directory.
struct RunPaths {
  std::string currentDir;  // ends in "\"
  std::string homeDir;     // ends in "\"
  std::string setupPath, allnodesPath, mesamisPath, filesPath, dirsPath, rqPath;
  std::string cdVolStem, cdDirStem;
};

// The mailer that started the run and what its configuration holds (with
// no mailer, the mailer directory is the current directory), and the maxima
// of matches and names.
struct MailerContext : shared::MailerSettings {
  std::string responsePrefix;   // "+" or empty
  bool ownZoneMatched = false;  // an own address in the caller's first zone
  int16_t ownAkaCount = 1;      // own addresses used
  int16_t maxMatchesPerName = 20;
  int16_t maxNames = 50;
};

// The caller as the mailer hands it over.
struct Caller {
  std::string speedText = "300";
  int16_t cps = 30;
  std::array<std::string, kCallerAddressSlots + 1> addresses;  // 1-based
  int addressCount = 0;
  std::string mainAddress;
  std::string sysop;
  std::string location;
  int16_t callCost = 0;
  int secured = 0;
  int listed = 0;
  std::string requestListPath, responseListPath, remoteInfoPath;
};

// The task semaphores: another program of the family active, and our own.
struct Semaphores {
  int busy = 0;
  int16_t busyTask = 0;
  std::string ownPath;
  shared::TaskSemaphore held;  // the own semaphore while this run holds it
};

// The task's record of SETUP.ZOV and the settings taken from it.
struct TaskSetup {
  formats::SetupRecord record;
  bool cdromFlag = false;
  int16_t offlineMode = 0;
  std::string helpFilePath;  // cleaned, DOS form
  std::string helpName;      // the name formats::SplitPathName gives the field
  std::string ruleLine;      // " " + 75 "_" + CR LF

  int16_t LogLevel() const { return record.logLevel; }
};

// The report's texts: the message block, the templates, the trailer, the
// refusal text of the request and the status-screen session line.
struct Texts {
  std::map<int, std::string> byPosition;                  // prepared MessageTextBlock texts
  std::array<std::string, kTemplateCount + 1> templates;  // 1-based
  std::string trailer;
  std::string refusal;
  std::string sessionLine;  // status-screen line: label, secured, listed

  // The prepared text of the message block (empty when messages.zov was
  // missing).
  const std::string& Text(MessageId id) const;
  // A record of TEMPLATE.ZOV as read (and filled in where the run fills it).
  std::string& Template(TemplateId id) { return templates[static_cast<int>(id)]; }
  const std::string& Template(TemplateId id) const { return templates[static_cast<int>(id)]; }
};

// The caller's statistics record of ALLNODES.ZOV, the file it lives in and
// the lock held over it from the read to the write-back; the node limits.
struct NodeState {
  std::string systemName;
  bool nodeLimits = false;          // the caller's own limits are taken
  formats::NodeStatsRecord record;  // the caller's record in memory
  formats::NodeStatsRecord asRead;  // as found (or created) at the set-up
  int32_t recordNumber = 0;
  bool loaded = false;
  std::string runFilesBbsFlag;  // "Y" or other
  std::string runTicPassword;
  std::string runTicArea;
  platform::File allnodes;
  std::optional<platform::RegionLock> callerLock;  // on allnodes
  bool writeBackTried = false;  // the report's completion tried to write the record back
};

// The requested names and the magic list.
struct RequestList {
  std::vector<RequestedName> names = std::vector<RequestedName>(1);  // slot 0 scratch
  int16_t count = 0;
  std::vector<std::string> magic;
  bool handled = false;
  int16_t passwordCounter = 0;
};

// The index a search pass reads (FILES.ZOV or a volume's list), the
// listings of the candidates' directories and the names not found.
struct IndexSearch {
  int pass = 0;  // 0 FILES.ZOV, 1 a volume
  std::string path, dirListPath;
  platform::File file, dirListFile;
  bool open = false;
  CandidateDirectories candidateDirs;  // listed once per directory per search
  std::string offlineText;             // offline-request lines of the names not found
};

// The state of the search for one requested name.
struct NameSearch {
  bool noticeWritten = false;
  bool tooMany = false;
  std::vector<CountedFile> countedFiles;
  bool refused = false;

  // A new name starts with nothing counted, no notice and no refusal.
  void Reset() {
    noticeWritten = false;
    tooMany = false;
    countedFiles.clear();
    refused = false;
  }
};

// What this call has admitted and used.
struct CallTotals {
  std::vector<std::string> admittedPaths;  // AdmittedPathList, in order
  int16_t filesThisCall = 0;
  int32_t kbThisCall = 0;
  int16_t minutesThisCall = 0;
};

// What zovix.rq held for the caller when it was read (once per call; the
// file is only written at the end of the call).
struct ReceivedBefore {
  bool loaded = false;
  std::string address;                    // upper case
  std::unordered_set<std::string> paths;  // upper case
};

// What the run writes for the mailer and the caller: the response list, the
// report and its packets, the sysop's copy, the sent-files list, the
// sent-file lines of zovix.rq and the TIC files.
struct Outputs {
  platform::File responseList;
  std::string monthAbbrev;
  int16_t packetCounter = 0;
  platform::File packet;
  platform::File sysopCopy;
  bool sysopCopyOpen = false;
  bool packetOpen = false;
  std::string report;
  std::string reportPacketPath;  // the report packet and its response line
  std::string reportPacketLine;
  std::string sysopCopyPath;
  std::string sentListPath;
  platform::File sentList;
  bool sentListEmptyMark = false;
  std::string sentFileLines;
  int16_t ticCounter = 0;
  // The response lines of each file listed and booked (with its TIC file's
  // line before it), and those TIC files: a run that ends at once takes
  // them back, as it books nothing.
  std::vector<std::string> listedFileLines;
  std::vector<std::string> listedTics;
  // A TIC file written for a file not listed yet: it goes when the run ends
  // before its file is listed.
  std::string unlistedTic;
};

// The state of one run, in parts; a step takes the parts it reads and
// changes.  The few routines that take the whole state run the request in
// its order (zovix), fill or finish most parts at once (start-up, the
// caller and its node, the report's start, the finish), or admit a file,
// which touches nearly every part: the name loop, the search passes and
// the admission with its limits.
struct RequestSession {
  Invocation run;
  RunPaths paths;
  MailerContext mailer;
  Caller caller;
  Semaphores semaphores;
  TaskSetup setup;
  Limits limits;
  StepContext step;       // what the steps' error handlers touch
  int notServedCode = 0;  // the exit code of a run that could not serve the call
  Texts texts;
  NodeState node;
  RequestList request;
  IndexSearch index;
  NameSearch search;
  CallTotals totals;
  ReceivedBefore receivedBefore;
  formats::PasswordVerifierCache passwords;
  Outputs outputs;

  int16_t LogLevel() const { return setup.LogLevel(); }
};

}  // namespace requests
