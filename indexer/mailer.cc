#include "indexer/mailer.h"

#include <algorithm>

#include "formats/mailer_setup.h"
#include "indexer/errors.h"

#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/open_specs.h"
#include "shared/run_checks.h"

namespace indexer {

const shared::MailerRules kMailerRules{
    .choice = shared::MailerChoiceRule::ExactlyOne,
    .frontDoorFile = "SETUP.FD",
    .interMailFile = "FD.SYS",
    .mcMailExtension = ".cfg",
    .nul = formats::NulRule::Blank,
    .takesMainAddress = true,
    .mcMail = {.keywords = {.semaphore = true, .netmail = true, .aka = true},
               .akaIsUpperValue = true,
               .maxAkas = SIZE_MAX},
    .mcMailSystemDirIsMailerDir = true,
};

std::string PasswordListName(const shared::MailerSettings& settings) {
  switch (settings.kind) {
    case formats::MailerKind::FrontDoor: return settings.systemDir + "request.FD";
    case formats::MailerKind::InterMail: return settings.systemDir + "REQUEST.CFG";
    default: return {};
  }
}

namespace {

// The mailer named by the environment; a run without one, or with more than
// one, ends here.
void ChooseMailerOrEnd(const RunTask& task, shared::MailerSettings& m) {
  switch (shared::ChooseMailer(shared::MailerVariablesOfEnvironment(), task.taskText, kMailerRules,
                               m)) {
    case shared::MailerChoice::Chosen: return;
    case shared::MailerChoice::NoneSet:
      platform::Beep();
      platform::PrintAt(25, 1, "Did you forget to set the mailers environment-variable ?", 3);
      shared::NoticeOffScreen("Did you forget to set the mailers environment-variable ?");
      platform::Sleep(3000);
      break;
    case shared::MailerChoice::SeveralSet:
      platform::PrintLine("ERROR, Environmet-vars for more than one mailer set, please strip one.");
      shared::NoticeOffScreen(
          "ERROR, Environmet-vars for more than one mailer set, please strip one.");
      break;
  }
  throw shared::Stop{shared::StopKind::Exit, shared::kExitEnvironment};
}

}  // namespace

void ReadMailerConfig(const RunTask& task, shared::MailerSettings& m, RunLog& log) {
  ChooseMailerOrEnd(task, m);
  log.currentFile = m.configFile;
  shared::ReadMailerConfig(m, kMailerRules);
}

std::vector<formats::NodeAddress> ReadOwnAddresses(const shared::MailerSettings& m,
                                                   const formats::SetupRecord& setup, RunLog& log) {
  std::vector<formats::NodeAddress> own;
  if (m.kind == formats::MailerKind::McMail) {
    for (const std::string& aka : m.ownAddresses) own.push_back(formats::NodeAddress::Parse(aka));
    if (own.empty() && !m.mainAddress.empty())
      own.push_back(formats::NodeAddress::Parse(m.mainAddress));
    return own;
  }
  if (m.kind != formats::MailerKind::FrontDoor && m.kind != formats::MailerKind::InterMail)
    return own;
  int count = std::clamp<int>(setup.ownAkaCount, 1, kMaxOwnAddresses);
  log.currentFile = m.configFile;
  platform::File file = platform::File::Open(m.configFile, shared::kReadShared);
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
