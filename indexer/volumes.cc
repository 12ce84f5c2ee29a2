#include "indexer/volumes.h"

#include <array>
#include <optional>
#include <vector>

#include "formats/field.h"
#include "formats/index_records.h"
#include "formats/text_rules.h"
#include "formats/volume_line.h"
#include "indexer/errors.h"
#include "indexer/file_index.h"
#include "indexer/file_routines.h"
#include "indexer/progress_box.h"
#include "indexer/questions.h"
#include "indexer/read_dirs.h"
#include "indexer/run_log.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "shared/open_specs.h"
#include "shared/run_checks.h"
#include "shared/run_log.h"
#include "shared/screen.h"
#include "shared/step_guard.h"
#include "shared/system_routines.h"

namespace indexer {
namespace {

using formats::DirectoryClass;
using formats::DirectoryRecord;

constexpr size_t kListingPiece = 16384;

// Whether the slot's disc takes part in the lookup and the import.
bool Usable(const CdDriveSlot& slot) { return !slot.drive.empty() && slot.ready; }

// The start directory of a slot's import: the /BASEDIR= directory once, for
// the first disc imported from its drive, else the root.
std::string StartDirectory(Switches& sw, RunLog& log, const CdDriveSlot& slot) {
  std::string root = slot.drive.substr(0, 2);
  if (sw.baseDrive.empty() || formats::UpperAscii(sw.baseDrive) != formats::UpperAscii(root))
    return root;
  std::string start = sw.baseDir;
  sw.baseDrive.clear();
  if (shared::DirExists(start) != -1) {
    Log(log, shared::LogText("? ", "  " + sw.baseDir + " not found, CD-ROM " + slot.drive +
                                       " is read from its root"));
    return root;
  }
  return start;
}

// Why the import of a disc ends before the disc is registered: the reason
// said on standard error (empty: the error of the step that failed), and
// whether the log has said already that the disc is not imported.
struct DroppedImport {
  std::string reason;
  bool logged = false;
};

// The directory walk's queue: the CD_DIR list, written as directories are
// found and read back as they are entered.
struct DirectoryQueue {
  platform::File& list;
  const std::string& listName;
  int32_t written = 0;  // directories queued
  int32_t taken = 0;    // directories taken from the queue
};

// One directory more than a DIRS.ZOV block holds: the disc is not imported.
DroppedImport TooManyOnDisc(RunLog& log, const CdDriveSlot& slot) {
  const std::string most = "more than " + std::to_string(kMaxDirectories) + " directories";
  Log(log, shared::LogText("? ", "  " + most + " on CD-ROM " + slot.drive + ", not imported !"));
  return {most, true};
}

// Queues the subdirectories of the current directory (current is its path
// with a trailing backslash).  Paths too long for a record are left out; one
// directory too many drops the import of the disc (logged).
std::optional<DroppedImport> QueueSubdirectories(const WorkFiles& work, RunLog& log,
                                                 const CdDriveSlot& slot,
                                                 const std::string& current, DirectoryQueue& queue,
                                                 platform::File& channel40) {
  log.currentFile = work.tempWorkName;
  ReadDirs("*.*", platform::kAttrDirectory, work.tempWorkName, channel40);
  channel40.Close();
  if (!platform::Exists(work.tempWorkName)) return std::nullopt;
  platform::File names = platform::File::Open(work.tempWorkName, shared::kTextReadShared);
  if (names.Lof() == 0) return std::nullopt;
  while (!names.Eof()) {
    std::string name = names.LineInput();
    if (name.empty() || name[0] == '.') continue;
    std::string path = current + name + "\\";
    if (path.size() > DirectoryRecord::kPathWidth) {
      Log(log, shared::LogText("? ", "  " + path + " is longer than 64 characters, left out"));
      continue;
    }
    if (queue.written >= kMaxDirectories) return TooManyOnDisc(log, slot);
    ++queue.written;
    log.currentFile = queue.listName;
    auto bytes = DirectoryRecord::Make(path, static_cast<int16_t>(queue.written),
                                       DirectoryClass::Unrestricted)
                     .Bytes();
    queue.list.Put(queue.written, bytes);
  }
  return std::nullopt;
}

// Makes the next queued directory that can be entered the current one;
// current becomes its path with a trailing backslash.  False when the queue
// is used up.
bool EnterNextQueued(RunLog& log, char letter, DirectoryQueue& queue, std::string& current) {
  for (;;) {
    ++queue.taken;
    if (queue.taken > queue.written) return false;
    std::array<uint8_t, DirectoryRecord::kSize> bytes{};
    queue.list.Get(queue.taken, bytes);
    std::string path = DirectoryRecord::Parse(bytes).Path();
    std::string dir =
        path.size() > 3 && path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
    try {
      platform::ChDir(dir);
      current = platform::CurDir(letter);
      formats::AddBackslash(current);
      return true;
    } catch (const platform::DosError&) {
      Log(log, shared::LogText("? ", "  " + path + " cannot be entered, left out"));
    }
  }
}

// The walk of one disc, breadth first, with its CD_DIR list as the queue.
std::optional<DroppedImport> WalkDirectories(StepContext& step, const WorkFiles& work,
                                             CdDriveSlot& slot, platform::File& cdDir,
                                             const std::string& listName) {
  char letter = formats::UpperAscii(slot.drive.substr(0, 1))[0];
  std::string current = platform::CurDir(letter);
  formats::AddBackslash(current);
  DirectoryQueue queue{cdDir, listName};
  platform::File channel40;
  std::optional<DroppedImport> dropped;
  do {
    ShowAt(12, "reading : " + current);
    Attempt(step, StepMarker::VolumePhase, [&] {
      dropped = QueueSubdirectories(work, step.log, slot, current, queue, channel40);
    });
  } while (!dropped && EnterNextQueued(step.log, letter, queue, current));
  return dropped;
}

// Gives the slot's disc the next free volume number; false (and logged) when
// every number is taken.
bool NumberVolume(VolumePhase& phase, RunLog& log, CdDriveSlot& slot) {
  if (phase.highestVolume >= 255) {
    Log(log, shared::LogText(
                 "? ", "  255 volumes are registered, CD-ROM " + slot.drive + " not imported !"));
    return false;
  }
  slot.volumeNumber = static_cast<int16_t>(phase.highestVolume + 1);
  phase.highestVolume = slot.volumeNumber;
  return true;
}

// Registers the disc: its line appended to VOLUMES.ZOV.
void AppendVolumeLine(const RunPaths& paths, RunLog& log, const CdDriveSlot& slot,
                      int32_t checksum) {
  log.currentFile = paths.volumesZov;
  platform::File volumes = platform::File::Open(paths.volumesZov, shared::kAppendLocked);
  std::string cdName = slot.cdName.substr(0, std::min<size_t>(slot.cdName.size(), 12));
  formats::VolumeLine line = formats::VolumeLine::Make(formats::Fit(slot.volumeKey, 29), checksum,
                                                       slot.volumeNumber, cdName);
  std::string text = line.Format();
  for (char& c : text)
    if (c == '\0') c = ' ';
  volumes.Print(text + "\r\n");
  volumes.Close();
}

// A new, empty CD_DIR list for the volume, kept open in cdDir.
void CreateDirectoryList(RunLog& log, const std::string& dirName, platform::File& cdDir) {
  log.currentFile = dirName;
  if (platform::Exists(dirName)) platform::Kill(dirName);
  cdDir = platform::File::Open(dirName, shared::RecordsReadWriteLocked(DirectoryRecord::kSize));
}

// Makes the start directory of the import the current one on the disc's drive.
void EnterStartDirectory(RunLog& log, const CdDriveSlot& slot, const std::string& start) {
  char letter = formats::UpperAscii(slot.drive.substr(0, 1))[0];
  platform::ChDrive(letter);
  std::string dir = start;
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  log.currentFile = dir;
  platform::ChDir(dir);
}

// The parts the import of a disc works on: the step context; what it reads
// (the names of the data and work files); what it changes (the base
// directory, taken once; the runs and the task's loop counter; the highest
// volume number of the phase).
struct ImportParts {
  StepContext& step;
  const RunPaths& paths;
  const WorkFiles& work;
  Switches& sw;
  FileRuns& runs;
  RunTask& task;
  VolumePhase& phase;
};

// The two lists of the volume being imported.
struct VolumeLists {
  std::string dirName;  // CD_DIRn.ZOV
  std::string volName;  // CD_VOLn.ZOV
};

// What a refusal of the runs says, without what it leaves undone for the
// target ("..., C:\ZOV\CD_VOL1.ZOV not rebuilt !").
std::string RefusalReason(const Refusal& refusal, const std::string& target) {
  std::string reason = formats::Trim(refusal.text);
  size_t cut = reason.find(", " + target);
  return cut == std::string::npos ? reason : reason.substr(0, cut);
}

// A refusal of the runs drops the import: its line goes to the log.
DroppedImport RefusedImport(StepContext& step, const Refusal& refusal, const VolumeLists& lists) {
  Attempt(step, StepMarker::VolumePhase,
          [&] { Log(step.log, shared::LogText("? ", refusal.text)); });
  return {RefusalReason(refusal, lists.volName), false};
}

// Puts the files of every directory of the disc's CD_DIR list into runs.
std::optional<Refusal> ListDiscFiles(ImportParts& in, platform::File& cdDir) {
  Attempt(in.step, StepMarker::VolumePhase, [&] { BeginRuns(in.runs, in.work, in.step.log); });
  int32_t count = cdDir.RecordCount();
  std::array<uint8_t, DirectoryRecord::kSize> bytes{};
  std::optional<Refusal> refusal;
  for (int32_t d = 1; d <= count && !refusal; ++d) {
    Attempt(in.step, StepMarker::VolumePhase, [&] {
      cdDir.Get(d, bytes);
      std::string path = DirectoryRecord::Parse(bytes).Path();
      ShowAt(12, "searching files in : " + path);
      refusal =
          ListFilesIntoRuns(in.runs, in.work, in.task, in.step.log, path, static_cast<int16_t>(d));
    });
  }
  return refusal;
}

// Walks the disc from the start directory into its CD_DIR list (kept open in
// cdDir) and puts the files of every listed directory into runs.
std::optional<DroppedImport> ListDisc(ImportParts& in, CdDriveSlot& slot, const VolumeLists& lists,
                                      const std::string& start, platform::File& cdDir) {
  StepContext& step = in.step;
  if (!Attempt(step, StepMarker::VolumePhase,
               [&] { CreateDirectoryList(step.log, lists.dirName, cdDir); }))
    return DroppedImport{};
  Attempt(step, StepMarker::VolumePhase, [&] { EnterStartDirectory(step.log, slot, start); });
  Attempt(step, StepMarker::VolumePhase,
          [&] { Log(step.log, shared::LogText("- ", "  working on CD-ROM " + slot.drive)); });
  if (std::optional<DroppedImport> dropped =
          WalkDirectories(step, in.work, slot, cdDir, lists.dirName))
    return dropped;
  if (std::optional<Refusal> refusal = ListDiscFiles(in, cdDir))
    return RefusedImport(step, *refusal, lists);
  return std::nullopt;
}

// Sorts the disc's files into its CD_VOL list and registers the disc in
// VOLUMES.ZOV, so a disc is known only once both its lists are in place.
std::optional<DroppedImport> SortAndRegister(ImportParts& in, const CdDriveSlot& slot,
                                             const VolumeLists& lists, int32_t checksum,
                                             platform::File& cdDir) {
  StepContext& step = in.step;
  ClearProgressRows();
  if (!Attempt(step, StepMarker::VolumePhase, [&] { CloseRun(in.runs); })) return DroppedImport{};
  cdDir.Close();
  std::optional<Refusal> refusal;
  if (!Attempt(step, StepMarker::VolumePhase,
               [&] { refusal = SortAndMergeIndex(in.paths, in.work, in.runs, in.task, step.log); }))
    return DroppedImport{};
  if (refusal) return RefusedImport(step, *refusal, lists);
  in.runs.number = 0;
  in.runs.records = 0;
  if (!Attempt(step, StepMarker::VolumePhase,
               [&] { AppendVolumeLine(in.paths, step.log, slot, checksum); }))
    return DroppedImport{};
  return std::nullopt;
}

// Lists the disc of the slot into its two lists and then registers it.
// Nothing when the disc is registered.
std::optional<DroppedImport> ListAndRegister(ImportParts& in, CdDriveSlot& slot,
                                             const VolumeLists& lists) {
  StepContext& step = in.step;
  std::string start = slot.drive.substr(0, 2);
  Attempt(step, StepMarker::VolumePhase, [&] { start = StartDirectory(in.sw, step.log, slot); });
  int32_t checksum = 0;
  Attempt(step, StepMarker::VolumePhase,
          [&] { checksum = RootListingChecksum(in.work, step.log, slot.drive); });
  in.runs.target = lists.volName;
  in.runs.targetShown = lists.volName;
  platform::File cdDir;
  if (std::optional<DroppedImport> dropped = ListDisc(in, slot, lists, start, cdDir))
    return dropped;
  return SortAndRegister(in, slot, lists, checksum, cdDir);
}

// An import that did not finish leaves nothing behind: its lists and the
// work files of its runs go and its number is given back, so the disc stays
// unknown and a later run imports it.  The log and standard error say so.
void DropImport(ImportParts& in, CdDriveSlot& slot, const VolumeLists& lists,
                const DroppedImport& dropped) {
  StepContext& step = in.step;
  Attempt(step, StepMarker::VolumePhase, [&] {
    DeleteIfExists(lists.dirName, step.log.currentFile);
    DeleteIfExists(lists.volName, step.log.currentFile);
  });
  Attempt(step, StepMarker::VolumePhase, [&] { BeginRuns(in.runs, in.work, step.log); });
  if (in.phase.highestVolume == slot.volumeNumber) --in.phase.highestVolume;
  slot.volumeNumber = 0;
  if (!dropped.logged)
    Attempt(step, StepMarker::VolumePhase, [&] {
      Log(step.log, shared::LogText("? ", "  CD-ROM " + slot.drive + " not imported !"));
    });
  shared::SayOnStderr("zovindex", "CD-ROM " + slot.drive + " not imported: " + dropped.reason);
}

// Imports the disc of one drive slot as a new volume: numbered, its
// directories listed in CD_DIRn.ZOV and its files sorted into CD_VOLn.ZOV,
// then registered in VOLUMES.ZOV.
void ImportSlot(ImportParts& in, CdDriveSlot& slot) {
  if (!NumberVolume(in.phase, in.step.log, slot)) return;
  const VolumeLists lists{in.paths.homeDir + formats::CdDirFileName(slot.volumeNumber),
                          in.paths.homeDir + formats::CdVolFileName(slot.volumeNumber)};
  // A step that fails on the way leaves the import dropped by its error.
  std::optional<DroppedImport> dropped = DroppedImport{};
  Attempt(in.step, StepMarker::VolumePhase, [&] { dropped = ListAndRegister(in, slot, lists); });
  if (!dropped) return;
  if (dropped->reason.empty() && in.step.failures.last)
    dropped->reason = shared::FailureText(*in.step.failures.last);
  DropImport(in, slot, lists, *dropped);
}

// Whether the drive of a slot answers.  A drive that is not there leaves the
// run, one without a disc this round; neither fails a step.
bool DriveAnswers(StepContext& step, CdDriveSlot& slot) {
  step.lastError = 0;
  const std::optional<shared::Failure> failedBefore = step.firstFailure;
  if (Attempt(step, StepMarker::VolumePhase, [&] { platform::TouchDrive(slot.drive[0]); }))
    return true;
  const bool absent = step.lastError == platform::kDeviceUnavailable;
  const bool noDisc = step.lastError == platform::kDiskNotReady;
  if (absent || noDisc) step.firstFailure = failedBefore;
  if (absent) slot.drive.clear();
  return !absent && !noDisc;
}

// The volume key of the disc in the slot's drive: its media id and the
// checksum of its root listing.
void KeyDisc(StepContext& step, const WorkFiles& work, VolumePhase& phase, CdDriveSlot& slot) {
  Attempt(step, StepMarker::VolumePhase, [&] {
    std::string drive = slot.drive;
    shared::DiskMediaInfo(0, drive, phase.mediaLabel, phase.mediaSerial, phase.mediaFsType);
  });
  int32_t checksum = 0;
  Attempt(step, StepMarker::VolumePhase,
          [&] { checksum = RootListingChecksum(work, step.log, slot.drive); });
  std::string mediaId =
      formats::MediaIdText(phase.mediaLabel, phase.mediaSerial, phase.mediaFsType);
  slot.volumeKey = formats::SlotVolumeKey(mediaId, checksum);
}

// Checks the drive of one slot and keys its disc.
void IdentifySlot(StepContext& step, const WorkFiles& work, VolumePhase& phase, CdDriveSlot& slot) {
  slot.volumeNumber = 0;
  slot.volumeKey.clear();
  slot.ready = false;
  if (slot.drive.empty()) return;
  step.log.currentFile = "CD-ROM " + slot.drive;
  // The first drive's line is written before any drive has been checked,
  // so an error in it is under the general rules.
  Attempt(step, AfterVolumePhase(phase),
          [&] { Log(step.log, shared::LogText("- ", "  checking CD-ROM " + slot.drive)); });
  step.log.currentFile = "CD-ROM " + slot.drive;
  phase.driveChecked = true;
  if (!DriveAnswers(step, slot)) return;
  slot.ready = true;
  KeyDisc(step, work, phase, slot);
}

}  // namespace

bool PlausibleVolumeLine(std::string_view line) {
  if (line.size() != formats::VolumeLine::kWidth) return false;
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  for (size_t i = 29; i < 34; ++i)
    if (line[i] != ' ' && (line[i] < '0' || line[i] > '9')) return false;
  return line[34] == ' ' && hex(line[35]) && hex(line[36]) && line[37] == ' ';
}

int32_t RootListingChecksum(const WorkFiles& work, RunLog& log, const std::string& drive) {
  log.currentFile = work.tempWorkName;
  platform::DirCommand(drive.substr(0, 2) + "\\", work.tempWorkName);
  platform::File listing = platform::File::Open(work.tempWorkName, shared::kReadShared);
  int64_t length = listing.Lof();
  int32_t sum = 0;
  std::vector<uint8_t> piece(kListingPiece);
  for (int64_t pos = 1; pos <= length; pos += static_cast<int64_t>(kListingPiece)) {
    size_t want = static_cast<size_t>(std::min<int64_t>(kListingPiece, length - pos + 1));
    std::span<uint8_t> part(piece.data(), want);
    listing.ReadAt(pos, part);
    sum = formats::ListingChecksum(
        std::string_view(reinterpret_cast<const char*>(part.data()), part.size()), sum);
  }
  listing.Close();
  platform::Kill(work.tempWorkName);
  return sum;
}

void IdentifyDrives(StepContext& step, const WorkFiles& work, VolumePhase& phase,
                    CdDriveSlots& slots) {
  for (CdDriveSlot& slot : slots) IdentifySlot(step, work, phase, slot);
}

namespace {

// The slot's volume number: the line of VOLUMES.ZOV that holds its key (0
// when none does); the number of lines is the highest volume.  Damaged lines
// are logged once a run.
void LookUpSlot(const RunPaths& paths, VolumePhase& phase, RunLog& log, CdDriveSlot& slot) {
  slot.volumeNumber = 0;
  log.currentFile = paths.volumesZov;
  platform::File volumes = platform::File::Open(paths.volumesZov, shared::kTextReadLocked);
  int32_t lines = formats::RecordCount(volumes.Lof(), formats::VolumeLine::kLineBytes);
  phase.highestVolume = lines;
  std::string key = formats::Fit(slot.volumeKey, formats::VolumeLine::kKeyWidth);
  int32_t damaged = 0;
  for (int32_t n = 1; n <= lines && !volumes.Eof(); ++n) {
    std::string line = volumes.LineInput();
    if (!PlausibleVolumeLine(line)) ++damaged;
    if (line.size() >= formats::VolumeLine::kKeyWidth &&
        line.compare(0, formats::VolumeLine::kKeyWidth, key) == 0) {
      slot.volumeNumber = static_cast<int16_t>(std::min<int32_t>(n, 32767));
      break;
    }
  }
  volumes.Close();
  if (damaged > 0 && !phase.damageLogged) {
    phase.damageLogged = true;
    Log(log, shared::LogText("? ", "  " + paths.volumesZov + " holds damaged lines"));
  }
}

}  // namespace

void LookupVolumes(StepContext& step, const RunPaths& paths, VolumePhase& phase,
                   CdDriveSlots& slots) {
  for (CdDriveSlot& slot : slots) {
    if (!Usable(slot)) continue;
    bool present = false;
    Attempt(step, StepMarker::VolumePhase, [&] {
      step.log.currentFile = paths.volumesZov;
      present = platform::Exists(paths.volumesZov);
    });
    if (!present) return;  // no disc is registered
    Attempt(step, StepMarker::VolumePhase, [&] { LookUpSlot(paths, phase, step.log, slot); });
  }
}

void ImportCdVolume(IndexRun& run) {
  ImportParts parts{run.step, run.paths, run.work, run.sw, run.runs, run.task, run.volumes};
  for (CdDriveSlot& slot : run.slots) {
    if (!Usable(slot) || slot.volumeNumber != 0) continue;
    Attempt(run.step, StepMarker::VolumePhase, [&] { ImportSlot(parts, slot); });
  }
}

namespace {

// The names of the discs the sysop puts in next, asked for each drive.
void AskCdNames(StepContext& step, StepMarker marker, RunTask& task, CdDriveSlots& slots) {
  for (int k = 0; k < kCdSlots; ++k) {
    CdDriveSlot& slot = slots[k];
    if (slot.drive.empty()) continue;
    Attempt(step, marker, [&] { EnterCdName(task, slot.cdName, k); });
  }
}

// Waits for Enter once the discs are in.
void WaitForNextCds() {
  platform::PrintAt(12, 16, std::string(52, ' '), 3);
  const std::string insert = "Insert next CD-ROM(s) into drives ";
  platform::PrintAt(12, 16, insert, 0x0B);
  platform::PrintAt(12, 16 + static_cast<int>(insert.size()), "Press <ENTER> when CD-Roms ready ",
                    0x0B);
  while (platform::GetKey() != platform::kKeyEnter) {
  }
  platform::PrintAt(12, 16, std::string(52, ' '), 3);
}

}  // namespace

bool AskMoreCds(StepContext& step, const Switches& sw, const VolumePhase& phase, RunTask& task,
                CdDriveSlots& slots) {
  if (!sw.more) return false;
  // Asked before the first drive check too (/MORE), where an error is under
  // the general rules.
  const StepMarker marker = AfterVolumePhase(phase);
  std::string answer;
  Attempt(step, marker, [&] {
    platform::Beep();
    platform::PrintAt(12, 16, std::string(52, ' '), 3);
    platform::PrintAt(13, 16, std::string(52, ' '), 3);
    platform::PrintAt(12, 16, "import another CD-ROM (y/N) ?", 0x0B);
    AskYesNo(task, answer);
  });
  if (answer != "y") return false;
  AskCdNames(step, marker, task, slots);
  Attempt(step, marker, [&] { WaitForNextCds(); });
  return true;
}

void CheckCdDrives(IndexRun& run) {
  const bool import = run.sw.cdImport;  // set by /CDIMPORT and by /OFFLINE
  auto askMore = [&] { return AskMoreCds(run.step, run.sw, run.volumes, run.task, run.slots); };
  auto identify = [&] {
    IdentifyDrives(run.step, run.work, run.volumes, run.slots);
    LookupVolumes(run.step, run.paths, run.volumes, run.slots);
  };
  if (run.sw.more && !askMore()) {
    // No further disc: the discs in the drives are still identified, so the
    // registered ones stay in this run's index; nothing is imported.
    identify();
    return;
  }
  for (;;) {
    identify();
    if (!import) return;
    ImportCdVolume(run);
    if (!askMore()) return;
  }
}

}  // namespace indexer
