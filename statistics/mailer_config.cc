/*
 * Picks the mailer from the environment and the task text, then reads its configuration, both
 * under the one rule set defined here.
 */
#include "statistics/mailer_config.h"

namespace statistics {

const shared::MailerRules kMailerRules{
    .choice = shared::MailerChoiceRule::FirstSet,
    .frontDoorFile = "setup.fd",
    .interMailFile = "fd.sys",
    .mcMailExtension = ".cfg",
    .nul = formats::NulRule::Blank,
    .againstSystemDir = true,
    .upperSystemBaseOnly = true,
    .sysopAsRead = true,
    .takesMainAddress = true,
    .mcMail = {.keywords = {.semaphore = true,
                            .inbound = true,
                            .secureInbound = true,
                            .sysop = true,
                            .aka = true},
               .maxAkas = 1},
    .mcMailSemaphoreCaseKept = true,
};

void ReadMailerConfig(const RunTask& task, shared::MailerSettings& m, RunLog& log) {
  // Any result but Chosen ends the step with the log's currentFile unchanged.
  if (shared::ChooseMailer(shared::MailerVariablesOfEnvironment(), task.taskText, kMailerRules,
                           m) != shared::MailerChoice::Chosen)
    return;
  // Set before the read, so that an error raised while opening the configuration is reported under
  // its name.
  log.currentFile = m.configFile;
  shared::ReadMailerConfig(m, kMailerRules);
}

}  // namespace statistics
