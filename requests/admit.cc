#include "requests/admit.h"

#include <optional>

#include "formats/field.h"
#include "formats/index_records.h"
#include "formats/password.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/path.h"
#include "requests/crc32.h"
#include "requests/data_file.h"
#include "requests/file_description.h"
#include "requests/file_stamp.h"
#include "requests/keep_alive.h"
#include "requests/limits.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/response_list.h"
#include "requests/session.h"
#include "requests/status_screen.h"
#include "requests/step.h"
#include "requests/tic_file.h"
#include "requests/work_copy.h"

namespace requests {

bool IsAdmitted(const CallTotals& totals, std::string_view path) {
  std::string p = formats::UpperAscii(path);
  for (const std::string& a : totals.admittedPaths)
    if (formats::UpperAscii(a) == p) return true;
  return false;
}

bool AdmittedPathsContain(const CallTotals& totals, std::string_view text) {
  std::string t = formats::UpperAscii(text);
  for (const std::string& a : totals.admittedPaths)
    if (formats::UpperAscii(a).find(t) != std::string::npos) return true;
  return false;
}

bool ZoneClassPasses(const MailerContext& mailer, const Caller& caller, int16_t directoryClass,
                     std::string_view text) {
  int slots = std::min<int>(mailer.ownAkaCount < 1 ? 1 : mailer.ownAkaCount, kCallerAddressSlots);
  using formats::DirectoryClass;
  const auto cls = static_cast<DirectoryClass>(directoryClass);
  if (cls == DirectoryClass::ZoneSpecific && text.empty()) return true;
  for (int i = 1; i <= slots; ++i) {
    const std::string& a = caller.addresses[i];
    if (a.empty()) continue;
    if (cls == DirectoryClass::ZoneSpecific && a.compare(0, text.size(), text) == 0) return true;
    if (cls == DirectoryClass::SecuredZoneSpecific && a.substr(0, 40) == text) return true;
  }
  return false;
}

namespace {

// The end of a candidate: trailing blanks go, the rule follows.
AdmitResult EndCandidate(std::string& report) {
  report = formats::TrimRight(report);
  report += Rule('-') + kCrLf;
  return AdmitResult::Ended;
}

// A refusal ends the search of the names unless the task goes on after
// one.
AdmitResult RefusalExit(const TaskSetup& setup) {
  return setup.record.continueAfterRefusal == 1 ? AdmitResult::Refused : AdmitResult::EndSearch;
}

// The log line of a requested file at log level 2.
void LogRequested(RunLog& log, const TaskSetup& setup, const Caller& caller,
                  const std::string& name, const std::string& what) {
  if (setup.LogLevel() == 2)
    Log(log, "- " + NowTime() + "  " + caller.sysop + " requested " + name + what);
}

bool OnCdrom(const TaskSetup& setup, std::string_view fullPath) {
  if (fullPath.size() < 2) return false;
  for (const std::string& slot : setup.record.cdDrives)
    if (slot.size() >= 2 && slot.substr(0, 2) == fullPath.substr(0, 2)) return true;
  return false;
}

// The work copy of a CD-ROM file, or empty when the file goes from the disc.
std::string WorkCopy(RunLog& log, const TaskSetup& setup, const std::string& fullPath,
                     const std::string& name, int32_t size) {
  std::string work = setup.record.workDir;
  work = platform::ToDosForm(formats::CleanCutNulInPlace(work));
  if (!work.empty()) formats::AddBackslashCutNul(work);
  std::string target = work + name;
  int drive = 0;
  if (work.size() >= 2 && work[1] == ':') {
    char d = formats::UpperAscii(work.substr(0, 1))[0];
    if (d >= 'A' && d <= 'Z') drive = d - 'A' + 1;
  }
  int64_t free = platform::DiskFreeBytes(drive);
  if (!(free - size > setup.record.workDriveKeepFree)) return {};
  if (FileExists(target)) return platform::FilesTotalSize(target) == size ? target : std::string();
  return CopyFile(log, fullPath, target) == 0 ? target : std::string();
}

// Where a candidate lies: its directory (ending in "\\"), its full path in
// upper case and the class of its directory (0 for a magic item).
struct CandidatePlace {
  std::string dirPath, fullPath;
  int16_t directoryClass = 0;
};

CandidatePlace PlaceOf(Candidate& c) {
  CandidatePlace p;
  if (c.magic) {
    p.fullPath = c.magicPath;
    size_t slash = p.fullPath.rfind('\\');
    p.dirPath = slash == std::string::npos ? std::string() : p.fullPath.substr(0, slash + 1);
    return p;
  }
  std::string path = c.directory.path;
  formats::AddBackslashCutNul(path);
  c.directory.path = path;
  p.dirPath = formats::CleanCutNul(path);
  p.fullPath = formats::UpperAscii(p.dirPath + c.resultName);
  p.directoryClass = c.directory.directoryClass;
  return p;
}

// A refusal by the protection of a directory: the text of its report line
// and of its log line.
struct Notice {
  std::string report, log;
};

// The protection notice for the candidate: report line and log line.
void WriteNotice(RunLog& log, const TaskSetup& setup, const Caller& caller, NameSearch& search,
                 const Candidate& c, const Notice& notice, std::string& report) {
  search.noticeWritten = true;
  report += PadTo(c.resultName, 23) + notice.report + kCrLf;
  LogRequested(log, setup, caller, c.resultName, notice.log);
}

// Whether the protection of the candidate's directory lets the caller have
// it: a password directory wants the password given with the name, the zone
// classes a caller address that fits the directory's text (and the secured
// one a secured session), a secured-inbound directory a secured session.
// The notice of a refusal, or none.
std::optional<Notice> ProtectionNotice(const MailerContext& mailer, const Caller& caller,
                                       const Texts& texts, const NameSearch& search,
                                       formats::PasswordVerifierCache& passwords,
                                       const RequestedName& requested, const Candidate& c,
                                       int16_t cls) {
  using formats::DirectoryClass;
  const auto directoryClass = static_cast<DirectoryClass>(cls);
  switch (directoryClass) {
    case DirectoryClass::PasswordSecured: {
      std::string key = formats::PasswordKey(requested.password);
      if (passwords.Check(key, c.directory.text)) return std::nullopt;
      return Notice{texts.Text(MessageId::kWrongPassword) + requested.password + "'",
                    ", wrong password"};
    }
    case DirectoryClass::ZoneSpecific:
    case DirectoryClass::SecuredZoneSpecific: {
      const bool zoneOnly = directoryClass == DirectoryClass::ZoneSpecific;
      std::string recordText = formats::CleanCutNul(c.directory.text);
      bool pass = (zoneOnly || caller.secured) && ZoneClassPasses(mailer, caller, cls, recordText);
      if (pass || search.noticeWritten) return std::nullopt;
      const std::string& text =
          texts.Text(zoneOnly ? MessageId::kZoneSpecific : MessageId::kSecuredZoneSpecific);
      return Notice{text, ", " + text};
    }
    case DirectoryClass::SecuredInbound:
      if (caller.secured) return std::nullopt;
      return Notice{texts.Text(MessageId::kSecuredInbound),
                    ", " + texts.Text(MessageId::kSecuredInbound)};
    default: return std::nullopt;
  }
}

// Counts the file for the requested name unless the same file (path, size
// and stamp) was counted already.  False when the name has its per-name
// maximum of files and this one would be more.
bool CountForName(NameSearch& search, CandidateDirectories& dirs, int maxMatches,
                  const std::string& countPath, const std::string& fullPath, int32_t size) {
  for (const CountedFile& f : search.countedFiles) {
    if (f.path != countPath || f.size != size) continue;
    std::string stamp;
    dirs.Stamp(stamp, fullPath);
    if (!stamp.empty() && stamp == f.stamp) return true;
  }
  if (static_cast<int>(search.countedFiles.size()) >= maxMatches) return false;
  CountedFile counted;
  counted.path = formats::UpperAscii(countPath);
  counted.size = size;
  dirs.Stamp(counted.stamp, fullPath);
  search.countedFiles.push_back(counted);
  return true;
}

// A file that passed the tests of its candidate: its full path, directory
// and name, its size, and the description lines its TIC file takes.
struct AdmittedFile {
  std::string fullPath, dir, name;
  int32_t size = 0;
  std::string ticDescription;
};

AdmittedFile AdmittedFileOf(const std::string& fullPath, int32_t size) {
  AdmittedFile file;
  file.fullPath = fullPath;
  std::string split = fullPath;
  formats::SplitPathName(split, file.dir, file.name);
  file.size = size;
  return file;
}

// The file's description from the FILES.BBS of its directory (the
// description for a TIC file comes back in the file); without a FILES.BBS
// the report gets the file's line with no description, and the result is
// false.
bool DescribeFile(RunLog& log, const Texts& texts, CandidateDirectories& dirs, bool listWanted,
                  Outputs& out, AdmittedFile& file) {
  std::string bbs = file.dir + "files.bbs";
  if (dirs.FileExists(bbs) && dirs.TotalSize(bbs) > 0) {
    LookupDescription(log, texts, out, file.dir, file.name, file.size, listWanted,
                      file.ticDescription);
    return true;
  }
  out.report += PadTo(file.name, 13) + AlignRight(IntText(file.size), 10) + " " +
                texts.Text(MessageId::kSentLineEnd) + kCrLf;
  return false;
}

// The TIC file of a described file for a caller who wants TIC files, with
// the file's CRC when the caller wants that too.  Returns its path; it is
// listed together with its file.
std::string WriteTicFor(RunLog& log, const KeepAlive& keepAlive, const Invocation& run,
                        const RunPaths& paths, const MailerContext& mailer, const Caller& caller,
                        NodeState& node, Outputs& out, const AdmittedFile& file) {
  TicData d;
  if (node.record.crcFlag == "Y") FileCrc32(log, keepAlive, file.fullPath, d.crc);
  ShowAt(kStatusResultRow, kStatusValueColumn, file.fullPath);
  d.versionText = run.versionText;
  d.callerAddress = caller.mainAddress;
  d.ourAddress = mailer.mainAddress;
  d.description = file.ticDescription;
  d.password = formats::CleanCutNul(node.record.ticPassword);
  d.area = formats::CleanCutNul(node.record.ticArea);
  d.callerSysop = caller.sysop;
  d.fileName = file.name;
  std::string path = WriteTicFile(log, run, paths, out, d);
  node.runTicArea = d.area;
  return path;
}

// The work copy of an admitted file on CD-ROM, when the task asks for one:
// its path, or empty when the file goes from the disc.
std::string CdromCopy(RunLog& log, const TaskSetup& setup, const AdmittedFile& file) {
  if (setup.record.copyCdFiles == 1 && setup.cdromFlag && OnCdrom(setup, file.fullPath))
    return WorkCopy(log, setup, file.fullPath, file.name, file.size);
  return {};
}

// The admitted file goes to the response list (as its work copy when there
// is one), after its TIC file when it has one, in one write, and to the
// sent-file lines.  Returns the lines written.
std::string SendFile(const MailerContext& mailer, const Caller& caller, Outputs& out,
                     const AdmittedFile& file, const std::string& copy, const std::string& tic) {
  std::string lines;
  if (!tic.empty()) lines += ResponseLineText("-", tic);
  if (!copy.empty()) lines += ResponseLineText("-", copy);
  else lines += ResponseLineText(mailer.responsePrefix, file.fullPath);
  WriteResponseText(caller, out, lines);
  out.sentFileLines += caller.mainAddress + " " + file.fullPath + kCrLf;
  return lines;
}

// The TIC file of a file that did not reach the response list goes.
void DropTic(std::string& tic) {
  if (!tic.empty() && FileExists(tic)) platform::Kill(tic);
  tic.clear();
}

// What booking a file changes: the counters of the call and the day, the
// allowance and the minutes left in this call.  Taken before the limits
// book a file and put back unless the file reaches the response list, so
// that the counters never hold a file the mailer was not told to send.
class BookingUndo {
 public:
  BookingUndo(Limits& limits, CallTotals& totals, formats::NodeStatsRecord& record)
      : limits_(limits),
        totals_(totals),
        record_(record),
        minutesPerCall_(limits.minutesPerCall),
        filesThisCall_(totals.filesThisCall),
        kbThisCall_(totals.kbThisCall),
        minutesThisCall_(totals.minutesThisCall),
        filesToday_(record.filesToday),
        kbToday_(record.kbToday),
        minutesToday_(record.minutesToday),
        allowance_(record.allowance) {}
  BookingUndo(const BookingUndo&) = delete;
  BookingUndo& operator=(const BookingUndo&) = delete;
  ~BookingUndo() {
    if (kept_) return;
    limits_.minutesPerCall = minutesPerCall_;
    totals_.filesThisCall = filesThisCall_;
    totals_.kbThisCall = kbThisCall_;
    totals_.minutesThisCall = minutesThisCall_;
    record_.filesToday = filesToday_;
    record_.kbToday = kbToday_;
    record_.minutesToday = minutesToday_;
    record_.allowance = allowance_;
  }
  void Keep() { kept_ = true; }

 private:
  Limits& limits_;
  CallTotals& totals_;
  formats::NodeStatsRecord& record_;
  int32_t minutesPerCall_;
  int16_t filesThisCall_;
  int32_t kbThisCall_;
  int16_t minutesThisCall_;
  int16_t filesToday_;
  int32_t kbToday_;
  int16_t minutesToday_;
  int16_t allowance_;
  bool kept_ = false;
};

// The file that passed its tests: booked within the limits, described,
// announced by a TIC file, copied from CD-ROM and listed for the mailer.
// Each part runs as a step of its own under a fresh general handler: an
// error that the handler resumes costs that part only, and a later error in
// another part is resumed too.  The file's TIC file, its booking and its
// place among the files sent this call are kept only together with its
// response-list line.
AdmitResult SendAdmitted(RequestSession& s, AdmittedFile& file) {
  PutGeneralHandlerBack(s.step);
  BookingUndo booking(s.limits, s.totals, s.node.record);
  CheckLimits(s, file.fullPath, file.size);
  bool described = true;
  FreshStep(s.step, [&] {
    described = DescribeFile(s.step.log, s.texts, s.index.candidateDirs,
                             s.node.runFilesBbsFlag == "Y", s.outputs, file);
  });
  std::string tic;
  if (described && s.node.record.ticFlag == "Y" && !s.search.refused)
    FreshStep(s.step, [&] {
      tic = WriteTicFor(s.step.log, s.step.keepAlive, s.run, s.paths, s.mailer, s.caller, s.node,
                        s.outputs, file);
    });
  s.outputs.unlistedTic = tic;
  ShowAt(kStatusResultRow, kStatusValueColumn, file.fullPath);
  if (s.search.refused) return RefusalExit(s.setup);
  std::string copy;
  FreshStep(s.step, [&] { copy = CdromCopy(s.step.log, s.setup, file); });
  std::string lines;
  if (!FreshStep(s.step,
                 [&] { lines = SendFile(s.mailer, s.caller, s.outputs, file, copy, tic); })) {
    FreshStep(s.step, [&] { DropTic(s.outputs.unlistedTic); });
    return EndCandidate(s.outputs.report);
  }
  s.outputs.unlistedTic.clear();
  booking.Keep();
  s.totals.admittedPaths.push_back(file.fullPath);
  s.outputs.listedFileLines.push_back(lines);
  if (!tic.empty()) s.outputs.listedTics.push_back(tic);
  return EndCandidate(s.outputs.report);
}

// A file requested twice in one call is refused.
AdmitResult RefuseSecondRequest(const TaskSetup& setup, const Texts& texts, const Candidate& c,
                                NameSearch& search, std::string& report) {
  const std::string& sent = texts.Text(MessageId::kAlreadySent);
  report += PadTo(formats::CleanCutNul(c.resultName), 23) + sent;
  ShowAt(kStatusResultRow, kStatusValueColumn, c.resultName + " " + sent);
  search.refused = true;
  return RefusalExit(setup);
}

}  // namespace

AdmitResult AdmitFile(RequestSession& s, const RequestedName& requested, Candidate& c) {
  const CandidatePlace place = PlaceOf(c);
  const std::string& fullPath = place.fullPath;
  ShowAt(kStatusFileRow, kStatusValueColumn, fullPath);
  int32_t size = s.index.candidateDirs.TotalSize(fullPath);
  if (size == 0) {
    s.outputs.report += c.resultName + " " + s.texts.Text(MessageId::kNotOnDisk) + kCrLf;
    return EndCandidate(s.outputs.report);
  }
  if (IsAdmitted(s.totals, fullPath))
    return RefuseSecondRequest(s.setup, s.texts, c, s.search, s.outputs.report);
  if (std::optional<Notice> notice = ProtectionNotice(
          s.mailer, s.caller, s.texts, s.search, s.passwords, requested, c, place.directoryClass)) {
    WriteNotice(s.step.log, s.setup, s.caller, s.search, c, *notice, s.outputs.report);
    return EndCandidate(s.outputs.report);
  }
  // The result name up to its first blank counts and is sent.
  size_t blank = c.resultName.find(' ');
  if (blank != std::string::npos) c.resultName.resize(blank);
  if (!CountForName(s.search, s.index.candidateDirs, s.mailer.maxMatchesPerName,
                    formats::CleanCutNul(place.dirPath) + c.resultName, fullPath, size)) {
    s.search.tooMany = true;
    return AdmitResult::TooMany;
  }
  // After a notice for this name nothing more of it is admitted.
  if (s.search.noticeWritten) return AdmitResult::Dropped;
  AdmittedFile file = AdmittedFileOf(fullPath, size);
  return SendAdmitted(s, file);
}

}  // namespace requests
