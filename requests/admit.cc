#include "requests/admit.h"

#include "formats/password.h"
#include "platform/dir.h"
#include "platform/path.h"
#include "requests/crc32.h"
#include "requests/work_copy.h"
#include "requests/file_stamp.h"
#include "requests/helpers.h"
#include "requests/limits.h"
#include "requests/file_description.h"
#include "requests/session.h"
#include "requests/tic_file.h"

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
  if (directoryClass == 2 && text.empty()) return true;
  for (int i = 1; i <= slots; ++i) {
    const std::string& a = s.callerAddresses[i];
    if (a.empty()) continue;
    if (directoryClass == 2 && a.compare(0, text.size(), text) == 0) return true;
    if (directoryClass == 3 && a.substr(0, 40) == text) return true;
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
  throw StopNameSearch{};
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

}  // namespace

AdmitResult AdmitFile(RequestSession& s, int slot, Candidate& c) {
  // 1. Full path.
  std::string dirPath, fullPath;
  int16_t cls = 0;
  if (!c.magic) {
    std::string path = c.directory.path;
    AddBackslashCutNul(path);
    c.directory.path = path;
    dirPath = CleanCutNul(path);
    fullPath = UpperAscii(dirPath + c.resultName);
    cls = c.directory.directoryClass;
  } else {
    fullPath = c.magicPath;
    size_t slash = fullPath.rfind('\\');
    dirPath = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
  }
  s.names[slot].name = fullPath;
  // 2.
  ShowAt(18, 34, fullPath);
  // 3. Presence.
  int32_t size = s.candidateDirs.TotalSize(fullPath);
  if (size == 0) {
    s.report += c.resultName + " " + s.Text(MessageId::kNotOnDisk) + kCrLf;
    return EndCandidate(s);
  }
  // 4. Already handled in this call.
  if (IsAdmitted(s, fullPath)) {
    s.report += PadTo(CleanCutNul(c.resultName), 23) + s.Text(MessageId::kAlreadySent);
    ShowAt(19, 34, c.resultName + " " + s.Text(MessageId::kAlreadySent));
    s.refused = true;
    return RefusalExit(s);
  }
  // 5. Directory protection.
  std::string recordText = CleanCutNul(c.directory.text);
  switch (cls) {
    case 1: {
      const std::string& given = s.names[slot].password;
      std::string key = formats::PasswordKey(given);
      if (!s.passwords.Check(key, c.directory.text)) {
        s.noticeWritten = true;
        s.report += PadTo(c.resultName, 23) + s.Text(MessageId::kWrongPassword) + given + "'" + kCrLf;
        LogRequested(s, c.resultName, ", wrong password");
        return EndCandidate(s);
      }
      break;
    }
    case 2:
    case 3: {
      bool pass = (cls == 2 || s.secured) && ZoneClassPasses(s, cls, recordText);
      if (!pass && !s.noticeWritten) {
        s.noticeWritten = true;
        const std::string& text = s.Text(cls == 2 ? MessageId::kZoneSpecific : MessageId::kSecuredZoneSpecific);
        s.report += PadTo(c.resultName, 23) + text + kCrLf;
        LogRequested(s, c.resultName, ", " + text);
        return EndCandidate(s);
      }
      break;
    }
    case 4:
      if (!s.secured) {
        s.noticeWritten = true;
        s.report += PadTo(c.resultName, 23) + s.Text(MessageId::kSecuredInbound) + kCrLf;
        LogRequested(s, c.resultName, ", " + s.Text(MessageId::kSecuredInbound));
        return EndCandidate(s);
      }
      break;
    default:
      break;
  }
  // 6.
  size_t blank = c.resultName.find(' ');
  if (blank != std::string::npos) c.resultName.resize(blank);
  // 7. Per-name count: at most the per-name maximum of files.
  std::string countPath = CleanCutNul(dirPath) + c.resultName;
  bool duplicate = false;
  for (const CountedFile& f : s.countedFiles) {
    if (f.path != countPath || f.size != size) continue;
    std::string stamp;
    s.candidateDirs.Stamp(stamp, fullPath);
    if (!stamp.empty() && stamp == f.stamp) duplicate = true;
  }
  if (!duplicate) {
    if (static_cast<int>(s.countedFiles.size()) >= s.maxMatchesPerName) {
      s.tooMany = true;
      return AdmitResult::TooMany;
    }
    CountedFile counted;
    counted.path = UpperAscii(countPath);
    counted.size = size;
    s.candidateDirs.Stamp(counted.stamp, fullPath);
    s.countedFiles.push_back(counted);
  }
  // 8. After a notice for this name nothing more of it is admitted.
  if (s.noticeWritten) return AdmitResult::Dropped;
  CheckLimits(s, fullPath, size);
  // 9. Description.
  std::string split = fullPath, dir, name;
  SplitPathName(split, dir, name);
  std::string ticDescription;
  std::string bbs = dir + "files.bbs";
  if (s.candidateDirs.FileExists(bbs) && s.candidateDirs.TotalSize(bbs) > 0) {
    s.noDescription = false;
    LookupDescription(s, dir, name, size, s.runFilesBbsFlag == "Y", ticDescription);
  } else {
    s.noDescription = true;
    s.report += PadTo(name, 13) + AlignRight(IntText(size), 10) + " " + s.Text(MessageId::kSentLineEnd) + kCrLf;
  }
  // 10. CRC and TIC file.
  if (!s.noDescription && s.node.ticFlag == "Y" && !s.refused) {
    TicData d;
    if (s.node.crcFlag == "Y") FileCrc32(s, fullPath, d.crc);
    ShowAt(19, 34, fullPath);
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
  s.noDescription = false;
  // 11.
  ShowAt(19, 34, fullPath);
  s.admittedPaths.push_back(fullPath);
  // 12. Refused, or a copy from CD-ROM.
  if (s.refused) return RefusalExit(s);
  std::string copy;
  if (s.setup.copyCdFiles == 1 && s.cdromFlag && OnCdrom(s, fullPath))
    copy = WorkCopy(s, fullPath, name, size);
  // 13. Response list and sent-file line.
  if (!copy.empty())
    WriteResponseLine(s, "-", copy);
  else
    WriteResponseLine(s, s.responsePrefix, fullPath);
  s.sentFileLines += s.callerMainAddress + " " + fullPath + kCrLf;
  return EndCandidate(s);
}

}  // namespace requests
