// The mailer beside which a program works and what it takes from the
// mailer's configuration (MailerSettings): the mailer chosen by its
// environment variable, and its SETUP.FD (FrontDoor), FD.SYS (InterMail) or
// McMail keyword file read.  The three programs read them by the same
// steps; where their rules differ, each passes its own (MailerRules).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/field.h"
#include "formats/mailer_setup.h"
#include "formats/mcmail_config.h"

namespace shared {

struct MailerSettings {
  formats::MailerKind kind = formats::MailerKind::None;
  std::string mailerDir;   // the variable's value, "\" appended
  std::string configFile;  // the configuration file in it
  std::string systemDir;
  std::string netmailDir;
  std::string semaphoreDir;
  std::string inboundDir;  // the secure inbound of McMail when it names one
  std::string sysopName;
  std::vector<std::string> ownAddresses;  // McMail: the AKA lines taken
  std::string mainAddress;                // the first own address
  int16_t requestPolicy = 0;              // 0 all, 1 listed only, 2 none
};

// Which mailer variable counts.
enum class MailerChoiceRule {
  ExactlyOne,  // IM, FD, MCM: exactly one may be set
  FirstSet,    // FD, IM, MCM: the first one set wins, the others are not looked at
};

struct MailerRules {
  MailerChoiceRule choice = MailerChoiceRule::FirstSet;
  // The configuration files' names as the program spells them.
  std::string_view frontDoorFile = "setup.fd";
  std::string_view interMailFile = "fd.sys";
  std::string_view mcMailExtension = ".cfg";       // after "MCMAIL" + task
  formats::NulRule nul = formats::NulRule::Blank;  // the cleaning of every text

  // SETUP.FD and FD.SYS.
  size_t fieldWidth = 0;  // the bytes a text is read from; 0: up to its NUL
  // A field of blanks counts as empty, so it gets no "\" (else only a field
  // without a character does).
  bool blankFieldIsEmpty = false;
  // The semaphore and inbound directories are completed against the system
  // directory (else against the mailer directory).
  bool againstSystemDir = false;
  // The system directory upper-cases only the mailer directory put in
  // front of it (else the whole).
  bool upperSystemBaseOnly = false;
  bool sysopAsRead = false;  // the sysop name is not cleaned
  // The first entry of the address table is the main address (a word
  // above 32767 is error 6, overflow).
  bool takesMainAddress = false;

  // The McMail file.
  formats::McMailRules mcMail;
  bool mcMailMustExist = false;  // a missing file is the open's error (else nothing is read)
  // The system directory is the McMail directory (else it stays empty, and
  // a relative directory stays relative).
  bool mcMailSystemDirIsMailerDir = false;
  bool mcMailSemaphoreCaseKept = false;  // SEMAPHOR's value is not upper-cased
};

// The mailer variables FD, IM, MCM as the environment holds them.
struct MailerVariables {
  std::optional<std::string> fd, im, mcm;
};
MailerVariables MailerVariablesOfEnvironment();

enum class MailerChoice { Chosen, NoneSet, SeveralSet };

// Chooses the mailer by the variables and the rules: m becomes the chosen
// mailer's kind, directory (DOS form, cleaned, "\" appended) and the full
// name of its configuration file (with the task's number for McMail).  A
// choice other than Chosen leaves m empty.
MailerChoice ChooseMailer(const MailerVariables& vars, std::string_view task,
                          const MailerRules& rules, MailerSettings& m);

// Reads the configuration of the mailer ChooseMailer chose into m; nothing
// for no mailer.  Errors of the files are the platform's.
void ReadMailerConfig(MailerSettings& m, const MailerRules& rules);

// A directory of the configuration made complete: one with a drive stays;
// one beginning with "\" gets the drive of driveSource; any other is put
// behind base.  Both of those are upper-cased, or only the base with
// upperBaseOnly.
std::string CompletePath(const std::string& dir, std::string_view driveSource,
                         std::string_view base, bool upperBaseOnly = false);

}  // namespace shared
