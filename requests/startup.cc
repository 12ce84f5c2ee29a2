#include "requests/startup.h"

#include "formats/address.h"
#include "formats/mailer_setup.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "requests/helpers.h"
#include "shared/date_text.h"

namespace requests {

std::string TaskTextFromValue(const std::optional<std::string>& value, int16_t& number) {
  int32_t n = value ? formats::DecimalValue(*value) : 0;
  if (n == 0 || n > 32767 || n < -32767) {
    number = 1;
    return "1";
  }
  // The numeric text without its sign position: " 7" gives "7", "-3" gives "3".
  std::string text = std::to_string(n < 0 ? -n : n);
  number = static_cast<int16_t>(n < 0 ? -n : n);
  return text;
}

std::string UpperTail(std::string_view tail) {
  size_t b = tail.find_first_not_of(' ');
  std::string t = b == std::string_view::npos ? std::string() : std::string(tail.substr(b));
  return UpperAscii(t);
}

bool IsUsageTail(std::string_view t) {
  return t.empty() || t == "/?" || t == "/H" || t == "-?" || t == "-H" || t == "--HELP";
}

namespace {

void ShowUsage() {
  platform::PrintLine(kVersionText);
  platform::PrintLine();
  platform::PrintLine(" the external requestprocessor for FrontDoor 2.12, FD 2.20 ");
  platform::PrintLine("                                   InterMail >= 2.26, McMail");
  platform::PrintLine("                                   and any mailer supporting SRIF");
  platform::PrintLine();
  platform::PrintLine(" For detailed info please refer to the documentation in the packet");
  platform::PrintLine(" ZOVIXxxx.ARJ ");
  platform::PrintLine();
}

std::optional<std::string> NonEmptyEnv(const char* name) {
  auto v = platform::GetEnv(name);
  if (v && !v->empty()) return v;
  return std::nullopt;
}

}  // namespace

void StartUp(RequestSession& s, int argc, char** argv) {
  // The usage text comes before the first log is opened, so a call for it
  // leaves no zovix.err behind.
  std::string rawTail = platform::CommandTail(argc, argv);
  size_t b = rawTail.find_first_not_of(' ');
  std::string given = b == std::string::npos ? std::string() : rawTail.substr(b);
  std::string upper = UpperAscii(given);
  if (IsUsageTail(upper)) {
    ShowUsage();
    throw shared::Stop{shared::StopKind::Exit, 0};
  }
  // The first log: zovix.err in the current directory.
  Step(s, [&] { OpenDataFile(s, "zovix.err", kAppendShared, s.log); });
  s.logFileName = "zovix.err";
  // Version and task.
  s.versionText = kVersionText;
  auto task = platform::GetEnv("TASK");
  s.taskEnv = task.value_or("");
  s.taskText = TaskTextFromValue(task, s.taskNumber);
  // Constants.
  s.lineEnd = kCrLf;
  s.maxAddresses = 10;
  s.speedText = "300";
  s.cps = 30;
  s.maxMatchesPerName = 20;
  s.maxNames = 50;
  // Screen and date.
  platform::Cls();
  std::string date = platform::DateText();  // MM-DD-YYYY
  int16_t day = static_cast<int16_t>(formats::DecimalValue(date.substr(3, 2)));
  int16_t month = static_cast<int16_t>(formats::DecimalValue(date.substr(0, 2)));
  int16_t year = static_cast<int16_t>(formats::DecimalValue(date.substr(6, 4)));
  s.longDate = shared::LongDateText(day, month, year);
  // Directories and data files.
  Step(s, [&] {
    s.currentDir = platform::CurDir();
    AddBackslashCutNul(s.currentDir);
  });
  if (auto home = NonEmptyEnv("ZOVIX")) {
    s.homeDir = platform::ToDosForm(CleanCutNul(*home));
    AddBackslashCutNul(s.homeDir);
  } else {
    s.homeDir = s.currentDir;
  }
  s.setupPath = s.homeDir + "setup.zov";
  s.allnodesPath = s.homeDir + "allnodes.zov";
  s.mesamisPath = s.homeDir + "mesamis.zov";
  s.filesPath = s.homeDir + "files.zov";
  s.dirsPath = s.homeDir + "dirs.zov";
  s.rqPath = s.homeDir + "zovix.rq";
  s.cdVolStem = s.homeDir + "CD_VOL";
  s.cdDirStem = s.homeDir + "CD_DIR";
  // The command tail and the SRIF flag.
  s.commandTail = upper;
  s.commandTailAsGiven = given;
  s.srif = upper.find("SRIF") != std::string::npos;
  // Mailer detection: the first of FD, IM, MCM that is set wins.
  if (auto fd = NonEmptyEnv("FD")) {
    s.mailer = MailerKind::FrontDoor;
    s.responsePrefix = "+";
    s.mailerDir = platform::ToDosForm(CleanCutNul(*fd));
    AddBackslashCutNul(s.mailerDir);
    s.mailerSetupPath = s.mailerDir + "setup.fd";
  } else if (auto im = NonEmptyEnv("IM")) {
    s.mailer = MailerKind::InterMail;
    s.responsePrefix.clear();
    s.mailerDir = platform::ToDosForm(CleanCutNul(*im));
    AddBackslashCutNul(s.mailerDir);
    s.mailerSetupPath = s.mailerDir + "fd.sys";
  } else if (auto mcm = NonEmptyEnv("MCM")) {
    s.mailer = MailerKind::McMail;
    s.responsePrefix = "+";
    s.mailerDir = platform::ToDosForm(CleanCutNul(*mcm));
    AddBackslashCutNul(s.mailerDir);
    s.mailerSetupPath = s.mailerDir + "MCMAIL" + s.taskText + ".CFG";
  } else {
    s.mailer = MailerKind::None;
    s.responsePrefix.clear();
    s.mailerDir = s.currentDir;
    AddBackslashCutNul(s.mailerDir);
    s.mailerSetupPath.clear();
  }
  // The mailer's configuration.
  Step(s, [&] { ReadMailerConfig(s); });
}

void ReadMailerConfig(RequestSession& s) {
  switch (s.mailer) {
    case MailerKind::FrontDoor:
    case MailerKind::InterMail: ReadFdSetup(s); break;
    case MailerKind::McMail: ReadMcMailConfig(s); break;
    case MailerKind::None: s.requestPolicy = 0; break;
  }
}

std::string MakeMailerAbsolute(const RequestSession& s, std::string path) {
  if (path.size() >= 2 && path[1] == ':') return path;
  if (!path.empty() && path[0] == '\\') return UpperAscii(s.mailerDir.substr(0, 2) + path);
  return UpperAscii(s.mailerDir + path);
}

namespace {

// A directory value from a mailer file: cleaned, host form turned into DOS
// form, "\" appended.
std::string DirectoryValue(std::string raw) {
  std::string v = platform::ToDosForm(CleanCutNulInPlace(raw));
  AddBackslashCutNul(v);
  return v;
}

}  // namespace

void ReadFdSetup(RequestSession& s) {
  namespace ms = formats::mailer_setup;
  platform::File f;
  OpenDataFile(s, s.mailerSetupPath, kReadBytesShared, f);
  // System directory.
  s.systemDir =
      MakeMailerAbsolute(s, DirectoryValue(formats::ReadSetupFixedString(f, ms::kSystemDir)));
  // Sysop name.
  std::string sysop = formats::ReadSetupFixedString(f, ms::kSysopName);
  s.sysopName = CleanCutNulInPlace(sysop);
  // Semaphore directory: "\" only when the field is not empty.
  std::string sema = formats::ReadSetupFixedString(f, ms::kSemaphoreDir);
  sema = platform::ToDosForm(CleanCutNulInPlace(sema));
  if (!sema.empty()) AddBackslashCutNul(sema);
  s.semaphoreDir = MakeMailerAbsolute(s, sema);
  // Inbound, or the second inbound field when the first is too short.
  s.inboundDir =
      MakeMailerAbsolute(s, DirectoryValue(formats::ReadSetupFixedString(f, ms::kInboundDir)));
  if (s.inboundDir.size() < 4)
    s.inboundDir =
        MakeMailerAbsolute(s, DirectoryValue(formats::ReadSetupFixedString(f, ms::kInboundDir2)));
  // Request policy.
  s.requestPolicy = static_cast<int16_t>(
      formats::RequestPolicyFromByte(formats::ReadSetupByte(f, ms::kRequestPolicy)));
  f.Close();
}

void ApplyMcMailLine(RequestSession& s, std::string raw, std::string& secureInbound) {
  std::string line = CleanCutNulInPlace(raw);
  if (!line.empty() && line[0] == ';') return;
  std::string upper = UpperAscii(line);
  size_t blank = line.find(' ');
  std::string value = blank == std::string::npos ? line : line.substr(blank + 1);
  auto starts = [&](std::string_view key) { return upper.compare(0, key.size(), key) == 0; };
  auto directory = [&](std::string v) {
    std::string d = UpperAscii(platform::ToDosForm(CleanCutNulInPlace(v)));
    AddBackslashCutNul(d);
    return MakeMailerAbsolute(s, d);
  };
  if (starts("SEMAPHOR")) s.semaphoreDir = directory(value);
  if (starts("SYSOP")) s.sysopName = CleanCutNul(value);
  if (starts("AKA ") && s.ownAddresses.size() < 10) {
    std::string aka = CleanCutNul(line.substr(3));
    size_t at = aka.find('@');
    if (at != std::string::npos) aka.resize(at);
    s.ownAddresses.push_back(aka);
  }
  if (starts("SECUREINBOUND")) secureInbound = directory(value);
  if (starts("INBOUND")) s.inboundDir = directory(value);
}

void ReadMcMailConfig(RequestSession& s) {
  s.systemDir = s.mailerDir;
  AddBackslashCutNul(s.systemDir);
  std::string secureInbound;
  platform::File f;
  OpenDataFile(s, s.mailerSetupPath, kReadLinesShared, f);
  while (!f.Eof()) ApplyMcMailLine(s, f.LineInput(), secureInbound);
  if (!secureInbound.empty()) s.inboundDir = secureInbound;
  if (!s.ownAddresses.empty()) s.mainOwnAddress = s.ownAddresses.front();
  f.Close();
}

}  // namespace requests
