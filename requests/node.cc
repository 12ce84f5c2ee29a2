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

void TakeNodeLimits(const formats::NodeLimitRecord& r, Limits& limits, NodeState& node) {
  limits.TakeLimits(r);
  node.nodeLimits = true;
}

void ReadOwnAddresses(RunLog& log, const Caller& caller, MailerContext& mailer) {
  platform::File f;
  OpenDataFile(log, mailer.setupPath, kReadShared, f);
  std::string callerZone = ZoneOf(caller.addresses[1]);
  for (int i = 1; i <= mailer.ownAkaCount; ++i) {
    formats::SetupAddressWords w = formats::ReadSetupAddress(f, i);
    std::string text = std::to_string(w.SignedZone()) + ":" + std::to_string(w.SignedNet()) + "/" +
                       std::to_string(w.SignedNode());
    if (w.SignedPoint() > 0) text += "." + std::to_string(w.SignedPoint());
    mailer.ownAddresses.push_back(text);
    if (ZoneOf(text) == callerZone) {
      mailer.mainOwnAddress = text;
      mailer.ownZoneMatched = true;
      break;
    }
  }
  if (!mailer.ownZoneMatched && !mailer.ownAddresses.empty())
    mailer.mainOwnAddress = mailer.ownAddresses.front();
  f.Close();
}

void ReadNodeLimits(RunLog& log, const RunPaths& paths, const Caller& caller, TaskSetup& setup,
                    Limits& limits, NodeState& node) {
  platform::File f;
  OpenDataFile(log, paths.mesamisPath, kRecordsShared, f, formats::NodeLimitRecord::kSize);
  platform::RecordBlocks records(f, formats::NodeLimitRecord::kSize, f.RecordCount());
  for (auto bytes = records.Next(); !bytes.empty(); bytes = records.Next()) {
    formats::NodeLimitRecord r = formats::NodeLimitRecord::Parse(bytes);
    if (setup.record.securedLinksLimits == 1 && caller.secured && IsSecuredLinksRecord(r)) {
      TakeNodeLimits(r, limits, node);
      setup.record.securedLinksLimits = 0;
      continue;
    }
    if (IsCallersLimitRecord(r, caller.addresses[1], caller.sysop)) {
      TakeNodeLimits(r, limits, node);
      break;
    }
  }
  f.Close();
}

void LoadCallerRecord(RequestSession& s) {
  OpenDataFile(s.log, s.paths.allnodesPath, kRecordsShared, s.node.allnodes,
               formats::NodeStatsRecord::kSize);
  // Held until the file is closed after the write-back.
  s.node.callerLock.emplace(s.node.allnodes,
                            formats::CallerLockOffset(s.caller.sysop, s.caller.mainAddress), 1);
  int32_t n = s.node.allnodes.RecordCount();
  bool found = false;
  platform::RecordBlocks records(s.node.allnodes, formats::NodeStatsRecord::kSize, n);
  // The caller's address (without blanks) stands somewhere in the address
  // field of the caller's record: the others are passed over by that test
  // before they are taken apart.
  const std::string wanted = AsField(s.caller.mainAddress, 25);
  const bool quick = !wanted.empty() && wanted.find_first_of(" \t") == std::string::npos;
  for (auto bytes = records.Next(); !bytes.empty() && !found; bytes = records.Next()) {
    std::string_view field(
        reinterpret_cast<const char*>(bytes.data()) + formats::NodeStatsRecord::kAddressAt,
        formats::NodeStatsRecord::kAddressWidth);
    if (quick && field.find(wanted) == std::string_view::npos) continue;
    formats::NodeStatsRecord r = formats::NodeStatsRecord::Parse(bytes);
    if (!IsCallersStatsRecord(r, s.caller.mainAddress, s.caller.sysop)) continue;
    found = true;
    s.node.record = r;
    s.node.asRead = r;
    s.node.recordNumber = records.Number();
    s.node.isNew = false;
  }
  std::string today = Today();
  if (found) {
    // Day counters start again when the last call was not today.
    if (CleanCutNul(s.node.record.lastCallDate) != today) s.node.record.ClearToday();
    s.node.runFilesBbsFlag = s.node.record.filesBbsFlag;
    s.node.runTicPassword = CleanCutNul(s.node.record.ticPassword);
  } else {
    formats::NodeStatsRecord r;
    r.name = Fit(s.caller.sysop, 20);
    r.address = Fit(s.caller.mainAddress, 25);
    r.firstCallDate = today;
    r.ticArea = "REQUEST";
    if (s.setup.record.newCallerTic == 1) r.ticFlag = "Y";
    if (s.setup.record.newCallerFilesList == 1) {
      r.filesBbsFlag = "Y";
      s.node.runFilesBbsFlag = "Y";
    }
    if (s.setup.record.newCallerCrc == 1) r.crcFlag = "Y";
    s.node.record = r;
    s.node.asRead = r;
    s.node.recordNumber = n + 1;
    s.node.isNew = true;
    if (s.setup.record.sendHelpToNewCallers == 1 && !s.setup.helpFilePath.empty())
      WriteResponseLine(s.caller, s.outputs, s.mailer.responsePrefix, s.setup.helpFilePath);
  }
  s.node.record.lastCallDay = static_cast<int16_t>(formats::DecimalValue(today.substr(3, 2)));
  s.node.record.lastCallMonth = static_cast<int16_t>(formats::DecimalValue(today.substr(0, 2)));
  s.node.record.lastCallDate = today;
  s.node.runTicArea = CleanCutNul(s.node.record.ticArea);
  s.node.record.CountCall();
  s.node.record.noReportFlag = "N";
  s.limits.minutesPerCallAtStart = s.limits.minutesPerCall;
  s.node.loaded = true;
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
void ScaleTaskLimits(const TaskSetup& setup, Limits& limits) {
  int32_t p = limits.percentage;
  limits.kbPerCall = Clamp32(ScaleLimit(setup.record.kbPerCall, p));
  limits.kbPerDay = Clamp32(ScaleLimit(setup.record.kbPerDay, p));
  limits.callsPerDay = Clamp16(ScaleLimit(setup.record.callsPerDay, p));
  limits.minutesPerDay = Clamp16(ScaleLimit(setup.record.minutesPerDay, p));
  limits.filesPerDay = Clamp16(ScaleLimit(setup.record.filesPerDay, p));
  limits.filesPerCall = Clamp16(ScaleLimit(setup.record.filesPerCall, p));
  limits.minutesPerCall = Clamp32(ScaleLimit(limits.minutesPerCall, p));
}

void ShowStatusScreen(const Invocation& run, const Texts& texts, Caller& caller) {
  if (caller.location.size() > 20) caller.location.resize(20);
  RequestScreen screen;
  screen.title = "Zovix - external request processor";
  screen.versionText = run.versionText;
  const MessageId labels[6] = {MessageId::kScreenLabel1, MessageId::kScreenLabel2,
                               MessageId::kScreenLabel3, MessageId::kScreenLabel4,
                               MessageId::kScreenLabel5, MessageId::kScreenLabel6};
  for (int i = 0; i < 6; ++i) screen.labels[i] = texts.Text(labels[i]);
  screen.sessionLine = texts.sessionLine;
  screen.sysop = caller.sysop;
  screen.location = caller.location;
  screen.address = caller.mainAddress;
  screen.speedText = caller.speedText;
  screen.bottomLine = texts.Text(MessageId::kScreenTitle);
  ShowRequestScreen(screen);
}

// Without an own address in the caller's first zone, the caller's address
// in the zone of the main own address answers.
void AnswerInOwnZone(const MailerContext& mailer, Caller& caller) {
  if (mailer.ownZoneMatched) return;
  std::string zone = ZoneOf(mailer.mainOwnAddress);
  int slots = std::min<int>(mailer.ownAkaCount, kCallerAddressSlots);
  for (int i = 1; i <= slots; ++i) {
    if (caller.addresses[i].empty()) continue;
    if (ZoneOf(caller.addresses[i]) == zone) {
      caller.mainAddress = caller.addresses[i];
      return;
    }
  }
}

// The sent-files list: FILES.BBS when this run can create it as a new file,
// so that no other task writes or deletes the same list; otherwise the
// task's own name.
void OpenSentFilesList(RunLog& log, const Invocation& run, const RunPaths& paths, Outputs& out) {
  std::string shared = SentFilesListName(paths.homeDir, run.taskText, false);
  out.sentListPath = CleanCutNul(shared);
  try {
    OpenDataFile(log, out.sentListPath, kNewTextWriteShared, out.sentList);
    return;
  } catch (const platform::DosError& e) {
    if (e.number != platform::kFileAlreadyExists) throw;
  }
  std::string own = SentFilesListName(paths.homeDir, run.taskText, true);
  out.sentListPath = CleanCutNulInPlace(own);
  OpenDataFile(log, out.sentListPath, kTextWriteShared, out.sentList);
}

// The own sysop, system and address in the own-system template, filled in
// twice over so that a placeholder one of them brings is filled as well.
void FillOwnSystemTemplate(const MailerContext& mailer, const NodeState& node, Texts& texts) {
  std::string& text = texts.Template(TemplateId::kOwnSystem);
  for (int round = 0; round < 2; ++round) {
    ReplaceAll(text, "@LSYSOP@", mailer.sysopName);
    ReplaceAll(text, "@LSYS@", node.systemName);
    ReplaceAll(text, "@LAKA@", mailer.mainOwnAddress);
  }
}

}  // namespace

void SetUpCallerAndNode(RequestSession& s) {
  std::string system = s.setup.record.systemName;
  s.node.systemName = CleanCutNulInPlace(system);
  // Keep-alive timer (off for an interval below one second).
  if (s.setup.keepAliveSeconds >= 1) s.setup.keepAliveTimer.emplace(s.setup.keepAliveSeconds);
  // Own addresses of FrontDoor and InterMail.
  if (s.mailer.kind == MailerKind::FrontDoor || s.mailer.kind == MailerKind::InterMail) {
    Step(s, [&] { ReadOwnAddresses(s.log, s.caller, s.mailer); });
  } else {
    s.mailer.ownZoneMatched = !s.mailer.mainOwnAddress.empty() &&
                              ZoneOf(s.mailer.mainOwnAddress) == ZoneOf(s.caller.addresses[1]);
  }
  // The caller's main address and the speeds default where the hand-over
  // left them open.
  if (s.caller.mainAddress.empty()) s.caller.mainAddress = s.caller.addresses[1];
  if (s.limits.minCps == 0) s.limits.minCps = 30;
  if (s.caller.cps == 0) s.caller.cps = 30;
  if (!s.semaphores.busy)
    Step(s, [&] { ReadNodeLimits(s.log, s.paths, s.caller, s.setup, s.limits, s.node); });
  // Node limits stay as taken; otherwise the task's limits are scaled.
  if (s.node.nodeLimits) s.texts.sessionLine += ", " + s.texts.Text(MessageId::kNodeLimitsMark);
  else ScaleTaskLimits(s.setup, s.limits);
  Step(s, [&] { LoadCallerRecord(s); });
  ShowStatusScreen(s.run, s.texts, s.caller);
  AnswerInOwnZone(s.mailer, s.caller);
  Step(s, [&] { OpenSentFilesList(s.log, s.run, s.paths, s.outputs); });
  FillOwnSystemTemplate(s.mailer, s.node, s.texts);
}

void WriteBackCallerRecord(const CallTotals& totals, NodeState& node) {
  platform::File& f = node.allnodes;
  if (!f.IsOpen() || !node.loaded) return;
  formats::NodeStatsLock lock(f);
  std::array<uint8_t, formats::NodeStatsRecord::kSize> buffer{};
  auto same = [&](const formats::NodeStatsRecord& r) {
    return UpperAscii(CleanCutNul(r.name)) == UpperAscii(CleanCutNul(node.record.name)) &&
           CleanCutNul(r.address) == CleanCutNul(node.record.address);
  };
  auto read = [&](int32_t k) {
    buffer.fill(0);
    f.Get(k, buffer);
    return formats::NodeStatsRecord::Parse(buffer);
  };
  int32_t n = f.RecordCount();
  int32_t at = 0;
  formats::NodeStatsRecord current;
  if (node.recordNumber >= 1 && node.recordNumber <= n) {
    current = read(node.recordNumber);
    if (same(current)) at = node.recordNumber;
  }
  for (int32_t k = 1; k <= n && at == 0; ++k) {
    current = read(k);
    if (same(current)) at = k;
  }
  formats::NodeStatsRecord out;
  if (at == 0) {
    out = node.record;
    at = n + 1;
  } else {
    // What the record holds now, with this call added.
    out = current;
    if (CleanCutNul(out.lastCallDate) != CleanCutNul(node.record.lastCallDate)) out.ClearToday();
    out.AddCall({totals.kbThisCall, totals.minutesThisCall, totals.filesThisCall},
                formats::NodeStatsRecord::Today::Add);
    out.allowance = Clamp16(int64_t{out.allowance} + node.record.allowance - node.asRead.allowance);
    // The caller's options and the date of this call.
    out.ticFlag = node.record.ticFlag;
    out.filesBbsFlag = node.record.filesBbsFlag;
    out.crcFlag = node.record.crcFlag;
    out.ticArea = node.record.ticArea;
    out.noReportFlag = node.record.noReportFlag;
    out.ticPassword = node.record.ticPassword;
    out.lastCallDay = node.record.lastCallDay;
    out.lastCallMonth = node.record.lastCallMonth;
    out.lastCallDate = node.record.lastCallDate;
  }
  auto bytes = out.Bytes();
  f.Put(at, bytes);
  f.Flush();
  node.record = out;
  node.recordNumber = at;
}

}  // namespace requests
