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
#include "shared/run_checks.h"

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

std::string TailAsGiven(std::string_view tail) { return formats::TrimLeft(tail); }

std::string UpperTail(std::string_view tail) { return UpperAscii(TailAsGiven(tail)); }

void TakeCommandTail(std::string_view tail, Invocation& run) {
  run.commandTailAsGiven = TailAsGiven(tail);
  run.commandTail = UpperTail(tail);
  run.srif = run.commandTail.find("SRIF") != std::string::npos;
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

// The home directory (ZOVIX, else the current directory) and the data
// files in it.
void FindHomeAndDataFiles(RunPaths& paths) {
  if (auto home = NonEmptyEnv("ZOVIX")) {
    paths.homeDir = platform::ToDosForm(CleanCutNul(*home));
    AddBackslashCutNul(paths.homeDir);
  } else {
    paths.homeDir = paths.currentDir;
  }
  paths.setupPath = paths.homeDir + "setup.zov";
  paths.allnodesPath = paths.homeDir + "allnodes.zov";
  paths.mesamisPath = paths.homeDir + "mesamis.zov";
  paths.filesPath = paths.homeDir + "files.zov";
  paths.dirsPath = paths.homeDir + "dirs.zov";
  paths.rqPath = paths.homeDir + "zovix.rq";
  paths.cdVolStem = paths.homeDir + "CD_VOL";
  paths.cdDirStem = paths.homeDir + "CD_DIR";
}

// The mailer by its environment: the first of FD, IM, MCM that is set wins.
void DetectMailer(const Invocation& run, const RunPaths& paths, MailerContext& mailer) {
  if (auto fd = NonEmptyEnv("FD")) {
    mailer.kind = MailerKind::FrontDoor;
    mailer.responsePrefix = "+";
    mailer.dir = platform::ToDosForm(CleanCutNul(*fd));
    AddBackslashCutNul(mailer.dir);
    mailer.setupPath = mailer.dir + "setup.fd";
  } else if (auto im = NonEmptyEnv("IM")) {
    mailer.kind = MailerKind::InterMail;
    mailer.responsePrefix.clear();
    mailer.dir = platform::ToDosForm(CleanCutNul(*im));
    AddBackslashCutNul(mailer.dir);
    mailer.setupPath = mailer.dir + "fd.sys";
  } else if (auto mcm = NonEmptyEnv("MCM")) {
    mailer.kind = MailerKind::McMail;
    mailer.responsePrefix = "+";
    mailer.dir = platform::ToDosForm(CleanCutNul(*mcm));
    AddBackslashCutNul(mailer.dir);
    mailer.setupPath = mailer.dir + "MCMAIL" + run.taskText + ".CFG";
  } else {
    mailer.kind = MailerKind::None;
    mailer.responsePrefix.clear();
    mailer.dir = paths.currentDir;
    AddBackslashCutNul(mailer.dir);
    mailer.setupPath.clear();
  }
}

// The usage text comes before the first log is opened, so a call for it
// leaves no zovix.err behind.
void StopForUsage(const std::string& upperTail) {
  if (!IsUsageTail(upperTail)) return;
  ShowUsage();
  throw shared::Stop{shared::StopKind::Exit, 0};
}

// The version, and the task from TASK.
void TakeVersionAndTask(Invocation& run) {
  run.versionText = kVersionText;
  auto task = platform::GetEnv("TASK");
  run.taskEnv = task.value_or("");
  run.taskText = TaskTextFromValue(task, run.taskNumber);
}

// The maxima of matches and names, and the caller's speed until the mailer
// gives it.
void SetRunConstants(MailerContext& mailer, Caller& caller) {
  caller.speedText = "300";
  caller.cps = 30;
  mailer.maxMatchesPerName = 20;
  mailer.maxNames = 50;
}

// A clear screen, and today's date in words.
void ClearScreenAndTakeDate(Invocation& run) {
  platform::Cls();
  std::string date = platform::DateText();  // MM-DD-YYYY
  int16_t day = static_cast<int16_t>(formats::DecimalValue(date.substr(3, 2)));
  int16_t month = static_cast<int16_t>(formats::DecimalValue(date.substr(0, 2)));
  int16_t year = static_cast<int16_t>(formats::DecimalValue(date.substr(6, 4)));
  run.longDate = shared::LongDateText(day, month, year);
}

}  // namespace

void StartUp(RequestSession& s, int argc, char** argv) {
  TakeCommandTail(platform::CommandTail(argc, argv), s.run);
  StopForUsage(s.run.commandTail);
  // The first log: zovix.err in the current directory.
  Step(s, [&] { OpenDataFile(s.log, "zovix.err", kAppendShared, s.log.file); });
  s.log.fileName = "zovix.err";
  TakeVersionAndTask(s.run);
  SetRunConstants(s.mailer, s.caller);
  ClearScreenAndTakeDate(s.run);
  Step(s, [&] {
    s.paths.currentDir = platform::CurDir();
    AddBackslashCutNul(s.paths.currentDir);
  });
  FindHomeAndDataFiles(s.paths);
  DetectMailer(s.run, s.paths, s.mailer);
  // Without the mailer's configuration the call cannot be served: the run
  // goes through its finish and ends with the code of a task that cannot
  // run, and the error, which the log has, goes to standard error too.
  try {
    Step(s, [&] { ReadMailerConfig(s.log, s.mailer); });
  } catch (const shared::Stop& stop) {
    if (stop.kind == shared::StopKind::Finish) {
      s.notServedCode = kExitTaskCannotRun;
      if (s.log.file.IsOpen()) shared::SayOnStderr("zovix", s.log.message);
    }
    throw;
  }
}

void ReadMailerConfig(RunLog& log, MailerContext& mailer) {
  switch (mailer.kind) {
    case MailerKind::FrontDoor:
    case MailerKind::InterMail: ReadFdSetup(log, mailer); break;
    case MailerKind::McMail: ReadMcMailConfig(log, mailer); break;
    case MailerKind::None: mailer.requestPolicy = 0; break;
  }
}

std::string MakeMailerAbsolute(const MailerContext& mailer, std::string path) {
  if (path.size() >= 2 && path[1] == ':') return path;
  if (!path.empty() && path[0] == '\\') return UpperAscii(mailer.dir.substr(0, 2) + path);
  return UpperAscii(mailer.dir + path);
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

void ReadFdSetup(RunLog& log, MailerContext& mailer) {
  namespace ms = formats::mailer_setup;
  platform::File f;
  OpenDataFile(log, mailer.setupPath, kReadShared, f);
  // System directory.
  mailer.systemDir =
      MakeMailerAbsolute(mailer, DirectoryValue(formats::ReadSetupFixedString(f, ms::kSystemDir)));
  // Sysop name.
  std::string sysop = formats::ReadSetupFixedString(f, ms::kSysopName);
  mailer.sysopName = CleanCutNulInPlace(sysop);
  // Semaphore directory: "\" only when the field is not empty.
  std::string sema = formats::ReadSetupFixedString(f, ms::kSemaphoreDir);
  sema = platform::ToDosForm(CleanCutNulInPlace(sema));
  if (!sema.empty()) AddBackslashCutNul(sema);
  mailer.semaphoreDir = MakeMailerAbsolute(mailer, sema);
  // Inbound, or the second inbound field when the first is too short.
  mailer.inboundDir =
      MakeMailerAbsolute(mailer, DirectoryValue(formats::ReadSetupFixedString(f, ms::kInboundDir)));
  if (mailer.inboundDir.size() < 4)
    mailer.inboundDir = MakeMailerAbsolute(
        mailer, DirectoryValue(formats::ReadSetupFixedString(f, ms::kInboundDir2)));
  // Request policy.
  mailer.requestPolicy = static_cast<int16_t>(
      formats::RequestPolicyFromByte(formats::ReadSetupByte(f, ms::kRequestPolicy)));
  f.Close();
}

void ApplyMcMailLine(MailerContext& mailer, std::string raw, std::string& secureInbound) {
  std::string line = CleanCutNulInPlace(raw);
  if (!line.empty() && line[0] == ';') return;
  std::string upper = UpperAscii(line);
  size_t blank = line.find(' ');
  std::string value = blank == std::string::npos ? line : line.substr(blank + 1);
  auto starts = [&](std::string_view key) { return upper.compare(0, key.size(), key) == 0; };
  auto directory = [&](std::string v) {
    std::string d = UpperAscii(platform::ToDosForm(CleanCutNulInPlace(v)));
    AddBackslashCutNul(d);
    return MakeMailerAbsolute(mailer, d);
  };
  if (starts("SEMAPHOR")) mailer.semaphoreDir = directory(value);
  if (starts("SYSOP")) mailer.sysopName = CleanCutNul(value);
  if (starts("AKA ") && mailer.ownAddresses.size() < 10) {
    std::string aka = CleanCutNul(line.substr(3));
    size_t at = aka.find('@');
    if (at != std::string::npos) aka.resize(at);
    mailer.ownAddresses.push_back(aka);
  }
  if (starts("SECUREINBOUND")) secureInbound = directory(value);
  if (starts("INBOUND")) mailer.inboundDir = directory(value);
}

void ReadMcMailConfig(RunLog& log, MailerContext& mailer) {
  mailer.systemDir = mailer.dir;
  AddBackslashCutNul(mailer.systemDir);
  std::string secureInbound;
  platform::File f;
  OpenDataFile(log, mailer.setupPath, kTextReadShared, f);
  while (!f.Eof()) ApplyMcMailLine(mailer, f.LineInput(), secureInbound);
  if (!secureInbound.empty()) mailer.inboundDir = secureInbound;
  if (!mailer.ownAddresses.empty()) mailer.mainOwnAddress = mailer.ownAddresses.front();
  f.Close();
}

}  // namespace requests
