#include "indexer/offline_service.h"

#include <array>
#include <vector>

#include "formats/address.h"
#include "formats/field.h"
#include "formats/index_records.h"
#include "formats/node_records.h"
#include "formats/stored_message.h"
#include "formats/text_lines.h"
#include "formats/text_rules.h"
#include "formats/volume_line.h"
#include "indexer/errors.h"
#include "indexer/file_routines.h"
#include "indexer/find_in_index.h"
#include "indexer/offline_notices.h"
#include "indexer/progress_box.h"
#include "indexer/run_log.h"
#include "indexer/stored_message.h"
#include "indexer/time_slice.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/new_file.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/error_line.h"
#include "shared/open_specs.h"
#include "shared/run_log.h"

namespace indexer {
namespace {

using formats::StoredMessage;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kServiceTempName = "$$$$OFFL.ZOV";
constexpr int32_t kDaysPerAgeYear = 366;
constexpr int32_t kDaysPerAgeMonth = 31;
constexpr int32_t kBytesPerKilobyte = 1024;
constexpr int32_t kHalfKilobyte = 512;
constexpr size_t kSubjectRoomForName = 12;  // the longest 8.3 name
constexpr size_t kAttachLineWidth = 48;
constexpr int kVolumeLinesPerSlice = 10;
constexpr int kVolumeColumn = 54;
// Columns of a request date MM-DD-YYYY.
constexpr size_t kDateMonthAt = 0, kDateDayAt = 3, kDateYearAt = 6;
constexpr size_t kDatePartWidth = 2, kDateYearWidth = 4;
constexpr size_t kDriveWidth = 2;  // "E:"
constexpr int kStatusAttribute = 3;

// The registered disc of a drive slot, as VOLUMES.ZOV names it.
struct SlotVolume {
  int32_t number = 0;  // 0: no line of VOLUMES.ZOV holds the slot's key
  std::string cdName;
  std::string cdVolList;  // home + CD_VOL list; empty when the list is missing
  // Set for a registered disc without a test that the file exists, unlike cdVolList. It is opened
  // only after a name was found in cdVolList.
  std::string cdDirList;
};

// What a service run keeps while it walks the slots and lists.
struct ServiceContext {
  std::string holdDir;  // DOS form, "\" at the end
  platform::DateTime today;
  StepMarker marker = StepMarker::General;  // what an error of the service leads to
};

void ReleaseIfSlicing(RunTask& task) {
  // On is exactly -1 here; a flag of 1 does not release the slice.
  if (task.timeSliceFlag == -1) ReleaseTimeSlice(task);
}

SlotVolume FindSlotVolume(const RunPaths& paths, RunTask& task, RunLog& log,
                          const CdDriveSlot& slot) {
  SlotVolume volume;
  // A missing VOLUMES.ZOV is an error of the service (the open names it).
  log.currentFile = paths.volumesZov;
  platform::File volumes = platform::File::Open(paths.volumesZov, shared::kTextReadShared);
  const std::string key =
      formats::UpperAscii(formats::Fit(slot.volumeKey, formats::VolumeLine::kKeyWidth));
  while (!volumes.Eof()) {
    std::string line = volumes.LineInput();
    CountRound(task, kVolumeLinesPerSlice);
    if (line.empty()) continue;
    if (formats::UpperAscii(formats::Fit(line, formats::VolumeLine::kKeyWidth)) != key) continue;
    formats::VolumeLine parsed = formats::VolumeLine::Parse(line);
    volume.number = parsed.VolumeNumber();
    volume.cdName = parsed.CdName();
    break;
  }
  volumes.Close();
  if (volume.number == 0) return volume;
  platform::PrintAt(kProgressStatusRow, kVolumeColumn,
                    std::to_string(volume.number) + ", " + volume.cdName, kStatusAttribute);
  std::string vol = paths.homeDir + formats::CdVolFileName(volume.number);
  if (platform::Exists(vol)) volume.cdVolList = vol;
  volume.cdDirList = paths.homeDir + formats::CdDirFileName(volume.number);
  return volume;
}

// Sends one netmail from the program at the own address.
bool SendNetmail(OfflineParts& parts, std::string_view toName, std::string_view toAddress,
                 std::string_view subject, uint16_t attribute, std::string text,
                 bool mayTakeLastNumber = false) {
  Netmail mail;
  mail.toName = std::string(toName);
  mail.toAddress = std::string(toAddress);
  mail.fromName = std::string(kVersionText);
  mail.fromAddress = parts.mailer.mainAddress;
  mail.subject = std::string(subject);
  mail.attributeLow = static_cast<uint8_t>(attribute & 0xFF);
  mail.attributeHigh = static_cast<uint8_t>(attribute >> 8);
  mail.text = std::move(text);
  mail.mayTakeLastNumber = mayTakeLastNumber;
  return WriteNetmail(parts.paths, parts.mailer, parts.dates, parts.offline, parts.step.log, mail);
}

void SendNotFoundNotice(OfflineParts& parts, const QueuedRequest& request) {
  ShowAt(kProgressStatusRow, "Writing notify for " + request.requester);
  SendNetmail(
      parts, request.requester, request.address, kNoticeSubject, kPlainNoticeAttribute,
      NotFoundNoticeText(request.requester, request.name, request.date, parts.setup.ageLimitDays));
}

// Whether a record of MESAMIS.ZOV or ALLNODES.ZOV is the requester's: the
// name without regard to case, the address exactly.
bool IsRequester(std::string_view name, std::string_view address, const QueuedRequest& request) {
  return formats::UpperAscii(formats::TrimRightPad(name)) ==
             formats::UpperAscii(request.requester) &&
         formats::TrimRightPad(address) == request.address;
}

int16_t RequesterFlavour(const RunPaths& paths, RunLog& log, const QueuedRequest& request) {
  std::string path = paths.homeDir + "MESAMIS.ZOV";
  log.currentFile = path;
  if (!platform::Exists(path)) return kFlavourNormal;
  platform::File file =
      platform::File::Open(path, shared::RecordsReadShared(formats::NodeLimitRecord::kSize));
  int32_t count = file.RecordCount();
  std::array<uint8_t, formats::NodeLimitRecord::kSize> bytes{};
  for (int32_t k = 1; k <= count; ++k) {
    file.Get(k, bytes);
    formats::NodeLimitRecord record = formats::NodeLimitRecord::Parse(bytes);
    if (IsRequester(record.name, record.address, request)) return record.mailFlavour;
  }
  return kFlavourNormal;
}

// One call and the file's kilobytes added to the requester's counters of
// today, the month and in total.  A requester without a record is not
// counted.
void CountServedFile(const RunPaths& paths, RunLog& log, const QueuedRequest& request,
                     int32_t size) {
  log.currentFile = paths.allNodesZov;
  if (!platform::Exists(paths.allNodesZov)) return;
  platform::File file = platform::File::Open(
      paths.allNodesZov, shared::RecordsReadWriteShared(formats::NodeStatsRecord::kSize));
  // The requester's own byte, as zovix holds it for a call, then the
  // write-back lock: no call of this requester is counted in between.
  platform::RegionLock caller(file, formats::CallerLockOffset(request.requester, request.address),
                              1);
  formats::NodeStatsLock lock(file);
  int32_t count = file.RecordCount();
  const auto kilobytes = static_cast<int32_t>((int64_t{size} + kHalfKilobyte) / kBytesPerKilobyte);
  std::array<uint8_t, formats::NodeStatsRecord::kSize> bytes{};
  for (int32_t k = 1; k <= count; ++k) {
    file.Get(k, bytes);
    formats::NodeStatsRecord r = formats::NodeStatsRecord::Parse(bytes);
    if (!IsRequester(r.name, r.address, request)) continue;
    r.CountCall();
    r.AddKilobytes(kilobytes, formats::NodeStatsRecord::Today::Add);
    auto out = r.Bytes();
    file.Put(k, out);
    return;
  }
}

// The path of a file on the disc now in the slot's drive: the CD_DIR
// record's directory on the drive the disc is in now.  Empty when the
// record number lies outside the list.
std::string SourcePath(RunLog& log, const CdDriveSlot& slot, const SlotVolume& volume,
                       int16_t dirRec, std::string_view name) {
  log.currentFile = volume.cdDirList;
  platform::File list = platform::File::Open(
      volume.cdDirList, shared::RecordsReadShared(formats::DirectoryRecord::kSize));
  if (dirRec < 1 || dirRec > list.RecordCount()) return {};
  std::array<uint8_t, formats::DirectoryRecord::kSize> bytes{};
  list.Get(dirRec, bytes);
  std::string dir = formats::DirectoryRecord::Parse(bytes).Path();
  if (dir.size() <= kDriveWidth || dir[1] != ':' || dir.back() != '\\') return {};
  return slot.drive.substr(0, kDriveWidth) + dir.substr(kDriveWidth) + std::string(name);
}

// Copies the file into the hold directory: written whole under a hidden
// work name beside the hold file, then put in its place with one rename, so
// that an earlier requester's attach always finds the old copy or the new
// one whole, also after a kill or a full disk.  False when the copy fails:
// the log says so, the work file goes, and the step counts as failed.
bool CopyToHold(StepContext& step, const std::string& source, const std::string& hold,
                int32_t& size) {
  RunLog& log = step.log;
  std::string work;
  int16_t result = 0;
  try {
    log.currentFile = hold;
    work = platform::HiddenNameBeside(hold);
    log.currentFile = source;
    result = CopyFile(source, work, size);
    log.currentFile = hold;
    if (result == 0) platform::ReplaceFile(work, hold);
  } catch (const platform::DosError& e) {
    shared::Failure failure = shared::FailureOf(e);
    if (failure.file == work) failure.file = hold;  // the work name means nothing to the sysop
    std::string line;
    shared::FormatErrorLine(failure.number, line, failure.file);
    LogLine(log, line);
    NoteStepFailure(step, failure);
    result = -1;
  }
  if (result == 0) return true;
  // The work file is this run's own: abandoned now.
  if (!work.empty()) platform::RemoveAbandonedNewFiles(work.substr(0, work.rfind('/')));
  Log(log, shared::LogText(
               "? ", "  " + source + " not copied to " + hold + ", the request stays queued"));
  return false;
}

// Serves a file found on the disc: copy, notices, counters.  True when the
// request is done (the attach went out), false when it stays queued.
bool ServeFoundFile(OfflineParts& parts, const ServiceContext& context, const CdDriveSlot& slot,
                    const SlotVolume& volume, const QueuedRequest& request,
                    const std::string& matched, int16_t dirRec) {
  std::string source = SourcePath(parts.step.log, slot, volume, dirRec, matched);
  if (source.empty()) {
    Log(parts.step.log, shared::LogText("? ", "  " + volume.cdDirList + " has no directory " +
                                                  std::to_string(dirRec) + " for " + matched +
                                                  ", the request stays queued"));
    return false;
  }
  std::string hold = context.holdDir + matched;
  int32_t size = 0;
  if (!CopyToHold(parts.step, source, hold, size)) return false;

  FlavourAttributes attributes =
      AttributesForFlavour(RequesterFlavour(parts.paths, parts.step.log, request));
  ShowAt(kProgressStatusRow, "Writing notify for " + request.requester);
  SendNetmail(parts, request.requester, request.address, kNoticeSubject,
              static_cast<uint16_t>(attributes.noticeLow | attributes.noticeHigh << 8),
              FoundNoticeText(request.requester, matched));
  std::string shown = "Writing FAttach " + hold + " for " + request.requester;
  ShowAt(kProgressDetailRow, shown.substr(0, std::min(shown.size(), kAttachLineWidth)));
  bool attached =
      SendNetmail(parts, request.requester, request.address, platform::HostPathForMailer(hold),
                  static_cast<uint16_t>(attributes.attachLow | attributes.attachHigh << 8),
                  std::string(kAttachText));
  if (!attached) return false;
  CountServedFile(parts.paths, parts.step.log, request, size);
  return true;
}

// Serves one line; true when it is written back to the list.
bool ServeLine(OfflineParts& parts, const ServiceContext& context, const CdDriveSlot& slot,
               const SlotVolume& volume, const std::string& listName, const std::string& line) {
  if (formats::Trim(line).empty()) return false;
  QueuedRequest request = ReadQueuedRequest(line);
  if (request.address.empty()) {
    Log(parts.step.log,
        shared::LogText("? ", "  " + listName + ": " + request.name +
                                  " has no requester address, the request is dropped"));
    return false;
  }
  bool expired = RequestAgeDays(context.today, request.date) > parts.setup.ageLimitDays;
  int16_t found = 0;
  int16_t dirRec = 0;
  std::string matched = request.name;
  if (!expired && !volume.cdVolList.empty()) {
    parts.step.log.currentFile = volume.cdVolList;
    FindInIndex(matched, volume.cdVolList, found, dirRec);
  }
  if (found == 0) {
    ShowAt(kProgressStatusRow, "");
    SendNotFoundNotice(parts, request);
    return !expired;
  }
  return !ServeFoundFile(parts, context, slot, volume, request, matched, dirRec);
}

// Serves every line of one list and puts the lines still waiting in its
// place in one rename; a list left with nothing is deleted.
void ServeList(OfflineParts& parts, const ServiceContext& context, const CdDriveSlot& slot,
               const SlotVolume& volume, const std::string& name) {
  const std::string listPath = parts.paths.homeDir + name;
  const std::string tempPath = parts.paths.homeDir + std::string(kServiceTempName);
  parts.step.log.currentFile = listPath;
  if (!platform::Exists(listPath)) return;
  platform::File list = platform::File::Open(listPath, shared::kTextReadShared);
  parts.step.log.currentFile = tempPath;
  platform::File kept = platform::File::Open(tempPath, shared::kTextWriteAlone);
  while (!list.Eof()) {
    parts.step.log.currentFile = listPath;
    std::string line = list.LineInput();
    bool keep = true;
    Attempt(parts.step, context.marker,
            [&] { keep = ServeLine(parts, context, slot, volume, listPath, line); });
    if (keep && !formats::Trim(line).empty()) {
      parts.step.log.currentFile = tempPath;
      kept.Print(line + std::string(kCrLf));
    }
    ReleaseIfSlicing(parts.task);
  }
  list.Close();
  int64_t keptBytes = kept.Lof();
  kept.Close();
  if (keptBytes > 0) {
    parts.step.log.currentFile = listPath;
    platform::ReplaceFile(tempPath, listPath);
  } else {
    DeleteIfExists(listPath, parts.step.log.currentFile);
    DeleteIfExists(tempPath, parts.step.log.currentFile);
  }
}

void ServeSlot(OfflineParts& parts, const ServiceContext& context, const CdDriveSlot& slot) {
  ShowAt(kProgressStatusRow, "Looking for requested files in CD-ROM");
  ShowAt(kProgressDetailRow, "");
  if (slot.drive.empty() || !slot.ready) return;
  SlotVolume volume;
  if (!Attempt(parts.step, context.marker,
               [&] { volume = FindSlotVolume(parts.paths, parts.task, parts.step.log, slot); }))
    return;
  if (volume.number == 0) return;  // the disc is not registered: nothing to look up
  std::vector<std::string> lists =
      platform::FindNames(parts.paths.homeDir + std::string(kOfflineListPattern));
  for (const std::string& name : lists) {
    Attempt(parts.step, context.marker, [&] { ServeList(parts, context, slot, volume, name); });
    ReleaseIfSlicing(parts.task);
  }
}

void NotifySysop(OfflineParts& parts) {
  std::vector<std::string> lists =
      platform::FindNames(parts.paths.homeDir + std::string(kOfflineListPattern));
  if (lists.empty()) return;
  Log(parts.step.log, shared::LogText("- ", "  notifying left requests to sysop"));
  ShowAt(kProgressStatusRow, "notifying left requests to sysop");
  std::string text;
  for (const std::string& name : lists) {
    parts.step.log.currentFile = parts.paths.homeDir + name;
    platform::File list = platform::File::Open(parts.step.log.currentFile, shared::kTextReadShared);
    while (!list.Eof()) {
      std::string line = formats::TrimRight(list.LineInput());
      if (!line.empty()) text += line + "\r";
      ReleaseIfSlicing(parts.task);
    }
  }
  if (text.empty()) return;
  SendNetmail(parts, formats::TrimRightPad(parts.setup.sysopName), parts.mailer.mainAddress,
              kSummarySubject, kPlainNoticeAttribute, std::move(text), true);
}

// The hold directory's host form must leave a file name room in the
// subject of a file attach.
bool HoldDirectoryFitsSubject(const std::string& holdDir) {
  // The sum must stay below the width, which leaves at least one byte of the field over: a
  // directory of 20 characters gives 20 + 12 = 32 and needs a width of 33 or more.
  return platform::HostPathForMailer(holdDir).size() + kSubjectRoomForName <
         StoredMessage::kSubjectWidth;
}

}  // namespace

QueuedRequest ReadQueuedRequest(std::string_view line) {
  formats::OfflineRequestLine columns = formats::OfflineRequestLine::Parse(line);
  QueuedRequest request;
  request.name = formats::UpperAscii(formats::TrimRight(columns.name));
  request.requester = formats::TrimRight(columns.requester);
  request.address = formats::TrimRight(columns.address);
  request.date = formats::TrimRight(columns.date);
  return request;
}

int32_t RequestAgeDays(const platform::DateTime& today, std::string_view requestDate) {
  auto part = [&](size_t from, size_t width) {
    // A date too short to hold a part gives 0 for it, and the test keeps substr from throwing on a
    // start past the end. An empty date thus counts from year 0: 1995 x 366 alone is 730170 days,
    // over any int16_t limit, so such a request expires at once.
    if (from >= requestDate.size()) return 0;
    return formats::DecimalValue(requestDate.substr(from, width));
  };
  int64_t month = part(kDateMonthAt, kDatePartWidth), day = part(kDateDayAt, kDatePartWidth),
          year = part(kDateYearAt, kDateYearWidth);
  // An estimate, not a calendar count: from 04-30 to 05-01 of one year it gives 31 + (1 - 30) = 2
  // days.
  int64_t age = (today.year - year) * kDaysPerAgeYear + (today.month - month) * kDaysPerAgeMonth +
                (today.day - day);
  return formats::Clamp32(age);
}

std::string HoldDirectory(const formats::SetupRecord& setup) {
  std::string hold = formats::CleanBlankNul(setup.holdDir);
  if (hold.empty()) return hold;
  hold = platform::ToDosForm(hold);
  formats::AddBackslash(hold);
  return hold;
}

void ServiceOfflineRequests(OfflineParts& parts, const CdDriveSlots& slots,
                            const VolumePhase& phase) {
  parts.offline.flag = 0;
  Log(parts.step.log, shared::LogText("- ", "  servicing offline-requests"));
  ServiceContext context;
  context.holdDir = HoldDirectory(parts.setup);
  if (context.holdDir.empty()) {
    Log(parts.step.log,
        shared::LogText("? ",
                        "  no hold directory in the task record, offline requests not served"));
    return;
  }
  if (!HoldDirectoryFitsSubject(context.holdDir)) {
    Log(parts.step.log,
        shared::LogText("? ", "  hold directory " + context.holdDir +
                                  " leaves no room for a file name in a file-attach subject, " +
                                  "offline requests not served"));
    return;
  }
  context.today = platform::Now();
  // The service runs after the CD-ROM volume phase and keeps its rules when
  // a drive was checked there.
  context.marker = AfterVolumePhase(phase);
  for (const CdDriveSlot& slot : slots) {
    ServeSlot(parts, context, slot);
    ShowAt(kProgressStatusRow, "");
    ShowAt(kProgressDetailRow, "");
  }
  NotifySysop(parts);
}

}  // namespace indexer
