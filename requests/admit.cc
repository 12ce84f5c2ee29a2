#include "requests/admit.h"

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

AdmitResult RefusalExit(const TaskSetup& setup) {
  if (setup.record.continueAfterRefusal == 1) return AdmitResult::Refused;
  throw shared::Stop{shared::StopKind::NameSearch};
}

void LogRequested(RequestSession& s, const std::string& name, const std::string& what) {
  if (s.LogLevel() == 2)
    Log(s.log, "- " + NowTime() + "  " + s.caller.sysop + " requested " + name + what);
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

// A protection notice for the candidate: report line and log line.
void WriteNotice(RequestSession& s, const Candidate& c, const std::string& reportText,
                 const std::string& logText) {
  s.search.noticeWritten = true;
  s.outputs.report += PadTo(c.resultName, 23) + reportText + kCrLf;
  LogRequested(s, c.resultName, logText);
}

// Whether the protection of the candidate's directory lets the caller have
// it: a password directory wants the password given with the name, the zone
// classes a caller address that fits the directory's text (and the secured
// one a secured session), a secured-inbound directory a secured session.
// A refusal writes its notice.
bool PassesProtection(RequestSession& s, const RequestedName& requested, const Candidate& c,
                      int16_t cls) {
  using formats::DirectoryClass;
  const auto directoryClass = static_cast<DirectoryClass>(cls);
  switch (directoryClass) {
    case DirectoryClass::PasswordSecured: {
      std::string key = formats::PasswordKey(requested.password);
      if (s.passwords.Check(key, c.directory.text)) return true;
      WriteNotice(s, c, s.texts.Text(MessageId::kWrongPassword) + requested.password + "'",
                  ", wrong password");
      return false;
    }
    case DirectoryClass::ZoneSpecific:
    case DirectoryClass::SecuredZoneSpecific: {
      const bool zoneOnly = directoryClass == DirectoryClass::ZoneSpecific;
      std::string recordText = formats::CleanCutNul(c.directory.text);
      bool pass =
          (zoneOnly || s.caller.secured) && ZoneClassPasses(s.mailer, s.caller, cls, recordText);
      if (pass || s.search.noticeWritten) return true;
      const std::string& text =
          s.texts.Text(zoneOnly ? MessageId::kZoneSpecific : MessageId::kSecuredZoneSpecific);
      WriteNotice(s, c, text, ", " + text);
      return false;
    }
    case DirectoryClass::SecuredInbound:
      if (s.caller.secured) return true;
      WriteNotice(s, c, s.texts.Text(MessageId::kSecuredInbound),
                  ", " + s.texts.Text(MessageId::kSecuredInbound));
      return false;
    default: return true;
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

// The file's description from the FILES.BBS of its directory (the
// description for a TIC file comes back in ticDescription); without a
// FILES.BBS the report gets the file's line with no description.
void DescribeFile(RequestSession& s, const std::string& dir, const std::string& name, int32_t size,
                  std::string& ticDescription) {
  std::string bbs = dir + "files.bbs";
  if (s.index.candidateDirs.FileExists(bbs) && s.index.candidateDirs.TotalSize(bbs) > 0) {
    s.search.noDescription = false;
    LookupDescription(s.log, s.texts, s.outputs, dir, name, size, s.node.runFilesBbsFlag == "Y",
                      ticDescription);
  } else {
    s.search.noDescription = true;
    s.outputs.report += PadTo(name, 13) + AlignRight(IntText(size), 10) + " " +
                        s.texts.Text(MessageId::kSentLineEnd) + kCrLf;
  }
}

// The TIC file of a described file for a caller who wants TIC files, with
// the file's CRC when the caller wants that too.
void WriteTicFor(RequestSession& s, const std::string& fullPath, const std::string& name,
                 const std::string& ticDescription) {
  TicData d;
  if (s.node.record.crcFlag == "Y") FileCrc32(s.log, s.setup, fullPath, d.crc);
  ShowAt(kStatusResultRow, kStatusValueColumn, fullPath);
  d.versionText = s.run.versionText;
  d.callerAddress = s.caller.mainAddress;
  d.ourAddress = s.mailer.mainAddress;
  d.description = ticDescription;
  d.password = formats::CleanCutNul(s.node.record.ticPassword);
  d.area = formats::CleanCutNul(s.node.record.ticArea);
  d.callerSysop = s.caller.sysop;
  d.fileName = name;
  WriteTicFile(s.log, s.run, s.paths, s.caller, s.outputs, d);
  s.node.runTicArea = d.area;
}

// The work copy of an admitted file on CD-ROM, when the task asks for one:
// its path, or empty when the file goes from the disc.
std::string CdromCopy(RunLog& log, const TaskSetup& setup, const std::string& fullPath,
                      const std::string& name, int32_t size) {
  if (setup.record.copyCdFiles == 1 && setup.cdromFlag && OnCdrom(setup, fullPath))
    return WorkCopy(log, setup, fullPath, name, size);
  return {};
}

// The admitted file goes to the response list (as its work copy when there
// is one) and to the sent-file lines.
void SendFile(const MailerContext& mailer, const Caller& caller, Outputs& out,
              const std::string& fullPath, const std::string& copy) {
  if (!copy.empty()) WriteResponseLine(caller, out, "-", copy);
  else WriteResponseLine(caller, out, mailer.responsePrefix, fullPath);
  out.sentFileLines += caller.mainAddress + " " + fullPath + kCrLf;
}

// What booking a file changes: the counters of the call and the day, the
// allowance and the minutes left in this call.  Taken before the limits
// book a file and put back unless the file reaches the response list, so
// that the counters never hold a file the mailer was not told to send.
class BookingUndo {
 public:
  explicit BookingUndo(RequestSession& s)
      : s_(s),
        minutesPerCall_(s.limits.minutesPerCall),
        filesThisCall_(s.totals.filesThisCall),
        kbThisCall_(s.totals.kbThisCall),
        minutesThisCall_(s.totals.minutesThisCall),
        filesToday_(s.node.record.filesToday),
        kbToday_(s.node.record.kbToday),
        minutesToday_(s.node.record.minutesToday),
        allowance_(s.node.record.allowance) {}
  BookingUndo(const BookingUndo&) = delete;
  BookingUndo& operator=(const BookingUndo&) = delete;
  ~BookingUndo() {
    if (kept_) return;
    s_.limits.minutesPerCall = minutesPerCall_;
    s_.totals.filesThisCall = filesThisCall_;
    s_.totals.kbThisCall = kbThisCall_;
    s_.totals.minutesThisCall = minutesThisCall_;
    s_.node.record.filesToday = filesToday_;
    s_.node.record.kbToday = kbToday_;
    s_.node.record.minutesToday = minutesToday_;
    s_.node.record.allowance = allowance_;
  }
  void Keep() { kept_ = true; }

 private:
  RequestSession& s_;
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
  if (IsAdmitted(s.totals, fullPath)) {
    s.outputs.report +=
        PadTo(formats::CleanCutNul(c.resultName), 23) + s.texts.Text(MessageId::kAlreadySent);
    ShowAt(kStatusResultRow, kStatusValueColumn,
           c.resultName + " " + s.texts.Text(MessageId::kAlreadySent));
    s.search.refused = true;
    return RefusalExit(s.setup);
  }
  if (!PassesProtection(s, requested, c, place.directoryClass))
    return EndCandidate(s.outputs.report);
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
  // From here each part runs as a step of its own: an error that the
  // handler resumes costs that part only, and the file goes on to its
  // response-list line.  Each file starts under a fresh general handler, so
  // an error resumed in the admission of one file does not make an error in
  // the next one end the program with files listed and not booked.
  PutGeneralHandlerBack(s);
  BookingUndo booking(s);
  CheckLimits(s, fullPath, size);
  std::string split = fullPath, dir, name;
  formats::SplitPathName(split, dir, name);
  std::string ticDescription;
  Step(s, [&] { DescribeFile(s, dir, name, size, ticDescription); });
  if (!s.search.noDescription && s.node.record.ticFlag == "Y" && !s.search.refused)
    Step(s, [&] { WriteTicFor(s, fullPath, name, ticDescription); });
  s.search.noDescription = false;
  ShowAt(kStatusResultRow, kStatusValueColumn, fullPath);
  s.totals.admittedPaths.push_back(fullPath);
  if (s.search.refused) return RefusalExit(s.setup);
  std::string copy;
  Step(s, [&] { copy = CdromCopy(s.log, s.setup, fullPath, name, size); });
  if (Step(s, [&] { SendFile(s.mailer, s.caller, s.outputs, fullPath, copy); })) booking.Keep();
  return EndCandidate(s.outputs.report);
}

}  // namespace requests
