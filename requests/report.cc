#include "requests/report.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/screen.h"
#include "requests/data_file.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/node.h"
#include "requests/packet_name.h"
#include "requests/report_packet.h"
#include "requests/response_list.h"
#include "requests/session.h"
#include "requests/step.h"
#include "requests/wildcard.h"
#include "shared/month_abbrev.h"
#include "shared/open_specs.h"

namespace requests {

namespace {

// A template with its placeholders filled in, in the order given.
std::string Filled(std::string text,
                   std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  for (const auto& [token, value] : fields) ReplaceAll(text, token, value);
  return text;
}

// The report packet in the current directory, offered to the caller: its
// header now, its body at the finish.
void OpenReportPacket(RequestSession& s) {
  s.outputs.packetPath =
      NextPacketName(s.outputs.packetCounter, s.run.taskText, s.paths.currentDir);
  std::string text = BuildNetmailPacket(s.mailer.sysopName, s.caller.sysop, s.caller.mainAddress,
                                        s.mailer.mainAddress, s.run.versionText, kCrLf,
                                        s.outputs.monthAbbrev, s.paths.homeDir);
  s.outputs.reportPacketPath = s.outputs.packetPath;
  s.outputs.reportPacketLine = WriteResponseLine(s.caller, s.outputs, "-", s.outputs.packetPath);
  OpenDataFile(s.log, s.outputs.packetPath, shared::kTextWriteLocked, s.outputs.packet);
  s.outputs.packetOpen = true;
  s.outputs.packet.Print(text + kCrLf);
  s.outputs.report.clear();
}

// The sysop's copy of the report, a packet in the inbound directory.
void OpenSysopCopy(RequestSession& s) {
  s.outputs.packetPath =
      NextPacketName(s.outputs.packetCounter, s.run.taskText, s.mailer.inboundDir);
  std::string own = s.mailer.mainAddress;
  std::string copy =
      BuildNetmailPacket(s.run.versionText, s.mailer.sysopName, own, s.mailer.mainAddress,
                         s.run.versionText, kCrLf, s.outputs.monthAbbrev, s.paths.homeDir);
  s.outputs.sysopCopyPath = s.outputs.packetPath;
  OpenDataFile(s.log, s.outputs.packetPath, shared::kTextWriteLocked, s.outputs.sysopCopy);
  s.outputs.sysopCopyOpen = true;
  s.outputs.sysopCopy.Print(copy + kCrLf + s.texts.Text(MessageId::kSysopCopyHead) + kCrLf +
                            s.setup.ruleLine + kCrLf);
}

}  // namespace

void StartReport(RequestSession& s) {
  shared::CurrentMonthAbbrev(s.outputs.monthAbbrev);
  // Addressing errors cancel the packet being set up.
  Step(s, Handler::Addressing, [&] {
    OpenReportPacket(s);
    if (s.setup.record.sysopCopy == 1) OpenSysopCopy(s);
  });
  // Files per call at most the maximum names.
  if (s.mailer.maxNames < s.limits.filesPerCall) s.limits.filesPerCall = s.mailer.maxNames;
  std::string t = NowTime();
  Log(s.log, std::string(kCrLf) + "----------  " + s.run.longDate + ", " + s.run.versionText +
                 "on @" + s.run.taskText + kCrLf + "+ " + t + "  working on filerequest ");
  std::string head = s.texts.Template(TemplateId::kReportHead);
  if (!head.empty())
    head = Filled(head, {{"@TIME@", NowTime()},
                         {"@DATE@", s.run.longDate},
                         {"@TASK@", formats::NumText(s.run.taskNumber)},
                         {"@DSYSOP@", s.caller.sysop},
                         {"@DLOC@", s.caller.location},
                         {"@DAKA@", s.caller.addresses[1]}});
  if (s.semaphores.busy) s.outputs.report += s.texts.Text(MessageId::kBusyHead) + kCrLf;
  s.outputs.report +=
      head + kCrLf + s.texts.Text(MessageId::kReportHeadLine) + kCrLf + Rule('=') + kCrLf;
}

namespace {

// The sent-files list is offered to the caller when the caller wants it and
// it is not empty; an empty one is marked for deletion.
void OfferSentFilesList(const NodeState& node, const Caller& caller, Outputs& out) {
  if (!out.sentList.IsOpen()) return;
  int64_t length = out.sentList.Lof();
  if (node.runFilesBbsFlag == "Y" && length > 0)
    WriteResponseLine(caller, out, "-", out.sentListPath);
  if (length == 0) out.sentListEmptyMark = true;
  out.sentList.Close();
}

// The file lines end: the separator after the last one gives way to the
// closing rule, which the refusal text of the request follows.
void EndFileLines(const Texts& texts, std::string& report) {
  std::string lastRule = Rule('-') + kCrLf;
  if (report.size() >= lastRule.size() &&
      report.compare(report.size() - lastRule.size(), lastRule.size(), lastRule) == 0)
    report.resize(report.size() - lastRule.size());
  report += Rule('=') + kCrLf;
  if (!texts.refusal.empty()) report += texts.refusal + kCrLf;
}

// What this call used, none of it below zero.
formats::CallUsage ThisCallUsage(CallTotals& totals) {
  totals.filesThisCall = std::max<int16_t>(totals.filesThisCall, 0);
  totals.kbThisCall = std::max<int32_t>(totals.kbThisCall, 0);
  totals.minutesThisCall = std::max<int16_t>(totals.minutesThisCall, 0);
  return {totals.kbThisCall, totals.minutesThisCall, totals.filesThisCall};
}

// The caller's limits per call and per day, when the template is there.
void AppendLimits(const Texts& texts, const Limits& limits, std::string& report) {
  const std::string& text = texts.Template(TemplateId::kLimits);
  if (text.empty()) return;
  report += kCrLf + Filled(text, {{"@CALLS@", TemplateNumber(limits.callsPerDay)},
                                  {"@TIME@", TemplateNumber(limits.minutesPerCall)},
                                  {"@NUM@", TemplateNumber(limits.filesPerCall)},
                                  {"@SIZE@", TemplateNumber(limits.kbPerCall)}});
}

// What is left of the day's limits after today's counters.
std::string LeftTodayText(const Texts& texts, const Limits& limits,
                          const formats::NodeStatsRecord& r) {
  auto left = [](int64_t limit, int64_t used) {
    return TemplateNumber(std::max<int64_t>(limit - used, 0));
  };
  return Filled(texts.Template(TemplateId::kLeftToday),
                {{"@KBYTES@", left(limits.kbPerDay, r.kbToday)},
                 {"@CALLS@", left(limits.callsPerDay, r.callsToday)},
                 {"@FILES@", left(limits.filesPerDay, r.filesToday)},
                 {"@MINUTES@", left(limits.minutesPerDay, r.minutesToday)}});
}

// What this call used, by the this-call template.
std::string ThisCallText(const Texts& texts, const formats::CallUsage& usage) {
  return Filled(texts.Template(TemplateId::kThisCall), {{"@TIME@", TemplateNumber(usage.minutes)},
                                                        {"@NUM@", TemplateNumber(usage.files)},
                                                        {"@SIZE@", TemplateNumber(usage.kb)}});
}

// Today's counters, by the today template.
std::string TodayText(const Texts& texts, const formats::NodeStatsRecord& r) {
  return Filled(texts.Template(TemplateId::kToday), {{"@CALLS@", TemplateNumber(r.callsToday)},
                                                     {"@TIME@", TemplateNumber(r.minutesToday)},
                                                     {"@NUM@", TemplateNumber(r.filesToday)},
                                                     {"@SIZE@", TemplateNumber(r.kbToday)}});
}

// The caller's totals since the first call, by the in-total template.
std::string InTotalText(const Texts& texts, const formats::NodeStatsRecord& r) {
  return Filled(texts.Template(TemplateId::kInTotal), {{"@TIME@", TemplateNumber(r.minutesTotal)},
                                                       {"@CALLS@", TemplateNumber(r.callsTotal)},
                                                       {"@NUM@", TemplateNumber(r.filesTotal)},
                                                       {"@SIZE@", TemplateNumber(r.kbTotal)},
                                                       {"@FIRST@", r.firstCallDate}});
}

// The notes on the TIC files and the sent-files list, when files went out.
void AppendSentNotes(const Texts& texts, const NodeState& node, const CallTotals& totals,
                     std::string& report) {
  if (node.record.ticFlag == "Y" && totals.filesThisCall > 0)
    report += texts.Template(TemplateId::kTicNote);
  if (node.runFilesBbsFlag == "Y" && totals.filesThisCall > 0)
    report += texts.Template(TemplateId::kFilesBbsNote);
}

}  // namespace

void CompleteReport(RequestSession& s) {
  Step(s, [&] { OfferSentFilesList(s.node, s.caller, s.outputs); });
  EndFileLines(s.texts, s.outputs.report);
  const formats::CallUsage usage = ThisCallUsage(s.totals);
  AppendLimits(s.texts, s.limits, s.outputs.report);
  s.outputs.report += ThisCallText(s.texts, usage);
  // The record in memory counted this call when it was read and booked
  // what was sent as it went.
  s.node.record.AddCall(usage, formats::NodeStatsRecord::Today::AlreadyCounted);
  s.outputs.report += TodayText(s.texts, s.node.record);
  const std::string leftToday = LeftTodayText(s.texts, s.limits, s.node.record);
  Step(s, [&] {
    WriteBackCallerRecord(s.totals, s.node);
    s.node.allnodes.Close();
  });
  s.outputs.report += InTotalText(s.texts, s.node.record);
  if (s.node.nodeLimits) s.outputs.report += s.texts.Text(MessageId::kNodeLimitsStats);
  s.outputs.report += leftToday + Rule('_') + kCrLf;
  AppendSentNotes(s.texts, s.node, s.totals, s.outputs.report);
}

void AppendOptionSummary(RequestSession& s) {
  PutGeneralHandlerBack(s);
  // Busy notice.
  if (s.semaphores.busy)
    s.outputs.report += s.texts.Text(MessageId::kBusyNotice) +
                        formats::NumText(s.semaphores.busyTask) +
                        s.texts.Text(MessageId::kBusyNoticeEnd);
  // The option summary: the own-system template, the session's secured and
  // listed texts, the caller's FILES.BBS, TIC and CRC options.
  std::string secured = s.texts.Text(SecuredText(s.caller.secured));
  std::string listed = s.texts.Text(ListedText(s.caller.listed));
  s.outputs.report += kCrLf + s.texts.Template(TemplateId::kOwnSystem) + kCrLf +
                      s.texts.Text(MessageId::kOptionLabel) + " " + secured + " " + listed + kCrLf +
                      "                     FILES.BBS";
  // The words for yes and no of the options.
  auto word = [&](const std::string& flag) {
    return flag == "Y" ? s.texts.Text(MessageId::kYesWord) : s.texts.Text(MessageId::kNoWord);
  };
  std::string options = word(s.node.record.filesBbsFlag) + " TIC-File" +
                        word(s.node.record.ticFlag) + " CRC32" + word(s.node.record.crcFlag) +
                        kCrLf + "                     TIC-Areaname <" + s.node.runTicArea +
                        ">  PW <" + s.node.runTicPassword + ">";
  // The trailer after the summary.
  s.outputs.report += options + kCrLf + Rule('_') + kCrLf + s.texts.trailer + kCrLf;
  // Tear line.
  s.outputs.report += std::string(kCrLf) + kCrLf + "--- " + s.run.versionText + " (" +
                      s.mailer.mainAddress + ")" + kCrLf + kCrLf;
  // The cursor leaves the status screen.
  platform::Locate(25, 1);
  platform::SetCursorVisible(false);
}

namespace {

// Deletes a file when it is there; one that another task took away first
// is no error.
void DeleteIfThere(const std::string& path) {
  if (path.empty() || !FileExists(path)) return;
  try {
    platform::Kill(path);
  } catch (const platform::DosError& e) {
    if (e.number != platform::kFileNotFound) throw;
  }
}

// A NUL inside the message body would end the message early and break the
// packet; such bytes (from a sysop's text files) go out as blanks.
std::string BodyBytes(std::string text) {
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

// The parts of the finish are each tried on their own, so that a file that
// cannot be written leaves no semaphore or other file behind.  A failure is
// told where it happens (the log, or standard error), so it stays out of
// the run's record; the first one becomes the exit code.
class FinishAttempts {
 public:
  explicit FinishAttempts(RunLog& log) : log_(log) {}

  template <class Op>
  void Try(Op&& op) {
    shared::GuardStep(told_, op, [&](const shared::Failure& f) {
      ReportWriteFailure(log_, f.number, f.file);
      if (first_ == 0) first_ = f.number;
      return shared::Resume::Next;
    });
  }

  int16_t FirstFailure() const { return first_; }

 private:
  RunLog& log_;
  shared::FailureRecord told_;
  int16_t first_ = 0;
};

// The message body of the packets: the report, closed by an empty line for
// a caller with a name who wants the reports, and the packet's end.
std::string PacketBody(const formats::NodeStatsRecord& record, std::string& report) {
  std::string name = record.name;
  std::string cleanName = formats::CleanCutNulInPlace(name);
  if (!cleanName.empty() && record.noReportFlag == "N") report += std::string(kCrLf) + kCrLf;
  return BodyBytes(report) + std::string(3, '\0');
}

// Whether the packet that an addressing error cancelled is the sysop's copy
// (named after the report packet), not the report packet itself.
bool SysopCopyCancelled(const Outputs& out) {
  return out.packetCancel && !out.reportPacketPath.empty() &&
         out.packetPath != out.reportPacketPath;
}

// Writes the body into the report packet and the sysop's copy.  The report
// packet counts as written (and stays offered unless it was the packet
// cancelled) once it is closed, whatever becomes of the copy; a cancelled
// copy gets no body.
void WritePackets(const NodeState& node, const TaskSetup& setup, Outputs& out,
                  bool& packetWritten) {
  if (!out.packetOpen) return;
  const std::string body = PacketBody(node.record, out.report);
  out.packetOpen = false;
  out.packet.Print(body);
  out.packet.Close();
  packetWritten = !out.packetCancel || SysopCopyCancelled(out);
  if (setup.record.sysopCopy == 1 && out.sysopCopyOpen && !SysopCopyCancelled(out))
    out.sysopCopy.Print(body);
  out.sysopCopy.Close();
}

// A report packet that could not be written is not offered to the caller.
void WithdrawReportPacket(const Caller& caller, Outputs& out, FinishAttempts& attempts) {
  if (out.reportPacketPath.empty()) return;
  attempts.Try([&] { RemoveResponseLine(caller, out, out.reportPacketLine); });
  attempts.Try([&] { DeleteIfThere(out.reportPacketPath); });
}

// The summary lines of the log: what the caller got this call and today.
void LogCallSummary(const Caller& caller, const CallTotals& totals,
                    const formats::NodeStatsRecord& record, RunLog& log) {
  std::string t = NowTime();
  std::string who = "  " + caller.sysop + ", " + caller.mainAddress + " got ";
  Log(log, "# " + t + who + IntText(totals.filesThisCall) + " file(s) with " +
               IntText(totals.kbThisCall) + " kb this call" + kCrLf + "# " + t + who +
               IntText(record.filesToday) + " file(s) with " + IntText(record.kbToday) +
               " kb today" + kCrLf + "- " + t + "  ready, have fun !");
}

// The served files go to zovix.rq.
void AppendSentFileLines(const RunPaths& paths, const Outputs& out, RunLog& log) {
  platform::File rq;
  OpenDataFile(log, paths.rqPath, shared::kAppendShared, rq);
  if (!out.sentFileLines.empty()) rq.Print(formats::UpperAscii(out.sentFileLines));
  rq.Close();
}

// A sent-files list left empty goes, also on the busy way, which does not
// complete the report.
void MarkEmptySentFilesList(Outputs& out) {
  if (out.sentList.IsOpen() && out.sentList.Lof() == 0) out.sentListEmptyMark = true;
}

void CloseRunFiles(Outputs& out, NodeState& node, IndexSearch& index, RunLog& log) {
  out.responseList.Close();
  out.sentList.Close();
  node.allnodes.Close();
  index.file.Close();
  index.dirListFile.Close();
  log.file.Close();
}

// The own semaphore when this run holds it, or a leftover under its name;
// never one that another zovix of the task holds.
void RemoveOwnSemaphore(Semaphores& semaphores) {
  if (FileExists(semaphores.ownPath)) shared::RemoveSemaphore(semaphores.held, semaphores.ownPath);
}

// The hand-over files, the own semaphore, a cancelled packet and an empty
// sent-files list.
void DeleteRunFiles(const Caller& caller, Semaphores& semaphores, const Outputs& out,
                    FinishAttempts& attempts) {
  attempts.Try([&] { DeleteIfThere(caller.remoteInfoPath); });
  attempts.Try([&] { DeleteIfThere(caller.requestListPath); });
  attempts.Try([&] { RemoveOwnSemaphore(semaphores); });
  if (out.packetCancel) attempts.Try([&] { DeleteIfThere(out.packetPath); });
  if (out.sentListEmptyMark) attempts.Try([&] { DeleteIfThere(out.sentListPath); });
}

}  // namespace

int FinishRun(RequestSession& s) {
  FinishAttempts attempts(s.log);
  bool packetWritten = false;
  attempts.Try([&] { WritePackets(s.node, s.setup, s.outputs, packetWritten); });
  s.outputs.packet.Close();
  s.outputs.sysopCopy.Close();
  if (!packetWritten) WithdrawReportPacket(s.caller, s.outputs, attempts);
  if (s.LogLevel() >= 1) LogCallSummary(s.caller, s.totals, s.node.record, s.log);
  attempts.Try([&] { AppendSentFileLines(s.paths, s.outputs, s.log); });
  attempts.Try([&] { MarkEmptySentFilesList(s.outputs); });
  CloseRunFiles(s.outputs, s.node, s.index, s.log);
  DeleteRunFiles(s.caller, s.semaphores, s.outputs, attempts);
  if (attempts.FirstFailure() != 0) return attempts.FirstFailure();
  if (s.log.writeFailure != 0) return s.log.writeFailure;
  return s.notServedCode;
}

void LeaveAtOnce(RequestSession& s) {
  FinishAttempts attempts(s.log);
  Outputs& out = s.outputs;
  out.packet.Close();
  out.sysopCopy.Close();
  if (out.packetOpen) {
    out.packetOpen = false;
    WithdrawReportPacket(s.caller, out, attempts);
    if (out.sysopCopyOpen) attempts.Try([&] { DeleteIfThere(out.sysopCopyPath); });
  }
  CloseRunFiles(out, s.node, s.index, s.log);
  attempts.Try([&] { RemoveOwnSemaphore(s.semaphores); });
}

}  // namespace requests
