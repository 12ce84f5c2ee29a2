/*
 * Fills the run's session from the command line, the environment and the mailer's configuration.
 * StartUp fixes the order: the command tail decides first whether the run ends with the usage
 * text, then the log is opened so that later steps can report to it. The current directory is
 * found next, because both the home directory and the mailer directory fall back on it.
 * DetectMailer then settles the mailer's kind, on which ReadMailerConfig depends. Work that may
 * fail runs inside Step, which hands errors to the general handler.
 */
#include "requests/startup.h"

#include "formats/address.h"
#include "formats/field.h"
#include "formats/mailer_setup.h"
#include "formats/text_rules.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "requests/data_file.h"
#include "requests/log.h"
#include "requests/step.h"
#include "shared/date_text.h"
#include "shared/open_specs.h"

namespace requests {

// The range is symmetric, so a negated value still fits int16_t; -32768 would become 32768 and is
// turned away. A value of 40000 gives "1" and 1, just as a missing one does, so text and number
// agree.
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

std::string UpperTail(std::string_view tail) { return formats::UpperAscii(TailAsGiven(tail)); }

void TakeCommandTail(std::string_view tail, Invocation& run) {
  run.commandTailAsGiven = TailAsGiven(tail);
  run.commandTail = UpperTail(tail);
  // The letters count anywhere in the tail, also inside a longer word; searching the upper-cased
  // form makes "srif" match too.
  run.srif = run.commandTail.find("SRIF") != std::string::npos;
}

// The whole tail is compared, so "/? X" is no call for the usage text, while a tail of nothing but
// blanks is, having been trimmed to empty.
bool IsUsageTail(std::string_view upperTail) {
  return upperTail.empty() || upperTail == "/?" || upperTail == "/H" || upperTail == "-?" ||
         upperTail == "-H" || upperTail == "--HELP";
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

// A variable set to nothing counts as not set, so an empty ZOVIX falls back on the current
// directory.
std::optional<std::string> NonEmptyEnv(const char* name) {
  auto v = platform::GetEnv(name);
  if (v && !v->empty()) return v;
  return std::nullopt;
}

// The home directory (ZOVIX, else the current directory) and the data
// files in it.
void FindHomeAndDataFiles(RunPaths& paths) {
  if (auto home = NonEmptyEnv("ZOVIX")) {
    paths.homeDir = platform::ToDosForm(formats::CleanCutNul(*home));
    formats::AddBackslashCutNul(paths.homeDir);
  } else {
    paths.homeDir = paths.currentDir;
  }
  // The names are appended without a separator, so both branches above must leave homeDir ending
  // in a backslash; currentDir already got its own in StartUp.
  paths.setupPath = paths.homeDir + "setup.zov";
  paths.allnodesPath = paths.homeDir + "allnodes.zov";
  paths.mesamisPath = paths.homeDir + "mesamis.zov";
  paths.filesPath = paths.homeDir + "files.zov";
  paths.dirsPath = paths.homeDir + "dirs.zov";
  paths.rqPath = paths.homeDir + "zovix.rq";
  paths.cdVolStem = paths.homeDir + "CD_VOL";
  paths.cdDirStem = paths.homeDir + "CD_DIR";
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
  // The raw text is kept beside the cleaned one: TASK=-3 leaves "-3" here but "3" in taskText.
  run.taskEnv = task.value_or("");
  run.taskText = TaskTextFromValue(task, run.taskNumber);
}

// The maxima of matches and names, and the caller's speed until the mailer
// gives it.
void SetRunConstants(MailerContext& mailer, Caller& caller) {
  // These values repeat the member defaults of the two structs and overwrite them, so a maximum
  // changed only there has no effect.
  caller.speedText = "300";
  caller.cps = 30;
  mailer.maxMatchesPerName = 20;
  mailer.maxNames = 50;
}

// A clear screen, and today's date in words.
void ClearScreenAndTakeDate(Invocation& run) {
  platform::Cls();
  std::string date = platform::DateText();  // MM-DD-YYYY
  // The offsets rest on the fixed MM-DD-YYYY form: the month at 0, the day at 3 and the year at 6,
  // each past a dash.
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
  Step(s.step,
       [&] { OpenDataFile(s.step.log, "zovix.err", shared::kAppendShared, s.step.log.file); });
  s.step.log.fileName = "zovix.err";
  TakeVersionAndTask(s.run);
  SetRunConstants(s.mailer, s.caller);
  ClearScreenAndTakeDate(s.run);
  Step(s.step, [&] {
    s.paths.currentDir = platform::CurDir();
    formats::AddBackslashCutNul(s.paths.currentDir);
  });
  FindHomeAndDataFiles(s.paths);
  DetectMailer(s.run, s.paths, s.mailer);
  // Without the mailer's configuration the call cannot be served: a run
  // that goes to its finish from here ends with the code of a task that
  // cannot run.
  s.notServedCode = kExitTaskCannotRun;
  Step(s.step, [&] { ReadMailerConfig(s.step.log, s.mailer); });
  // Reached when the step ended or its error was resumed, as after a denied access. A Stop thrown
  // by the handler skips this line, so 255 stays for the finish.
  s.notServedCode = 0;
}

// One object serves both ChooseMailer and ReadMailerConfig, so choice and reading follow the same
// rules. The header's extern declaration gives this const external linkage, and designated
// initializers must keep the order in which the members are declared.
const shared::MailerRules kMailerRules{
    .choice = shared::MailerChoiceRule::FirstSet,
    .frontDoorFile = "setup.fd",
    .interMailFile = "fd.sys",
    .mcMailExtension = ".CFG",
    .nul = formats::NulRule::Cut,
    .fieldWidth = formats::mailer_setup::kFieldWidth,
    .blankFieldIsEmpty = true,
    .mcMail = {.keywords = {.semaphore = true,
                            .inbound = true,
                            .secureInbound = true,
                            .sysop = true,
                            .aka = true},
               .lineWithoutBlankIsValue = true,
               .akaKeyword = "AKA ",
               .maxAkas = 10},
    .mcMailMustExist = true,
    .mcMailSystemDirIsMailerDir = true,
};

void DetectMailer(const Invocation& run, const RunPaths& paths, MailerContext& mailer) {
  shared::ChooseMailer(shared::MailerVariablesOfEnvironment(), run.taskText, kMailerRules, mailer);
  const bool plus =
      mailer.kind == formats::MailerKind::FrontDoor || mailer.kind == formats::MailerKind::McMail;
  mailer.responsePrefix = plus ? "+" : "";
  if (mailer.kind != formats::MailerKind::None) return;
  mailer.mailerDir = paths.currentDir;
  formats::AddBackslashCutNul(mailer.mailerDir);
}

void ReadMailerConfig(RunLog& log, MailerContext& mailer) {
  if (mailer.kind == formats::MailerKind::None) return;
  // Noted before the read, so that an error line from the general handler names the configuration
  // file.
  log.lastFile = "FILE: " + mailer.configFile;
  shared::ReadMailerConfig(mailer, kMailerRules);
}

}  // namespace requests
