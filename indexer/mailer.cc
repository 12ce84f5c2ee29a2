/*
 * Finds the mailer named by the environment, loads its configuration into a MailerSettings and
 * derives addresses and file names from it. ReadMailerConfig has to come first: it fills the
 * directories and configFile, which ReadOwnAddresses opens again for FrontDoor and InterMail.
 * McMail's text file goes line by line through ApplyMcMailLine, while the binary setup files are
 * read at given positions. The log's currentFile is set before each configuration file is opened,
 * so that it already names the file if the open fails.
 */
#include "indexer/mailer.h"

#include <algorithm>

#include "formats/mailer_setup.h"
#include "indexer/errors.h"
#include "indexer/helpers.h"
#include "indexer/open_specs.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/run_checks.h"

namespace indexer {
namespace {

// A McMail directory value: DOS form, upper case, "\" at the end, and made
// absolute against the McMail directory.
std::string McMailDirectory(std::string value, const MailerSettings& settings) {
  // The backslash is added before the drive test, so a relative value is joined in its finished
  // form. With a McMail directory of C:\MCM\, "\mail" takes over only the drive and becomes
  // C:\MAIL\, "mail" becomes C:\MCM\MAIL\, and "D:\mail" keeps its own drive. The size test guards
  // the access to value[1].
  value = UpperAscii(platform::ToDosForm(Trim(value)));
  AddBackslash(value);
  if (value.size() < 2 || value[1] != ':') {
    if (!value.empty() && value[0] == '\\')
      value = UpperAscii(settings.mailerDir.substr(0, 2) + value);
    else value = UpperAscii(settings.systemDir + value);
  }
  return value;
}

}  // namespace

MailerChoice ChooseMailer(const std::optional<std::string>& im,
                          const std::optional<std::string>& fd,
                          const std::optional<std::string>& mcm) {
  MailerChoice choice;
  int count = 0;
  // Each variable that is set overwrites kind and value. With IM and MCM both set, the choice
  // holds McMail and its value, but count is 2 and the result is SeveralSet, so callers must look
  // at result before they use the rest.
  if (formats::MailerVariableSet(im)) {
    ++count;
    choice.kind = MailerKind::InterMail;
    choice.value = *im;
  }
  if (formats::MailerVariableSet(fd)) {
    ++count;
    choice.kind = MailerKind::FrontDoor;
    choice.value = *fd;
  }
  if (formats::MailerVariableSet(mcm)) {
    ++count;
    choice.kind = MailerKind::McMail;
    choice.value = *mcm;
  }
  if (count == 0) {
    choice.kind = MailerKind::None;
    choice.result = MailerChoiceResult::NoneSet;
  } else if (count > 1) {
    choice.result = MailerChoiceResult::SeveralSet;
  } else {
    choice.result = MailerChoiceResult::Chosen;
  }
  return choice;
}

void ApplyMcMailLine(std::string line, MailerSettings& settings, bool& akaTaken) {
  std::string value;
  if (!formats::McMailLineValue(line, value)) return;
  if (formats::StartsWithKeyword(line, "SEMAPHOR")) {
    settings.semaphoreDir = McMailDirectory(value, settings);
  } else if (formats::StartsWithKeyword(line, "NETMAIL")) {
    settings.netmailDir = McMailDirectory(value, settings);
  } else if (formats::StartsWithKeyword(line, "AKA")) {
    std::string address = UpperAscii(value);
    address = CleanBlankNul(address);
    // Cuts off a domain: "1:2/3@somenet" is kept as "1:2/3".
    size_t at = address.find('@');
    if (at != std::string::npos) address = address.substr(0, at);
    // Every AKA line goes into the list, but only the first one becomes the main address. akaTaken
    // belongs to the caller because it has to last from line to line.
    settings.akas.push_back(address);
    if (akaTaken) return;
    akaTaken = true;
    settings.mainAddress = address;
  }
}

std::string AddressText(int32_t zone, int32_t net, int32_t node, int32_t point) {
  // Checked before the text is built: 32767 passes, 32768 ends in the overflow error.
  // ReadOwnAddresses reads the same table without coming through here.
  for (int32_t word : {zone, net, node, point})
    if (word > 32767) platform::ThrowDos(platform::kOverflow, "");
  return formats::NodeAddress{zone, net, node, point}.Text();
}

std::string PasswordListName(const MailerSettings& settings) {
  switch (settings.kind) {
    case MailerKind::FrontDoor: return settings.systemDir + "request.FD";
    case MailerKind::InterMail: return settings.systemDir + "REQUEST.CFG";
    default: return {};
  }
}

namespace {

// The mailer named by the environment; a run without one, or with more than
// one, ends here.
MailerChoice ChooseMailerOrEnd() {
  // All three parameters have the same type, so a swapped order would compile and pick the wrong
  // mailer.
  MailerChoice choice =
      ChooseMailer(platform::GetEnv("IM"), platform::GetEnv("FD"), platform::GetEnv("MCM"));
  if (choice.result == MailerChoiceResult::NoneSet) {
    platform::Beep();
    platform::PrintAt(25, 1, "Did you forget to set the mailers environment-variable ?", 3);
    shared::NoticeOffScreen("Did you forget to set the mailers environment-variable ?");
    // Keeps the message on the screen for three seconds before the run ends.
    platform::Sleep(3000);
    throw shared::Stop{shared::StopKind::Exit, shared::kExitEnvironment};
  }
  if (choice.result == MailerChoiceResult::SeveralSet) {
    platform::PrintLine("ERROR, Environmet-vars for more than one mailer set, please strip one.");
    shared::NoticeOffScreen(
        "ERROR, Environmet-vars for more than one mailer set, please strip one.");
    throw shared::Stop{shared::StopKind::Exit, shared::kExitEnvironment};
  }
  return choice;
}

// McMail's text configuration of the task; a missing file leaves the
// directories as they are.
void ReadMcMailConfig(MailerSettings& m, const RunTask& task, RunLog& log) {
  m.configFile = m.mailerDir + "MCMAIL" + task.taskText + ".cfg";
  // Must be set before the first line is applied, since McMailDirectory joins relative values to
  // systemDir.
  m.systemDir = m.mailerDir;
  log.currentFile = m.configFile;
  if (!platform::Exists(m.configFile)) return;
  platform::File file = platform::File::Open(m.configFile, kTextReadShared);
  // Lives outside the loop, so that only the first AKA of the whole file counts as the main
  // address.
  bool akaTaken = false;
  while (!file.Eof()) ApplyMcMailLine(file.LineInput(), m, akaTaken);
}

// The binary setup file of FrontDoor (SETUP.FD) or InterMail (FD.SYS): the
// directories, made absolute against the mailer's directory, and the main
// address.
void ReadSetupFileConfig(MailerSettings& m, RunLog& log) {
  // Only FrontDoor and InterMail get here, so anything that is not FrontDoor is InterMail.
  m.configFile = m.mailerDir + (m.kind == MailerKind::FrontDoor ? "SETUP.FD" : "FD.SYS");
  log.currentFile = m.configFile;
  platform::File file = platform::File::Open(m.configFile, kReadShared);
  namespace pos = formats::mailer_setup;
  m.netmailDir = platform::ToDosForm(formats::ReadSetupZString(file, pos::kNetmailDir));
  MakeAbsolute(m.netmailDir, m.mailerDir);
  m.systemDir = platform::ToDosForm(formats::ReadSetupZString(file, pos::kSystemDir));
  AddBackslash(m.systemDir);
  MakeAbsolute(m.systemDir, m.mailerDir);
  m.semaphoreDir = platform::ToDosForm(formats::ReadSetupZString(file, pos::kSemaphoreDir));
  MakeAbsolute(m.semaphoreDir, m.mailerDir);
  // The address table is counted from 1, and its first entry is the main address.
  formats::SetupAddressWords words = formats::ReadSetupAddress(file, 1);
  m.mainAddress = AddressText(words.zone, words.net, words.node, words.point);
  file.Close();
}

}  // namespace

void ReadMailerConfig(const RunTask& task, MailerSettings& m, RunLog& log) {
  MailerChoice choice = ChooseMailerOrEnd();
  // Starts from empty settings, because ApplyMcMailLine appends to akas and would otherwise add to
  // the list of an earlier reading. The choice is made before this, so a run that ends there
  // leaves m untouched.
  m = MailerSettings{};
  m.kind = choice.kind;
  m.mailerDir = platform::ToDosForm(choice.value);
  AddBackslash(m.mailerDir);
  if (m.kind == MailerKind::McMail) ReadMcMailConfig(m, task, log);
  else ReadSetupFileConfig(m, log);
}

std::vector<formats::NodeAddress> ReadOwnAddresses(const MailerSettings& m,
                                                   const formats::SetupRecord& setup, RunLog& log) {
  std::vector<formats::NodeAddress> own;
  if (m.kind == MailerKind::McMail) {
    for (const std::string& aka : m.akas) own.push_back(formats::NodeAddress::Parse(aka));
    // Covers settings that carry a main address without any AKA in the list.
    if (own.empty() && !m.mainAddress.empty())
      own.push_back(formats::NodeAddress::Parse(m.mainAddress));
    return own;
  }
  if (m.kind != MailerKind::FrontDoor && m.kind != MailerKind::InterMail) return own;
  // A count of 0 still reads the main address, and a count of 30 is cut to 21.
  int count = std::clamp<int>(setup.ownAkaCount, 1, kMaxOwnAddresses);
  log.currentFile = m.configFile;
  platform::File file = platform::File::Open(m.configFile, kReadShared);
  for (int i = 1; i <= count; ++i) {
    formats::SetupAddressWords words = formats::ReadSetupAddress(file, i);
    formats::NodeAddress a;
    a.zone = words.zone;
    a.net = words.net;
    a.node = words.node;
    a.point = words.point;
    own.push_back(a);
  }
  file.Close();
  return own;
}

}  // namespace indexer
