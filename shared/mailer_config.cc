/*
 * Finds out which mailer is installed from three environment variables and fills a MailerSettings
 * from that mailer's own configuration file. ChooseMailer comes first: it resets the settings and
 * sets the kind, the mailer's directory and the file name, which ReadMailerConfig then needs to
 * pick a reader and open the file. The directories found first serve as bases for completing the
 * later ones, so the order of the assignments matters. MailerRules goes through nearly every step
 * and switches the variations in file names, path case and error handling.
 */
#include "shared/mailer_config.h"

#include "formats/address.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "shared/open_specs.h"

namespace shared {

using formats::MailerKind;

MailerVariables MailerVariablesOfEnvironment() {
  return {platform::GetEnv("FD"), platform::GetEnv("IM"), platform::GetEnv("MCM")};
}

namespace {

// The mailer's configuration file in its directory.
std::string ConfigFileName(MailerKind kind, std::string_view task, const MailerRules& rules) {
  switch (kind) {
    case MailerKind::FrontDoor: return std::string(rules.frontDoorFile);
    case MailerKind::InterMail: return std::string(rules.interMailFile);
    case MailerKind::McMail:
      // The task is part of the name: task "2" gives "MCMAIL2" plus the extension from the rules.
      return "MCMAIL" + std::string(task) + std::string(rules.mcMailExtension);
    case MailerKind::None: break;
  }
  return {};
}

// A text of the configuration: cleaned, and a host path in DOS form.
std::string DosText(std::string_view raw, const MailerRules& rules) {
  return platform::ToDosForm(formats::Clean(raw, rules.nul));
}

}  // namespace

namespace {

// A mailer whose variable is set.
struct Candidate {
  MailerKind kind;
  std::string value;
};

// The mailers whose variables are set, in the order the rule looks at them.
std::vector<Candidate> SetVariables(const MailerVariables& vars, MailerChoiceRule rule) {
  using Variable = std::pair<MailerKind, const std::optional<std::string>*>;
  const Variable fd{MailerKind::FrontDoor, &vars.fd}, im{MailerKind::InterMail, &vars.im},
      mcm{MailerKind::McMail, &vars.mcm};
  const bool imFirst = rule == MailerChoiceRule::ExactlyOne;
  // ChooseMailer takes the front entry, so this order is the precedence when several variables are
  // set and the rule allows that.
  const Variable order[] = {imFirst ? im : fd, imFirst ? fd : im, mcm};
  std::vector<Candidate> set;
  for (const auto& [kind, value] : order)
    if (formats::MailerVariableSet(*value)) set.push_back({kind, **value});
  return set;
}

}  // namespace

MailerChoice ChooseMailer(const MailerVariables& vars, std::string_view task,
                          const MailerRules& rules, MailerSettings& m) {
  // Cleared before any return, so NoneSet and SeveralSet leave default settings and nothing from
  // an earlier call.
  m = MailerSettings{};
  const std::vector<Candidate> set = SetVariables(vars, rules.choice);
  if (set.empty()) return MailerChoice::NoneSet;
  if (set.size() > 1 && rules.choice == MailerChoiceRule::ExactlyOne)
    return MailerChoice::SeveralSet;
  m.kind = set.front().kind;
  m.mailerDir = DosText(set.front().value, rules);
  // The file name is joined on directly in the next step, and CompletePath later uses this
  // directory as a prefix, so it has to end in "\".
  formats::AddBackslash(m.mailerDir, rules.nul);
  m.configFile = m.mailerDir + ConfigFileName(m.kind, task, rules);
  return MailerChoice::Chosen;
}

// With driveSource and base both "d:\fd\", "\in\" becomes "D:\IN\" and "in\" becomes "D:\FD\IN\",
// or "D:\FD\in\" with upperBaseOnly. A dir with a drive letter comes back unchanged, case
// included, and an empty one gives the base itself.
std::string CompletePath(const std::string& dir, std::string_view driveSource,
                         std::string_view base, bool upperBaseOnly) {
  if (dir.size() >= 2 && dir[1] == ':') return dir;
  if (!dir.empty() && dir[0] == '\\')
    return formats::UpperAscii(std::string(driveSource.substr(0, 2)) + dir);
  if (upperBaseOnly) return formats::UpperAscii(base) + dir;
  return formats::UpperAscii(std::string(base) + dir);
}

namespace {

// A directory field of SETUP.FD / FD.SYS: "\" appended (always, or when
// the field is not empty), then completed against base.
std::string FieldDirectory(const std::string& raw, bool always, std::string_view base,
                           const MailerRules& rules, bool upperBaseOnly = false) {
  std::string dir = DosText(raw, rules);
  // Decides whether a field that cleaning reduces to nothing counts as empty: by the cleaned text
  // under blankFieldIsEmpty, else by the raw one.
  const bool empty = rules.blankFieldIsEmpty ? dir.empty() : raw.empty();
  if (always || !empty) formats::AddBackslash(dir, rules.nul);
  return CompletePath(dir, base, base, upperBaseOnly);
}

// The first entry of the address table.
std::string MainAddress(platform::File& file, const std::string& name) {
  formats::SetupAddressWords words = formats::ReadSetupAddress(file, 1);
  // Checked before the text is built, so an address out of range ends in an overflow error that
  // names the file.
  if (!words.FitsSigned16()) platform::ThrowDos(platform::kOverflow, name);
  return formats::NodeAddress{words.zone, words.net, words.node, words.point}.Text();
}

// The directories of SETUP.FD / FD.SYS.
void TakeFdDirectories(const formats::FdSetupTexts& t, const MailerRules& rules,
                       MailerSettings& m) {
  // Has to come first, as the semaphore and inbound directories may be completed against it.
  m.systemDir = FieldDirectory(t.systemDir, true, m.mailerDir, rules, rules.upperSystemBaseOnly);
  m.netmailDir = FieldDirectory(t.netmailDir, false, m.mailerDir, rules);
  const std::string& base = rules.againstSystemDir ? m.systemDir : m.mailerDir;
  m.semaphoreDir = FieldDirectory(t.semaphoreDir, false, base, rules);
  m.inboundDir = FieldDirectory(t.inboundDir, true, base, rules);
  // Fewer than 4 characters is at most a bare root such as "C:\"; the second inbound field then
  // replaces it.
  if (m.inboundDir.size() < 4) m.inboundDir = FieldDirectory(t.inboundDir2, true, base, rules);
}

// The binary setup file of FrontDoor or InterMail.
void ReadFdSetup(MailerSettings& m, const MailerRules& rules) {
  platform::File file = platform::File::Open(m.configFile, kReadShared);
  const formats::FdSetupTexts texts = formats::ReadFdSetupTexts(file, rules.fieldWidth);
  TakeFdDirectories(texts, rules, m);
  m.sysopName = rules.sysopAsRead ? texts.sysopName : formats::Clean(texts.sysopName, rules.nul);
  m.requestPolicy = static_cast<int16_t>(formats::RequestPolicyFromByte(
      formats::ReadSetupByte(file, formats::mailer_setup::kRequestPolicy)));
  if (rules.takesMainAddress) m.mainAddress = MainAddress(file, m.configFile);
  file.Close();
}

// A directory of the McMail file, completed against its system directory
// with the McMail directory's drive.
std::string McMailDirectory(const std::string& value, bool upper, const MailerRules& rules,
                            const MailerSettings& m) {
  std::string dir = DosText(value, rules);
  if (upper) dir = formats::UpperAscii(dir);
  formats::AddBackslash(dir, rules.nul);
  // The two bases can differ: with mailerDir "C:\MCM\" and systemDir "D:\SYS\", "\IN\" becomes
  // "C:\IN\" but "IN\" becomes "D:\SYS\IN\".
  return CompletePath(dir, m.mailerDir, m.systemDir);
}

// What the McMail lines gave.
void TakeMcMailValues(const formats::McMailValues& v, const MailerRules& rules, MailerSettings& m) {
  auto dir = [&](const std::string& value, bool upper) {
    // An empty value stays empty; completing it would turn it into the system directory.
    return value.empty() ? std::string() : McMailDirectory(value, upper, rules, m);
  };
  // Keeping the case shows only in a path with a drive letter, since CompletePath puts the others
  // in upper case.
  m.semaphoreDir = dir(v.semaphore, !rules.mcMailSemaphoreCaseKept);
  m.netmailDir = dir(v.netmail, true);
  m.inboundDir = dir(v.secureInbound.empty() ? v.inbound : v.secureInbound, true);
  m.sysopName = v.sysop;
  m.ownAddresses = v.akas;
  // The first address is the main one; with none listed, mainAddress keeps its value.
  if (!v.akas.empty()) m.mainAddress = v.akas.front();
}

// The McMail keyword file of the task.
void ReadMcMail(MailerSettings& m, const MailerRules& rules) {
  // Set before the values are taken, because relative directories are completed against systemDir.
  if (rules.mcMailSystemDirIsMailerDir) m.systemDir = m.mailerDir;
  // Where the rules let the file be absent, the remaining settings stay as they came.
  if (!rules.mcMailMustExist && !platform::Exists(m.configFile)) return;
  platform::File file = platform::File::Open(m.configFile, kTextReadShared);
  const formats::McMailValues values = formats::ReadMcMailConfig(file, rules.nul, rules.mcMail);
  file.Close();
  TakeMcMailValues(values, rules, m);
}

}  // namespace

void ReadMailerConfig(MailerSettings& m, const MailerRules& rules) {
  switch (m.kind) {
    case MailerKind::FrontDoor:
    case MailerKind::InterMail: ReadFdSetup(m, rules); break;
    case MailerKind::McMail: ReadMcMail(m, rules); break;
    case MailerKind::None: break;
  }
}

}  // namespace shared
