#include "requests/node.h"

#include <array>
#include <cmath>

#include "formats/address.h"
#include "formats/mailer_setup.h"
#include "formats/node_records.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "requests/helpers.h"
#include "requests/keep_alive.h"
#include "requests/session.h"

namespace requests {

namespace {

std::string Today() { return platform::DateText(); }

// A caller's text as a fixed field of `width` characters holds it, trimmed.
std::string AsField(std::string_view text, size_t width) {
  return TrimRight(text.substr(0, std::min(width, text.size())));
}

void TakeNodeLimits(RequestSession& s, const formats::NodeLimitRecord& r) {
  s.TakeLimits(r);
  s.nodeLimits = true;
}

void ReadOwnAddresses(RequestSession& s) {
  platform::File f;
  OpenDataFile(s, s.mailerSetupPath, kReadBytesShared, f);
  std::string callerZone = ZoneOf(s.callerAddresses[1]);
  for (int i = 1; i <= s.ownAkaCount; ++i) {
    formats::SetupAddressWords w = formats::ReadSetupAddress(f, i);
    std::string text = std::to_string(w.SignedZone()) + ":" + std::to_string(w.SignedNet()) + "/" +
                       std::to_string(w.SignedNode());
    if (w.SignedPoint() > 0) text += "." + std::to_string(w.SignedPoint());
    s.ownAddresses.push_back(text);
    if (ZoneOf(text) == callerZone) {
      s.mainOwnAddress = text;
      s.ownZoneMatched = true;
      break;
    }
  }
  if (!s.ownZoneMatched && !s.ownAddresses.empty()) s.mainOwnAddress = s.ownAddresses.front();
  f.Close();
}

void ReadNodeLimits(RequestSession& s) {
  platform::File f;
  OpenDataFile(s, s.mesamisPath, kRecordsShared, f, formats::NodeLimitRecord::kSize);
  platform::RecordBlocks records(f, formats::NodeLimitRecord::kSize, f.RecordCount());
  for (auto bytes = records.Next(); !bytes.empty(); bytes = records.Next()) {
    formats::NodeLimitRecord r = formats::NodeLimitRecord::Parse(bytes);
    if (s.setup.securedLinksLimits == 1 && s.secured && IsSecuredLinksRecord(r)) {
      TakeNodeLimits(s, r);
      s.setup.securedLinksLimits = 0;
      continue;
    }
    if (IsCallersLimitRecord(r, s.callerAddresses[1], s.callerSysop)) {
      TakeNodeLimits(s, r);
      break;
    }
  }
  f.Close();
}

void LoadCallerRecord(RequestSession& s) {
  OpenDataFile(s, s.allnodesPath, kRecordsShared, s.allnodes, formats::NodeStatsRecord::kSize);
  // Held until the file is closed after the write-back.
  s.allnodes.LockRegion(formats::CallerLockOffset(s.callerSysop, s.callerMainAddress), 1, true);
  int32_t n = s.allnodes.RecordCount();
  bool found = false;
  platform::RecordBlocks records(s.allnodes, formats::NodeStatsRecord::kSize, n);
  // The caller's address (without blanks) stands somewhere in the address
  // field of the caller's record: the others are passed over by that test
  // before they are taken apart.
  const std::string wanted = AsField(s.callerMainAddress, 25);
  const bool quick = !wanted.empty() && wanted.find_first_of(" \t") == std::string::npos;
  for (auto bytes = records.Next(); !bytes.empty() && !found; bytes = records.Next()) {
    std::string_view field(
        reinterpret_cast<const char*>(bytes.data()) + formats::NodeStatsRecord::kAddressAt,
        formats::NodeStatsRecord::kAddressWidth);
    if (quick && field.find(wanted) == std::string_view::npos) continue;
    formats::NodeStatsRecord r = formats::NodeStatsRecord::Parse(bytes);
    if (!IsCallersStatsRecord(r, s.callerMainAddress, s.callerSysop)) continue;
    found = true;
    s.node = r;
    s.nodeAsRead = r;
    s.nodeRecordNumber = records.Number();
    s.nodeIsNew = false;
  }
  std::string today = Today();
  if (found) {
    // Day counters start again when the last call was not today.
    if (CleanCutNul(s.node.lastCallDate) != today) s.node.ClearToday();
    s.runFilesBbsFlag = s.node.filesBbsFlag;
    s.runTicPassword = CleanCutNul(s.node.ticPassword);
  } else {
    formats::NodeStatsRecord r;
    r.name = Fit(s.callerSysop, 20);
    r.address = Fit(s.callerMainAddress, 25);
    r.firstCallDate = today;
    r.ticArea = "REQUEST";
    if (s.setup.newCallerTic == 1) r.ticFlag = "Y";
    if (s.setup.newCallerFilesList == 1) {
      r.filesBbsFlag = "Y";
      s.runFilesBbsFlag = "Y";
    }
    if (s.setup.newCallerCrc == 1) r.crcFlag = "Y";
    s.node = r;
    s.nodeAsRead = r;
    s.nodeRecordNumber = n + 1;
    s.nodeIsNew = true;
    if (s.setup.sendHelpToNewCallers == 1 && !s.helpFilePath.empty())
      WriteResponseLine(s, s.responsePrefix, s.helpFilePath);
  }
  s.node.lastCallDay = static_cast<int16_t>(formats::DecimalValue(today.substr(3, 2)));
  s.node.lastCallMonth = static_cast<int16_t>(formats::DecimalValue(today.substr(0, 2)));
  s.node.lastCallDate = today;
  s.runTicArea = CleanCutNul(s.node.ticArea);
  s.node.CountCall();
  s.node.noReportFlag = "N";
  s.minutesPerCallAtStart = s.minutesPerCall;
  s.nodeLoaded = true;
}

}  // namespace

std::string ZoneOf(std::string_view address) {
  size_t colon = address.find(':');
  return colon == std::string_view::npos ? std::string()
                                         : std::string(address.substr(0, colon + 1));
}

bool IsSecuredLinksRecord(const formats::NodeLimitRecord& r) {
  return CleanCutNul(r.address) == "0:0/0" &&
         UpperAscii(CleanCutNul(r.name)) == formats::NodeLimitRecord::kSecuredLinksName;
}

bool IsCallersLimitRecord(const formats::NodeLimitRecord& r, std::string_view firstAddress,
                          std::string_view sysop) {
  return CleanCutNul(r.address) == AsField(firstAddress, 23) &&
         UpperAscii(CleanCutNul(r.name)) == UpperAscii(AsField(sysop, 20));
}

bool IsCallersStatsRecord(const formats::NodeStatsRecord& r, std::string_view mainAddress,
                          std::string_view sysop) {
  return CleanCutNul(r.address) == AsField(mainAddress, 25) &&
         UpperAscii(CleanCutNul(r.name)) == UpperAscii(AsField(sysop, 20));
}

int64_t ScaleLimit(int64_t value, int32_t percentage) {
  // value / 100 * percentage rounded down, in whole numbers: a binary
  // fraction would turn 29 at 100 % into 28.999... and so 28.
  int64_t product = value * int64_t{percentage};
  int64_t quotient = product / 100;
  if (product % 100 != 0 && product < 0) --quotient;
  return quotient;
}

std::string SentFilesListName(const std::string& homeDir, const std::string& taskText,
                              bool homeHasFilesBbs) {
  if (!homeHasFilesBbs) return homeDir + "FILES.BBS";
  std::string bbs = "bbs";
  size_t keep = taskText.size() >= 3 ? 0 : 3 - taskText.size();
  return homeDir + "files." + bbs.substr(0, keep) + taskText;
}

namespace {

// The task's limits at the percentage of the speed window.
void ScaleTaskLimits(RequestSession& s) {
  int32_t p = s.percentage;
  s.kbPerCall = Clamp32(ScaleLimit(s.setup.kbPerCall, p));
  s.kbPerDay = Clamp32(ScaleLimit(s.setup.kbPerDay, p));
  s.callsPerDay = Clamp16(ScaleLimit(s.setup.callsPerDay, p));
  s.minutesPerDay = Clamp16(ScaleLimit(s.setup.minutesPerDay, p));
  s.filesPerDay = Clamp16(ScaleLimit(s.setup.filesPerDay, p));
  s.filesPerCall = Clamp16(ScaleLimit(s.setup.filesPerCall, p));
  s.minutesPerCall = Clamp32(ScaleLimit(s.minutesPerCall, p));
}

void ShowStatusScreen(RequestSession& s) {
  if (s.callerLocation.size() > 20) s.callerLocation.resize(20);
  RequestScreen screen;
  screen.title = "Zovix - external request processor";
  screen.versionText = s.versionText;
  const MessageId labels[6] = {MessageId::kScreenLabel1, MessageId::kScreenLabel2,
                               MessageId::kScreenLabel3, MessageId::kScreenLabel4,
                               MessageId::kScreenLabel5, MessageId::kScreenLabel6};
  for (int i = 0; i < 6; ++i) screen.labels[i] = s.Text(labels[i]);
  screen.sessionLine = s.sessionLine;
  screen.sysop = s.callerSysop;
  screen.location = s.callerLocation;
  screen.address = s.callerMainAddress;
  screen.speedText = s.speedText;
  screen.bottomLine = s.Text(MessageId::kScreenTitle);
  ShowRequestScreen(screen);
}

// Without an own address in the caller's first zone, the caller's address
// in the zone of the main own address answers.
void AnswerInOwnZone(RequestSession& s) {
  if (s.ownZoneMatched) return;
  std::string zone = ZoneOf(s.mainOwnAddress);
  int slots = std::min<int>(s.ownAkaCount, kCallerAddressSlots);
  for (int i = 1; i <= slots; ++i) {
    if (s.callerAddresses[i].empty()) continue;
    if (ZoneOf(s.callerAddresses[i]) == zone) {
      s.callerMainAddress = s.callerAddresses[i];
      return;
    }
  }
}

// The sent-files list: FILES.BBS when this run can create it as a new file,
// so that no other task writes or deletes the same list; otherwise the
// task's own name.
void OpenSentFilesList(RequestSession& s) {
  std::string shared = SentFilesListName(s.homeDir, s.taskText, false);
  s.sentListPath = CleanCutNul(shared);
  try {
    OpenDataFile(s, s.sentListPath, kNewOutputShared, s.sentList);
    return;
  } catch (const platform::DosError& e) {
    if (e.number != platform::kFileAlreadyExists) throw;
  }
  std::string own = SentFilesListName(s.homeDir, s.taskText, true);
  s.sentListPath = CleanCutNulInPlace(own);
  OpenDataFile(s, s.sentListPath, kOutputShared, s.sentList);
}

// The own sysop, system and address in the own-system template, filled in
// twice over so that a placeholder one of them brings is filled as well.
void FillOwnSystemTemplate(RequestSession& s) {
  std::string& text = s.Template(TemplateId::kOwnSystem);
  for (int round = 0; round < 2; ++round) {
    ReplaceAll(text, "@LSYSOP@", s.sysopName);
    ReplaceAll(text, "@LSYS@", s.systemName);
    ReplaceAll(text, "@LAKA@", s.mainOwnAddress);
  }
}

}  // namespace

void SetUpCallerAndNode(RequestSession& s) {
  std::string system = s.setup.systemName;
  s.systemName = CleanCutNulInPlace(system);
  // Keep-alive timer (off for an interval below one second).
  if (s.keepAliveSeconds >= 1) s.keepAliveTimer.emplace(s.keepAliveSeconds);
  // Own addresses of FrontDoor and InterMail.
  if (s.mailer == MailerKind::FrontDoor || s.mailer == MailerKind::InterMail) {
    Step(s, [&] { ReadOwnAddresses(s); });
  } else {
    s.ownZoneMatched =
        !s.mainOwnAddress.empty() && ZoneOf(s.mainOwnAddress) == ZoneOf(s.callerAddresses[1]);
  }
  // The caller's main address and the speeds default where the hand-over
  // left them open.
  if (s.callerMainAddress.empty()) s.callerMainAddress = s.callerAddresses[1];
  if (s.minCps == 0) s.minCps = 30;
  if (s.cps == 0) s.cps = 30;
  if (!s.busy) Step(s, [&] { ReadNodeLimits(s); });
  // Node limits stay as taken; otherwise the task's limits are scaled.
  if (s.nodeLimits) s.sessionLine += ", " + s.Text(MessageId::kNodeLimitsMark);
  else ScaleTaskLimits(s);
  Step(s, [&] { LoadCallerRecord(s); });
  ShowStatusScreen(s);
  AnswerInOwnZone(s);
  Step(s, [&] { OpenSentFilesList(s); });
  FillOwnSystemTemplate(s);
}

void WriteBackCallerRecord(RequestSession& s) {
  platform::File& f = s.allnodes;
  if (!f.IsOpen() || !s.nodeLoaded) return;
  formats::NodeStatsLock lock(f);
  std::array<uint8_t, formats::NodeStatsRecord::kSize> buffer{};
  auto same = [&](const formats::NodeStatsRecord& r) {
    return UpperAscii(CleanCutNul(r.name)) == UpperAscii(CleanCutNul(s.node.name)) &&
           CleanCutNul(r.address) == CleanCutNul(s.node.address);
  };
  auto read = [&](int32_t k) {
    buffer.fill(0);
    f.Get(k, buffer);
    return formats::NodeStatsRecord::Parse(buffer);
  };
  int32_t n = f.RecordCount();
  int32_t at = 0;
  formats::NodeStatsRecord current;
  if (s.nodeRecordNumber >= 1 && s.nodeRecordNumber <= n) {
    current = read(s.nodeRecordNumber);
    if (same(current)) at = s.nodeRecordNumber;
  }
  for (int32_t k = 1; k <= n && at == 0; ++k) {
    current = read(k);
    if (same(current)) at = k;
  }
  formats::NodeStatsRecord out;
  if (at == 0) {
    out = s.node;
    at = n + 1;
  } else {
    // What the record holds now, with this call added.
    out = current;
    if (CleanCutNul(out.lastCallDate) != CleanCutNul(s.node.lastCallDate)) out.ClearToday();
    out.AddCall({s.kbThisCall, s.minutesThisCall, s.filesThisCall},
                formats::NodeStatsRecord::Today::Add);
    out.allowance = Clamp16(int64_t{out.allowance} + s.node.allowance - s.nodeAsRead.allowance);
    // The caller's options and the date of this call.
    out.ticFlag = s.node.ticFlag;
    out.filesBbsFlag = s.node.filesBbsFlag;
    out.crcFlag = s.node.crcFlag;
    out.ticArea = s.node.ticArea;
    out.noReportFlag = s.node.noReportFlag;
    out.ticPassword = s.node.ticPassword;
    out.lastCallDay = s.node.lastCallDay;
    out.lastCallMonth = s.node.lastCallMonth;
    out.lastCallDate = s.node.lastCallDate;
  }
  auto bytes = out.Bytes();
  f.Put(at, bytes);
  f.Flush();
  s.node = out;
  s.nodeRecordNumber = at;
}

}  // namespace requests
