#include "requests/admit.h"

#include "formats/index_records.h"
#include "formats/password.h"
#include "platform/dir.h"
#include "platform/path.h"
#include "requests/crc32.h"
#include "requests/file_description.h"
#include "requests/file_stamp.h"
#include "requests/helpers.h"
#include "requests/keep_alive.h"
#include "requests/limits.h"
#include "requests/session.h"
#include "requests/tic_file.h"
#include "requests/work_copy.h"

namespace requests {

bool IsAdmitted(const RequestSession& s, std::string_view path) {
  std::string p = UpperAscii(path);
  for (const std::string& a : s.admittedPaths)
    if (UpperAscii(a) == p) return true;
  return false;
}

bool AdmittedPathsContain(const RequestSession& s, std::string_view text) {
  std::string t = UpperAscii(text);
  for (const std::string& a : s.admittedPaths)
    if (UpperAscii(a).find(t) != std::string::npos) return true;
  return false;
}

bool ZoneClassPasses(const RequestSession& s, int16_t directoryClass, std::string_view text) {
  int slots = std::min<int>(s.ownAkaCount < 1 ? 1 : s.ownAkaCount, kCallerAddressSlots);
  using formats::DirectoryClass;
  const auto cls = static_cast<DirectoryClass>(directoryClass);
  if (cls == DirectoryClass::ZoneSpecific && text.empty()) return true;
  for (int i = 1; i <= slots; ++i) {
    const std::string& a = s.callerAddresses[i];
    if (a.empty()) continue;
    if (cls == DirectoryClass::ZoneSpecific && a.compare(0, text.size(), text) == 0) return true;
    if (cls == DirectoryClass::SecuredZoneSpecific && a.substr(0, 40) == text) return true;
  }
  return false;
}

namespace {

// The end of a candidate: trailing blanks go, the rule follows.
AdmitResult EndCandidate(RequestSession& s) {
  s.report = TrimRight(s.report);
  s.report += Rule('-') + kCrLf;
  return AdmitResult::Ended;
}

AdmitResult RefusalExit(RequestSession& s) {
  if (s.setup.continueAfterRefusal == 1) return AdmitResult::Refused;
  throw shared::Stop{shared::StopKind::NameSearch};
}

void LogRequested(RequestSession& s, const std::string& name, const std::string& what) {
  if (s.LogLevel() == 2)
    Log(s, "- " + NowTime() + "  " + s.callerSysop + " requested " + name + what);
}

bool OnCdrom(const RequestSession& s, std::string_view fullPath) {
  if (fullPath.size() < 2) return false;
  for (const std::string& slot : s.setup.cdDrives)
    if (slot.size() >= 2 && slot.substr(0, 2) == fullPath.substr(0, 2)) return true;
  return false;
}

// The work copy of a CD-ROM file, or empty when the file goes from the disc.
std::string WorkCopy(RequestSession& s, const std::string& fullPath, const std::string& name,
                     int32_t size) {
  std::string work = s.setup.workDir;
  work = platform::ToDosForm(CleanCutNulInPlace(work));
  std::string target = work + name;
  int drive = 0;
  if (work.size() >= 2 && work[1] == ':') {
    char d = UpperAscii(work.substr(0, 1))[0];
    if (d >= 'A' && d <= 'Z') drive = d - 'A' + 1;
  }
  int64_t free = platform::DiskFreeBytes(drive);
  if (!(free - size > s.setup.workDriveKeepFree)) return {};
  if (FileExists(target)) return platform::FilesTotalSize(target) == size ? target : std::string();
  return CopyFile(s, fullPath, target) == 0 ? target : std::string();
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
  AddBackslashCutNul(path);
  c.directory.path = path;
  p.dirPath = CleanCutNul(path);
  p.fullPath = UpperAscii(p.dirPath + c.resultName);
  p.directoryClass = c.directory.directoryClass;
  return p;
}

// A protection notice for the candidate: report line and log line.
void WriteNotice(RequestSession& s, const Candidate& c, const std::string& reportText,
                 const std::string& logText) {
  s.noticeWritten = true;
  s.report += PadTo(c.resultName, 23) + reportText + kCrLf;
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
      WriteNotice(s, c, s.Text(MessageId::kWrongPassword) + requested.password + "'",
                  ", wrong password");
      return false;
    }
    case DirectoryClass::ZoneSpecific:
    case DirectoryClass::SecuredZoneSpecific: {
      const bool zoneOnly = directoryClass == DirectoryClass::ZoneSpecific;
      std::string recordText = CleanCutNul(c.directory.text);
      bool pass = (zoneOnly || s.secured) && ZoneClassPasses(s, cls, recordText);
      if (pass || s.noticeWritten) return true;
      const std::string& text =
          s.Text(zoneOnly ? MessageId::kZoneSpecific : MessageId::kSecuredZoneSpecific);
      WriteNotice(s, c, text, ", " + text);
      return false;
    }
    case DirectoryClass::SecuredInbound:
      if (s.secured) return true;
      WriteNotice(s, c, s.Text(MessageId::kSecuredInbound),
                  ", " + s.Text(MessageId::kSecuredInbound));
      return false;
    default: return true;
  }
}

// Counts the file for the requested name unless the same file (path, size
// and stamp) was counted already.  False when the name has its per-name
// maximum of files and this one would be more.
bool CountForName(RequestSession& s, const std::string& countPath, const std::string& fullPath,
                  int32_t size) {
  for (const CountedFile& f : s.countedFiles) {
    if (f.path != countPath || f.size != size) continue;
    std::string stamp;
    s.candidateDirs.Stamp(stamp, fullPath);
    if (!stamp.empty() && stamp == f.stamp) return true;
  }
  if (static_cast<int>(s.countedFiles.size()) >= s.maxMatchesPerName) return false;
  CountedFile counted;
  counted.path = UpperAscii(countPath);
  counted.size = size;
  s.candidateDirs.Stamp(counted.stamp, fullPath);
  s.countedFiles.push_back(counted);
  return true;
}

// The file's description from the FILES.BBS of its directory (the
// description for a TIC file comes back in ticDescription); without a
// FILES.BBS the report gets the file's line with no description.
void DescribeFile(RequestSession& s, const std::string& dir, const std::string& name, int32_t size,
                  std::string& ticDescription) {
  std::string bbs = dir + "files.bbs";
  if (s.candidateDirs.FileExists(bbs) && s.candidateDirs.TotalSize(bbs) > 0) {
    s.noDescription = false;
    LookupDescription(s, dir, name, size, s.runFilesBbsFlag == "Y", ticDescription);
  } else {
    s.noDescription = true;
    s.report += PadTo(name, 13) + AlignRight(IntText(size), 10) + " " +
                s.Text(MessageId::kSentLineEnd) + kCrLf;
  }
}

// The TIC file of a described file for a caller who wants TIC files, with
// the file's CRC when the caller wants that too.
void WriteTicFor(RequestSession& s, const std::string& fullPath, const std::string& name,
                 const std::string& ticDescription) {
  TicData d;
  if (s.node.crcFlag == "Y") FileCrc32(s, fullPath, d.crc);
  ShowAt(kStatusResultRow, kStatusValueColumn, fullPath);
  d.versionText = s.versionText;
  d.callerAddress = s.callerMainAddress;
  d.ourAddress = s.mainOwnAddress;
  d.description = ticDescription;
  d.password = CleanCutNul(s.node.ticPassword);
  d.area = CleanCutNul(s.node.ticArea);
  d.callerSysop = s.callerSysop;
  d.fileName = name;
  WriteTicFile(s, d);
  s.runTicArea = d.area;
}

// The admitted file goes to the response list (a file on CD-ROM as its
// work copy when there is one) and to the sent-file lines.
void SendFile(RequestSession& s, const std::string& fullPath, const std::string& name,
              int32_t size) {
  std::string copy;
  if (s.setup.copyCdFiles == 1 && s.cdromFlag && OnCdrom(s, fullPath))
    copy = WorkCopy(s, fullPath, name, size);
  if (!copy.empty()) WriteResponseLine(s, "-", copy);
  else WriteResponseLine(s, s.responsePrefix, fullPath);
  s.sentFileLines += s.callerMainAddress + " " + fullPath + kCrLf;
}

}  // namespace

AdmitResult AdmitFile(RequestSession& s, const RequestedName& requested, Candidate& c) {
  const CandidatePlace place = PlaceOf(c);
  const std::string& fullPath = place.fullPath;
  ShowAt(kStatusFileRow, kStatusValueColumn, fullPath);
  int32_t size = s.candidateDirs.TotalSize(fullPath);
  if (size == 0) {
    s.report += c.resultName + " " + s.Text(MessageId::kNotOnDisk) + kCrLf;
    return EndCandidate(s);
  }
  if (IsAdmitted(s, fullPath)) {
    s.report += PadTo(CleanCutNul(c.resultName), 23) + s.Text(MessageId::kAlreadySent);
    ShowAt(kStatusResultRow, kStatusValueColumn,
           c.resultName + " " + s.Text(MessageId::kAlreadySent));
    s.refused = true;
    return RefusalExit(s);
  }
  if (!PassesProtection(s, requested, c, place.directoryClass)) return EndCandidate(s);
  // The result name up to its first blank counts and is sent.
  size_t blank = c.resultName.find(' ');
  if (blank != std::string::npos) c.resultName.resize(blank);
  if (!CountForName(s, CleanCutNul(place.dirPath) + c.resultName, fullPath, size)) {
    s.tooMany = true;
    return AdmitResult::TooMany;
  }
  // After a notice for this name nothing more of it is admitted.
  if (s.noticeWritten) return AdmitResult::Dropped;
  CheckLimits(s, fullPath, size);
  std::string split = fullPath, dir, name;
  SplitPathName(split, dir, name);
  std::string ticDescription;
  DescribeFile(s, dir, name, size, ticDescription);
  if (!s.noDescription && s.node.ticFlag == "Y" && !s.refused)
    WriteTicFor(s, fullPath, name, ticDescription);
  s.noDescription = false;
  ShowAt(kStatusResultRow, kStatusValueColumn, fullPath);
  s.admittedPaths.push_back(fullPath);
  if (s.refused) return RefusalExit(s);
  SendFile(s, fullPath, name, size);
  return EndCandidate(s);
}

}  // namespace requests
