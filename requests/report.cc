#include "requests/report.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/dir.h"
#include "platform/screen.h"
#include "requests/helpers.h"
#include "requests/node.h"
#include "requests/packet_name.h"
#include "requests/report_packet.h"
#include "requests/session.h"
#include "shared/month_abbrev.h"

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
  s.packetPath = NextPacketName(s.packetCounter, s.taskText, s.currentDir);
  std::string text = BuildNetmailPacket(s.sysopName, s.callerSysop, s.callerMainAddress,
                                        s.mainOwnAddress, s.versionText, kCrLf, s.monthAbbrev);
  s.reportPacketPath = s.packetPath;
  s.reportPacketLine = WriteResponseLine(s, "-", s.packetPath);
  OpenDataFile(s, s.packetPath, kOutputDenyWrite, s.packet);
  s.packetOpen = true;
  s.packet.Print(text + kCrLf);
  s.report.clear();
}

// The sysop's copy of the report, a packet in the inbound directory.
void OpenSysopCopy(RequestSession& s) {
  s.packetPath = NextPacketName(s.packetCounter, s.taskText, s.inboundDir);
  std::string own = s.mainOwnAddress;
  std::string copy = BuildNetmailPacket(s.versionText, s.sysopName, own, s.mainOwnAddress,
                                        s.versionText, kCrLf, s.monthAbbrev);
  OpenDataFile(s, s.packetPath, kOutputDenyWrite, s.sysopCopy);
  s.sysopCopyOpen = true;
  s.sysopCopy.Print(copy + kCrLf + s.Text(MessageId::kSysopCopyHead) + kCrLf + s.ruleLine + kCrLf);
}

}  // namespace

void StartReport(RequestSession& s) {
  shared::CurrentMonthAbbrev(s.monthAbbrev);
  // Addressing errors cancel the packet being set up.
  Step(s, Handler::Addressing, [&] {
    OpenReportPacket(s);
    if (s.setup.sysopCopy == 1) OpenSysopCopy(s);
  });
  // Files per call at most the maximum names.
  if (s.maxNames < s.filesPerCall) s.filesPerCall = s.maxNames;
  std::string t = NowTime();
  Log(s, std::string(kCrLf) + "----------  " + s.longDate + ", " + s.versionText + "on @" +
             s.taskText + kCrLf + "+ " + t + "  working on filerequest ");
  std::string head = s.Template(TemplateId::kReportHead);
  if (!head.empty())
    head = Filled(head, {{"@TIME@", NowTime()},
                         {"@DATE@", s.longDate},
                         {"@TASK@", NumText(s.taskNumber)},
                         {"@DSYSOP@", s.callerSysop},
                         {"@DLOC@", s.callerLocation},
                         {"@DAKA@", s.callerAddresses[1]}});
  if (s.busy) s.report += s.Text(MessageId::kBusyHead) + kCrLf;
  s.report += head + kCrLf + s.Text(MessageId::kReportHeadLine) + kCrLf + Rule('=') + kCrLf;
}

namespace {

// The sent-files list is offered to the caller when the caller wants it and
// it is not empty; an empty one is marked for deletion.
void OfferSentFilesList(RequestSession& s) {
  if (!s.sentList.IsOpen()) return;
  int64_t length = s.sentList.Lof();
  if (s.runFilesBbsFlag == "Y" && length > 0) WriteResponseLine(s, "-", s.sentListPath);
  if (length == 0) s.sentListEmptyMark = true;
  s.sentList.Close();
}

// The file lines end: the separator after the last one gives way to the
// closing rule, which the refusal text of the request follows.
void EndFileLines(RequestSession& s) {
  std::string lastRule = Rule('-') + kCrLf;
  if (s.report.size() >= lastRule.size() &&
      s.report.compare(s.report.size() - lastRule.size(), lastRule.size(), lastRule) == 0)
    s.report.resize(s.report.size() - lastRule.size());
  s.report += Rule('=') + kCrLf;
  if (!s.refusalText.empty()) s.report += s.refusalText + kCrLf;
}

// What this call used, none of it below zero.
formats::CallUsage ThisCallUsage(RequestSession& s) {
  s.filesThisCall = std::max<int16_t>(s.filesThisCall, 0);
  s.kbThisCall = std::max<int32_t>(s.kbThisCall, 0);
  s.minutesThisCall = std::max<int16_t>(s.minutesThisCall, 0);
  return {s.kbThisCall, s.minutesThisCall, s.filesThisCall};
}

// The caller's limits per call and per day, when the template is there.
void AppendLimits(RequestSession& s) {
  const std::string& limits = s.Template(TemplateId::kLimits);
  if (limits.empty()) return;
  s.report += kCrLf + Filled(limits, {{"@CALLS@", TemplateNumber(s.callsPerDay)},
                                      {"@TIME@", TemplateNumber(s.minutesPerCall)},
                                      {"@NUM@", TemplateNumber(s.filesPerCall)},
                                      {"@SIZE@", TemplateNumber(s.kbPerCall)}});
}

// What is left of the day's limits after today's counters.
std::string LeftTodayText(const RequestSession& s) {
  const formats::NodeStatsRecord& r = s.node;
  auto left = [](int64_t limit, int64_t used) {
    return TemplateNumber(std::max<int64_t>(limit - used, 0));
  };
  return Filled(s.Template(TemplateId::kLeftToday),
                {{"@KBYTES@", left(s.kbPerDay, r.kbToday)},
                 {"@CALLS@", left(s.callsPerDay, r.callsToday)},
                 {"@FILES@", left(s.filesPerDay, r.filesToday)},
                 {"@MINUTES@", left(s.minutesPerDay, r.minutesToday)}});
}

}  // namespace

void CompleteReport(RequestSession& s) {
  Step(s, [&] { OfferSentFilesList(s); });
  EndFileLines(s);
  const formats::CallUsage usage = ThisCallUsage(s);
  AppendLimits(s);
  s.report += Filled(s.Template(TemplateId::kThisCall), {{"@TIME@", TemplateNumber(usage.minutes)},
                                                         {"@NUM@", TemplateNumber(usage.files)},
                                                         {"@SIZE@", TemplateNumber(usage.kb)}});
  // The record in memory counted this call when it was read and booked
  // what was sent as it went.
  formats::NodeStatsRecord& r = s.node;
  r.AddCall(usage, formats::NodeStatsRecord::Today::AlreadyCounted);
  s.report += Filled(s.Template(TemplateId::kToday), {{"@CALLS@", TemplateNumber(r.callsToday)},
                                                      {"@TIME@", TemplateNumber(r.minutesToday)},
                                                      {"@NUM@", TemplateNumber(r.filesToday)},
                                                      {"@SIZE@", TemplateNumber(r.kbToday)}});
  const std::string leftToday = LeftTodayText(s);
  Step(s, [&] {
    WriteBackCallerRecord(s);
    s.allnodes.Close();
  });
  s.report +=
      Filled(s.Template(TemplateId::kInTotal), {{"@TIME@", TemplateNumber(s.node.minutesTotal)},
                                                {"@CALLS@", TemplateNumber(s.node.callsTotal)},
                                                {"@NUM@", TemplateNumber(s.node.filesTotal)},
                                                {"@SIZE@", TemplateNumber(s.node.kbTotal)},
                                                {"@FIRST@", s.node.firstCallDate}});
  if (s.nodeLimits) s.report += s.Text(MessageId::kNodeLimitsStats);
  s.report += leftToday + Rule('_') + kCrLf;
  if (s.node.ticFlag == "Y" && s.filesThisCall > 0) s.report += s.Template(TemplateId::kTicNote);
  if (s.runFilesBbsFlag == "Y" && s.filesThisCall > 0)
    s.report += s.Template(TemplateId::kFilesBbsNote);
}

void AppendOptionSummary(RequestSession& s) {
  // Busy notice.
  if (s.busy)
    s.report +=
        s.Text(MessageId::kBusyNotice) + NumText(s.busyTask) + s.Text(MessageId::kBusyNoticeEnd);
  // The option summary: the own-system template, the session's secured and
  // listed texts, the caller's FILES.BBS, TIC and CRC options.
  std::string secured = s.Text(SecuredText(s.secured));
  std::string listed = s.Text(ListedText(s.listed));
  s.report += kCrLf + s.Template(TemplateId::kOwnSystem) + kCrLf + s.Text(MessageId::kOptionLabel) +
              " " + secured + " " + listed + kCrLf + "                     FILES.BBS";
  // The words for yes and no of the options.
  auto word = [&](const std::string& flag) {
    return flag == "Y" ? s.Text(MessageId::kYesWord) : s.Text(MessageId::kNoWord);
  };
  std::string options = word(s.node.filesBbsFlag) + " TIC-File" + word(s.node.ticFlag) + " CRC32" +
                        word(s.node.crcFlag) + kCrLf + "                     TIC-Areaname <" +
                        s.runTicArea + ">  PW <" + s.runTicPassword + ">";
  // The trailer after the summary.
  s.report += options + kCrLf + Rule('_') + kCrLf + s.trailerText + kCrLf;
  // Tear line.
  s.report += std::string(kCrLf) + kCrLf + "--- " + s.versionText + " (" + s.mainOwnAddress + ")" +
              kCrLf + kCrLf;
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

}  // namespace

int FinishRun(RequestSession& s) {
  // Every part of the finish is tried, so that a file that cannot be written
  // leaves no semaphore or other file behind; the first failure is reported
  // and becomes the exit code.  Those failures are told where they happen
  // (the log, or standard error), so they stay out of the run's record.
  int16_t failure = 0;
  shared::FailureRecord told;
  auto part = [&](auto&& run) {
    shared::GuardStep(told, run, [&](const shared::Failure& f) {
      ReportWriteFailure(s, f.number, f.file);
      if (failure == 0) failure = f.number;
      return shared::Resume::Next;
    });
  };
  // The packets.
  bool packetWritten = false;
  part([&] {
    if (!s.packetOpen) return;
    std::string name = s.node.name;
    std::string cleanName = CleanCutNulInPlace(name);
    if (!cleanName.empty() && s.node.noReportFlag == "N") s.report += std::string(kCrLf) + kCrLf;
    std::string body = BodyBytes(s.report) + std::string(3, '\0');
    s.packetOpen = false;
    s.packet.Print(body);
    s.packet.Close();
    packetWritten = !s.packetCancel;
    if (s.setup.sysopCopy == 1 && s.sysopCopyOpen) s.sysopCopy.Print(body);
    s.sysopCopy.Close();
  });
  s.packet.Close();
  s.sysopCopy.Close();
  // A report packet that could not be written is not offered to the caller.
  if (!packetWritten && !s.reportPacketPath.empty()) {
    part([&] { RemoveResponseLine(s, s.reportPacketLine); });
    part([&] { DeleteIfThere(s.reportPacketPath); });
  }
  // Summary lines.
  if (s.LogLevel() >= 1) {
    std::string t = NowTime();
    std::string who = "  " + s.callerSysop + ", " + s.callerMainAddress + " got ";
    Log(s, "# " + t + who + IntText(s.filesThisCall) + " file(s) with " + IntText(s.kbThisCall) +
               " kb this call" + kCrLf + "# " + t + who + IntText(s.node.filesToday) +
               " file(s) with " + IntText(s.node.kbToday) + " kb today" + kCrLf + "- " + t +
               "  ready, have fun !");
  }
  // The served files go to zovix.rq; every file is closed.
  part([&] {
    platform::File rq;
    OpenDataFile(s, s.rqPath, kAppendShared, rq);
    if (!s.sentFileLines.empty()) rq.Print(UpperAscii(s.sentFileLines));
    rq.Close();
  });
  // A sent-files list left empty goes, also on the busy way, which does not
  // complete the report.
  part([&] {
    if (s.sentList.IsOpen() && s.sentList.Lof() == 0) s.sentListEmptyMark = true;
  });
  s.responseList.Close();
  s.sentList.Close();
  s.allnodes.Close();
  s.indexFile.Close();
  s.dirListFile.Close();
  s.log.Close();
  // Deletions.
  part([&] { DeleteIfThere(s.remoteInfoPath); });
  part([&] { DeleteIfThere(s.requestListPath); });
  part([&] { DeleteIfThere(s.ownSemaphorePath); });
  if (s.packetCancel) part([&] { DeleteIfThere(s.packetPath); });
  if (s.sentListEmptyMark) part([&] { DeleteIfThere(s.sentListPath); });
  if (failure != 0) return failure;
  return s.writeFailure;
}

}  // namespace requests
