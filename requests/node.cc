#include "requests/node.h"

#include <array>
#include <cmath>

#include "formats/address.h"
#include "formats/field.h"
#include "formats/mailer_setup.h"
#include "formats/node_records.h"
#include "formats/text_rules.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "requests/data_file.h"
#include "requests/keep_alive.h"
#include "requests/log.h"
#include "requests/response_list.h"
#include "requests/session.h"
#include "requests/status_screen.h"
#include "requests/step.h"
#include "requests/wildcard.h"
#include "shared/open_specs.h"

namespace requests {

namespace {

std::string Today() { return platform::DateText(); }

// A caller's text as a fixed field of `width` characters holds it, trimmed.
std::string AsField(std::string_view text, size_t width) {
  return formats::TrimRight(text.substr(0, std::min(width, text.size())));
}

void TakeNodeLimits(const formats::NodeLimitRecord& r, Limits& limits, NodeState& node) {
  limits.TakeLimits(r);
  node.nodeLimits = true;
}

void ReadOwnAddresses(RunLog& log, const Caller& caller, MailerContext& mailer) {
  platform::File f;
  OpenDataFile(log, mailer.configFile, shared::kReadShared, f);
  std::string callerZone = ZoneOf(caller.addresses[1]);
  for (int i = 1; i <= mailer.ownAkaCount; ++i) {
    formats::SetupAddressWords w = formats::ReadSetupAddress(f, i);
    std::string text = std::to_string(w.SignedZone()) + ":" + std::to_string(w.SignedNet()) + "/" +
                       std::to_string(w.SignedNode());
    if (w.SignedPoint() > 0) text += "." + std::to_string(w.SignedPoint());
    mailer.ownAddresses.push_back(text);
    if (ZoneOf(text) == callerZone) {
      mailer.mainAddress = text;
      mailer.ownZoneMatched = true;
      break;
    }
  }
  if (!mailer.ownZoneMatched && !mailer.ownAddresses.empty())
    mailer.mainAddress = mailer.ownAddresses.front();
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

// Opens ALLNODES.ZOV and takes the lock on the caller's place in it, held
// until the file is closed after the write-back.
void OpenCallerFile(RunLog& log, const RunPaths& paths, const Caller& caller, NodeState& node) {
  OpenDataFile(log, paths.allnodesPath, kRecordsShared, node.allnodes,
               formats::NodeStatsRecord::kSize);
  node.callerLock.emplace(node.allnodes,
                          formats::CallerLockOffset(caller.sysop, caller.mainAddress), 1);
}

// Looks the caller's record up among the `count` records of the file; when
// it is there, the node state holds it as found.
bool FindCallerRecord(const Caller& caller, int32_t count, NodeState& node) {
  platform::RecordBlocks records(node.allnodes, formats::NodeStatsRecord::kSize, count);
  // The caller's address (without blanks) stands somewhere in the address
  // field of the caller's record: the others are passed over by that test
  // before they are taken apart.
  const std::string wanted = AsField(caller.mainAddress, 25);
  const bool quick = !wanted.empty() && wanted.find_first_of(" \t") == std::string::npos;
  for (auto bytes = records.Next(); !bytes.empty(); bytes = records.Next()) {
    std::string_view field(
        reinterpret_cast<const char*>(bytes.data()) + formats::NodeStatsRecord::kAddressAt,
        formats::NodeStatsRecord::kAddressWidth);
    if (quick && field.find(wanted) == std::string_view::npos) continue;
    formats::NodeStatsRecord r = formats::NodeStatsRecord::Parse(bytes);
    if (!IsCallersStatsRecord(r, caller.mainAddress, caller.sysop)) continue;
    node.record = r;
    node.asRead = r;
    node.recordNumber = records.Number();
    return true;
  }
  return false;
}

// A known caller: the day counters start again when the last call was not
// today; the run takes the caller's options.
void ResumeKnownCaller(const std::string& today, NodeState& node) {
  if (formats::CleanCutNul(node.record.lastCallDate) != today) node.record.ClearToday();
  node.runFilesBbsFlag = node.record.filesBbsFlag;
  node.runTicPassword = formats::CleanCutNul(node.record.ticPassword);
}

// A new caller: a record after the last one, with the options the task
// gives new callers.
void CreateCallerRecord(const Caller& caller, const TaskSetup& setup, const std::string& today,
                        int32_t recordNumber, NodeState& node) {
  formats::NodeStatsRecord r;
  r.name = formats::Fit(caller.sysop, 20);
  r.address = formats::Fit(caller.mainAddress, 25);
  r.firstCallDate = today;
  r.ticArea = "REQUEST";
  if (setup.record.newCallerTic == 1) r.ticFlag = "Y";
  if (setup.record.newCallerFilesList == 1) {
    r.filesBbsFlag = "Y";
    node.runFilesBbsFlag = "Y";
  }
  if (setup.record.newCallerCrc == 1) r.crcFlag = "Y";
  node.record = r;
  node.asRead = r;
  node.recordNumber = recordNumber;
}

// The help file for a new caller, when the task sends it.
void OfferHelpToNewCaller(const TaskSetup& setup, const Caller& caller, const MailerContext& mailer,
                          Outputs& out) {
  if (setup.record.sendHelpToNewCallers == 1 && !setup.helpFilePath.empty())
    WriteResponseLine(caller, out, mailer.responsePrefix, setup.helpFilePath);
}

// The record counts this call, made today, with the reports on.
void CountThisCall(const std::string& today, NodeState& node) {
  node.record.lastCallDay = static_cast<int16_t>(formats::DecimalValue(today.substr(3, 2)));
  node.record.lastCallMonth = static_cast<int16_t>(formats::DecimalValue(today.substr(0, 2)));
  node.record.lastCallDate = today;
  node.runTicArea = formats::CleanCutNul(node.record.ticArea);
  node.record.CountCall();
  node.record.noReportFlag = "N";
}

// The caller's record of ALLNODES.ZOV, found or created, with this call
// counted.
void LoadCallerRecord(RunLog& log, const RunPaths& paths, const Caller& caller,
                      const TaskSetup& setup, const MailerContext& mailer, Outputs& out,
                      Limits& limits, NodeState& node) {
  OpenCallerFile(log, paths, caller, node);
  const int32_t count = node.allnodes.RecordCount();
  const bool found = FindCallerRecord(caller, count, node);
  const std::string today = Today();
  if (found) {
    ResumeKnownCaller(today, node);
  } else {
    CreateCallerRecord(caller, setup, today, count + 1, node);
    OfferHelpToNewCaller(setup, caller, mailer, out);
  }
  CountThisCall(today, node);
  limits.minutesPerCallAtStart = limits.minutesPerCall;
  node.loaded = true;
}

}  // namespace

std::string ZoneOf(std::string_view address) {
  size_t colon = address.find(':');
  return colon == std::string_view::npos ? std::string()
                                         : std::string(address.substr(0, colon + 1));
}

bool IsSecuredLinksRecord(const formats::NodeLimitRecord& r) {
  return formats::CleanCutNul(r.address) == "0:0/0" &&
         formats::UpperAscii(formats::CleanCutNul(r.name)) ==
             formats::NodeLimitRecord::kSecuredLinksName;
}

bool IsCallersLimitRecord(const formats::NodeLimitRecord& r, std::string_view firstAddress,
                          std::string_view sysop) {
  return formats::CleanCutNul(r.address) == AsField(firstAddress, 23) &&
         formats::UpperAscii(formats::CleanCutNul(r.name)) ==
             formats::UpperAscii(AsField(sysop, 20));
}

bool IsCallersStatsRecord(const formats::NodeStatsRecord& r, std::string_view mainAddress,
                          std::string_view sysop) {
  return formats::CleanCutNul(r.address) == AsField(mainAddress, 25) &&
         formats::UpperAscii(formats::CleanCutNul(r.name)) ==
             formats::UpperAscii(AsField(sysop, 20));
}

std::string SentFilesListName(const std::string& homeDir, const std::string& taskText,
                              bool homeHasFilesBbs) {
  if (!homeHasFilesBbs) return homeDir + "FILES.BBS";
  std::string bbs = "bbs";
  size_t keep = taskText.size() >= 3 ? 0 : 3 - taskText.size();
  return homeDir + "files." + bbs.substr(0, keep) + taskText;
}

namespace {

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
  std::string zone = ZoneOf(mailer.mainAddress);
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
  out.sentListPath = formats::CleanCutNul(shared);
  try {
    OpenDataFile(log, out.sentListPath, shared::kNewTextWriteShared, out.sentList);
    return;
  } catch (const platform::DosError& e) {
    if (e.number != platform::kFileAlreadyExists) throw;
  }
  std::string own = SentFilesListName(paths.homeDir, run.taskText, true);
  out.sentListPath = formats::CleanCutNulInPlace(own);
  OpenDataFile(log, out.sentListPath, shared::kTextWriteShared, out.sentList);
}

// The own sysop, system and address in the own-system template, filled in
// twice over so that a placeholder one of them brings is filled as well.
void FillOwnSystemTemplate(const MailerContext& mailer, const NodeState& node, Texts& texts) {
  std::string& text = texts.Template(TemplateId::kOwnSystem);
  for (int round = 0; round < 2; ++round) {
    ReplaceAll(text, "@LSYSOP@", mailer.sysopName);
    ReplaceAll(text, "@LSYS@", node.systemName);
    ReplaceAll(text, "@LAKA@", mailer.mainAddress);
  }
}

}  // namespace

void SetUpCallerAndNode(RequestSession& s) {
  std::string system = s.setup.record.systemName;
  s.node.systemName = formats::CleanCutNulInPlace(system);
  // Keep-alive timer (off for an interval below one second).
  if (s.step.keepAlive.seconds >= 1) s.step.keepAlive.timer.emplace(s.step.keepAlive.seconds);
  // Own addresses of FrontDoor and InterMail.
  if (s.mailer.kind == formats::MailerKind::FrontDoor ||
      s.mailer.kind == formats::MailerKind::InterMail) {
    Step(s.step, [&] { ReadOwnAddresses(s.step.log, s.caller, s.mailer); });
  } else {
    s.mailer.ownZoneMatched = !s.mailer.mainAddress.empty() &&
                              ZoneOf(s.mailer.mainAddress) == ZoneOf(s.caller.addresses[1]);
  }
  // The caller's main address and the speeds default where the hand-over
  // left them open.
  if (s.caller.mainAddress.empty()) s.caller.mainAddress = s.caller.addresses[1];
  if (s.limits.minCps == 0) s.limits.minCps = 30;
  if (s.caller.cps == 0) s.caller.cps = 30;
  if (!s.semaphores.busy)
    Step(s.step, [&] { ReadNodeLimits(s.step.log, s.paths, s.caller, s.setup, s.limits, s.node); });
  // Node limits stay as taken; otherwise the task's limits are scaled.
  if (s.node.nodeLimits) s.texts.sessionLine += ", " + s.texts.Text(MessageId::kNodeLimitsMark);
  else ScaleTaskLimits(s.setup, s.limits);
  Step(s.step, [&] {
    LoadCallerRecord(s.step.log, s.paths, s.caller, s.setup, s.mailer, s.outputs, s.limits, s.node);
  });
  ShowStatusScreen(s.run, s.texts, s.caller);
  AnswerInOwnZone(s.mailer, s.caller);
  Step(s.step, [&] { OpenSentFilesList(s.step.log, s.run, s.paths, s.outputs); });
  FillOwnSystemTemplate(s.mailer, s.node, s.texts);
}

namespace {

// Whether a record of the file is the caller's record in memory: the same
// name (in any case) and address.
bool IsSameCaller(const formats::NodeStatsRecord& r, const formats::NodeStatsRecord& caller) {
  return formats::UpperAscii(formats::CleanCutNul(r.name)) ==
             formats::UpperAscii(formats::CleanCutNul(caller.name)) &&
         formats::CleanCutNul(r.address) == formats::CleanCutNul(caller.address);
}

formats::NodeStatsRecord ReadStatsRecord(platform::File& f, int32_t number) {
  std::array<uint8_t, formats::NodeStatsRecord::kSize> buffer{};
  f.Get(number, buffer);
  return formats::NodeStatsRecord::Parse(buffer);
}

// Where the caller's record is now among the `count` records: at the number
// it was read from, or else wherever it moved; 0 when it is gone.  `current`
// holds it as it is now.
int32_t LocateCallerRecord(platform::File& f, const NodeState& node, int32_t count,
                           formats::NodeStatsRecord& current) {
  if (node.recordNumber >= 1 && node.recordNumber <= count) {
    current = ReadStatsRecord(f, node.recordNumber);
    if (IsSameCaller(current, node.record)) return node.recordNumber;
  }
  for (int32_t k = 1; k <= count; ++k) {
    current = ReadStatsRecord(f, k);
    if (IsSameCaller(current, node.record)) return k;
  }
  return 0;
}

// The caller's options and the date of this call, as the record in memory
// holds them.
void TakeOptionsAndCallDate(const formats::NodeStatsRecord& from, formats::NodeStatsRecord& to) {
  to.ticFlag = from.ticFlag;
  to.filesBbsFlag = from.filesBbsFlag;
  to.crcFlag = from.crcFlag;
  to.ticArea = from.ticArea;
  to.noReportFlag = from.noReportFlag;
  to.ticPassword = from.ticPassword;
  to.lastCallDay = from.lastCallDay;
  to.lastCallMonth = from.lastCallMonth;
  to.lastCallDate = from.lastCallDate;
}

// What the record holds now, with this call added: the counters, the
// allowance this call used, the options and the date.
formats::NodeStatsRecord WithThisCall(formats::NodeStatsRecord current, const CallTotals& totals,
                                      const NodeState& node) {
  if (formats::CleanCutNul(current.lastCallDate) != formats::CleanCutNul(node.record.lastCallDate))
    current.ClearToday();
  current.AddCall({totals.kbThisCall, totals.minutesThisCall, totals.filesThisCall},
                  formats::NodeStatsRecord::Today::Add);
  current.allowance =
      formats::Clamp16(int64_t{current.allowance} + node.record.allowance - node.asRead.allowance);
  TakeOptionsAndCallDate(node.record, current);
  return current;
}

}  // namespace

void WriteBackCallerRecord(const CallTotals& totals, NodeState& node) {
  platform::File& f = node.allnodes;
  if (!f.IsOpen() || !node.loaded) return;
  formats::NodeStatsLock lock(f);
  const int32_t count = f.RecordCount();
  formats::NodeStatsRecord current;
  int32_t at = LocateCallerRecord(f, node, count, current);
  formats::NodeStatsRecord out;
  if (at == 0) {
    out = node.record;
    at = count + 1;
  } else {
    out = WithThisCall(current, totals, node);
  }
  auto bytes = out.Bytes();
  f.Put(at, bytes);
  f.Flush();
  node.record = out;
  node.recordNumber = at;
}

}  // namespace requests
