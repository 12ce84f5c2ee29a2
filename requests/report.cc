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
// header now, its body at the finish.  The addresses of caller and system
// are taken in the form the packet gives them.
void OpenReportPacket(StepContext& step, const Invocation& run, const RunPaths& paths,
                      MailerContext& mailer, Caller& caller, Outputs& out) {
  step.packet.path = NextPacketName(out.packetCounter, run.taskText, paths.currentDir);
  std::string text =
      BuildNetmailPacket(mailer.sysopName, caller.sysop, caller.mainAddress, mailer.mainAddress,
                         run.versionText, kCrLf, out.monthAbbrev, paths.homeDir);
  out.reportPacketPath = step.packet.path;
  out.reportPacketLine = WriteResponseLine(caller, out, "-", step.packet.path);
  OpenDataFile(step.log, step.packet.path, shared::kTextWriteLocked, out.packet);
  out.packetOpen = true;
  out.packet.Print(text + kCrLf);
  out.report.clear();
}

// The sysop's copy of the report, a packet in the inbound directory.
void OpenSysopCopy(StepContext& step, const Invocation& run, const RunPaths& paths,
                   const TaskSetup& setup, const Texts& texts, MailerContext& mailer,
                   Outputs& out) {
  step.packet.path = NextPacketName(out.packetCounter, run.taskText, mailer.inboundDir);
  std::string own = mailer.mainAddress;
  std::string copy = BuildNetmailPacket(run.versionText, mailer.sysopName, own, mailer.mainAddress,
                                        run.versionText, kCrLf, out.monthAbbrev, paths.homeDir);
  out.sysopCopyPath = step.packet.path;
  OpenDataFile(step.log, step.packet.path, shared::kTextWriteLocked, out.sysopCopy);
  out.sysopCopyOpen = true;
  out.sysopCopy.Print(copy + kCrLf + texts.Text(MessageId::kSysopCopyHead) + kCrLf +
                      setup.ruleLine + kCrLf);
}

// The log's header of the request.
void LogRequestHeader(const Invocation& run, RunLog& log) {
  std::string t = NowTime();
  Log(log, std::string(kCrLf) + "----------  " + run.longDate + ", " + run.versionText + "on @" +
               run.taskText + kCrLf + "+ " + t + "  working on filerequest ");
}

// The report's head: the head template filled in for the caller (after
// the busy head of a busy run), the head line and the rule.
void AppendReportHead(const Invocation& run, const Caller& caller, const Semaphores& semaphores,
                      const Texts& texts, std::string& report) {
  std::string head = texts.Template(TemplateId::kReportHead);
  if (!head.empty())
    head = Filled(head, {{"@TIME@", NowTime()},
                         {"@DATE@", run.longDate},
                         {"@TASK@", formats::NumText(run.taskNumber)},
                         {"@DSYSOP@", caller.sysop},
                         {"@DLOC@", caller.location},
                         {"@DAKA@", caller.addresses[1]}});
  if (semaphores.busy) report += texts.Text(MessageId::kBusyHead) + kCrLf;
  report += head + kCrLf + texts.Text(MessageId::kReportHeadLine) + kCrLf + Rule('=') + kCrLf;
}

}  // namespace

void StartReport(RequestSession& s) {
  shared::CurrentMonthAbbrev(s.outputs.monthAbbrev);
  // Addressing errors cancel the packet being set up.
  Step(s.step, Handler::Addressing, [&] {
    OpenReportPacket(s.step, s.run, s.paths, s.mailer, s.caller, s.outputs);
    if (s.setup.record.sysopCopy == 1)
      OpenSysopCopy(s.step, s.run, s.paths, s.setup, s.texts, s.mailer, s.outputs);
  });
  // Files per call at most the maximum names.
  if (s.mailer.maxNames < s.limits.filesPerCall) s.limits.filesPerCall = s.mailer.maxNames;
  LogRequestHeader(s.run, s.step.log);
  AppendReportHead(s.run, s.caller, s.semaphores, s.texts, s.outputs.report);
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

void CompleteReport(StepContext& step, const Caller& caller, const Texts& texts,
                    const Limits& limits, CallTotals& totals, NodeState& node, Outputs& out) {
  Step(step, [&] { OfferSentFilesList(node, caller, out); });
  EndFileLines(texts, out.report);
  const formats::CallUsage usage = ThisCallUsage(totals);
  AppendLimits(texts, limits, out.report);
  out.report += ThisCallText(texts, usage);
  // The record in memory counted this call when it was read and booked
  // what was sent as it went.
  node.record.AddCall(usage, formats::NodeStatsRecord::Today::AlreadyCounted);
  out.report += TodayText(texts, node.record);
  const std::string leftToday = LeftTodayText(texts, limits, node.record);
  node.writeBackTried = true;
  Step(step, [&] {
    WriteBackCallerRecord(totals, node);
    node.allnodes.Close();
  });
  out.report += InTotalText(texts, node.record);
  if (node.nodeLimits) out.report += texts.Text(MessageId::kNodeLimitsStats);
  out.report += leftToday + Rule('_') + kCrLf;
  AppendSentNotes(texts, node, totals, out.report);
}

namespace {

// The busy notice names the task of the program that is active.
std::string BusyNotice(const Semaphores& semaphores, const Texts& texts) {
  if (!semaphores.busy) return {};
  return texts.Text(MessageId::kBusyNotice) + formats::NumText(semaphores.busyTask) +
         texts.Text(MessageId::kBusyNoticeEnd);
}

// The option summary: the own-system template, the session's secured and
// listed texts, the caller's FILES.BBS, TIC and CRC options and the TIC
// area and password of this run.
std::string OptionSummary(const Caller& caller, const NodeState& node, const Texts& texts) {
  std::string secured = texts.Text(SecuredText(caller.secured));
  std::string listed = texts.Text(ListedText(caller.listed));
  // The words for yes and no of the options.
  auto word = [&](const std::string& flag) {
    return flag == "Y" ? texts.Text(MessageId::kYesWord) : texts.Text(MessageId::kNoWord);
  };
  return kCrLf + texts.Template(TemplateId::kOwnSystem) + kCrLf +
         texts.Text(MessageId::kOptionLabel) + " " + secured + " " + listed + kCrLf +
         "                     FILES.BBS" + word(node.record.filesBbsFlag) + " TIC-File" +
         word(node.record.ticFlag) + " CRC32" + word(node.record.crcFlag) + kCrLf +
         "                     TIC-Areaname <" + node.runTicArea + ">  PW <" + node.runTicPassword +
         ">";
}

}  // namespace

void AppendOptionSummary(StepContext& step, const Invocation& run, const MailerContext& mailer,
                         const Caller& caller, const Semaphores& semaphores, const NodeState& node,
                         const Texts& texts, Outputs& out) {
  PutGeneralHandlerBack(step);
  out.report += BusyNotice(semaphores, texts);
  // The trailer after the summary.
  out.report +=
      OptionSummary(caller, node, texts) + kCrLf + Rule('_') + kCrLf + texts.trailer + kCrLf;
  // Tear line.
  out.report += std::string(kCrLf) + kCrLf + "--- " + run.versionText + " (" + mailer.mainAddress +
                ")" + kCrLf + kCrLf;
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
bool SysopCopyCancelled(const LastPacket& packet, const Outputs& out) {
  return packet.cancel && !out.reportPacketPath.empty() && packet.path != out.reportPacketPath;
}

// Writes the body into the report packet and the sysop's copy.  The report
// packet counts as written (and stays offered unless it was the packet
// cancelled) once it is closed, whatever becomes of the copy; a cancelled
// copy gets no body.  The copy counts as written once its whole body is in.
void WritePackets(const NodeState& node, const TaskSetup& setup, const LastPacket& packet,
                  Outputs& out, bool& packetWritten, bool& sysopCopyWritten) {
  if (!out.packetOpen) return;
  const std::string body = PacketBody(node.record, out.report);
  out.packetOpen = false;
  out.packet.Print(body);
  out.packet.Close();
  packetWritten = !packet.cancel || SysopCopyCancelled(packet, out);
  if (setup.record.sysopCopy == 1 && out.sysopCopyOpen && !SysopCopyCancelled(packet, out)) {
    out.sysopCopy.Print(body);
    out.sysopCopy.Close();
    sysopCopyWritten = true;
  }
  out.sysopCopy.Close();
}

// A sysop's copy that did not get its whole body would be a torn packet in
// the inbound directory: it goes.
void DeleteUnwrittenSysopCopy(const Outputs& out, bool sysopCopyWritten, FinishAttempts& attempts) {
  if (out.sysopCopyOpen && !sysopCopyWritten)
    attempts.Try([&] { DeleteIfThere(out.sysopCopyPath); });
}

// A run that ends before the report's completion books the files it listed
// all the same, so that the caller's record holds what the mailer sends.
void BookListedFiles(CallTotals& totals, NodeState& node, const Outputs& out) {
  if (node.writeBackTried || out.listedFileLines.empty()) return;
  node.record.AddCall(ThisCallUsage(totals), formats::NodeStatsRecord::Today::AlreadyCounted);
  WriteBackCallerRecord(totals, node);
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
void DeleteRunFiles(const Caller& caller, const LastPacket& packet, const Outputs& out,
                    Semaphores& semaphores, FinishAttempts& attempts) {
  attempts.Try([&] { DeleteIfThere(caller.remoteInfoPath); });
  attempts.Try([&] { DeleteIfThere(caller.requestListPath); });
  attempts.Try([&] { RemoveOwnSemaphore(semaphores); });
  if (packet.cancel) attempts.Try([&] { DeleteIfThere(packet.path); });
  if (out.sentListEmptyMark) attempts.Try([&] { DeleteIfThere(out.sentListPath); });
}

}  // namespace

int FinishRun(RequestSession& s) {
  FinishAttempts attempts(s.step.log);
  bool packetWritten = false, sysopCopyWritten = false;
  attempts.Try([&] {
    WritePackets(s.node, s.setup, s.step.packet, s.outputs, packetWritten, sysopCopyWritten);
  });
  s.outputs.packet.Close();
  s.outputs.sysopCopy.Close();
  if (!packetWritten) WithdrawReportPacket(s.caller, s.outputs, attempts);
  DeleteUnwrittenSysopCopy(s.outputs, sysopCopyWritten, attempts);
  attempts.Try([&] { BookListedFiles(s.totals, s.node, s.outputs); });
  attempts.Try([&] { DeleteIfThere(s.outputs.unlistedTic); });
  if (s.LogLevel() >= 1) LogCallSummary(s.caller, s.totals, s.node.record, s.step.log);
  attempts.Try([&] { AppendSentFileLines(s.paths, s.outputs, s.step.log); });
  attempts.Try([&] { MarkEmptySentFilesList(s.outputs); });
  CloseRunFiles(s.outputs, s.node, s.index, s.step.log);
  DeleteRunFiles(s.caller, s.step.packet, s.outputs, s.semaphores, attempts);
  if (attempts.FirstFailure() != 0) return attempts.FirstFailure();
  if (s.step.log.writeFailure != 0) return s.step.log.writeFailure;
  return s.notServedCode;
}

namespace {

// The files listed this call, with their TIC files, are taken back: a run
// that ends at once books none of them.
void WithdrawListedFiles(const Caller& caller, Outputs& out, FinishAttempts& attempts) {
  for (const std::string& line : out.listedFileLines)
    attempts.Try([&] { RemoveResponseLine(caller, out, line); });
  for (const std::string& tic : out.listedTics) attempts.Try([&] { DeleteIfThere(tic); });
}

}  // namespace

void LeaveAtOnce(RunLog& log, const Caller& caller, Outputs& out, NodeState& node,
                 IndexSearch& index, Semaphores& semaphores) {
  FinishAttempts attempts(log);
  out.packet.Close();
  out.sysopCopy.Close();
  if (out.packetOpen) {
    out.packetOpen = false;
    WithdrawReportPacket(caller, out, attempts);
    if (out.sysopCopyOpen) attempts.Try([&] { DeleteIfThere(out.sysopCopyPath); });
  }
  WithdrawListedFiles(caller, out, attempts);
  attempts.Try([&] { DeleteIfThere(out.unlistedTic); });
  CloseRunFiles(out, node, index, log);
  attempts.Try([&] { RemoveOwnSemaphore(semaphores); });
}

}  // namespace requests
