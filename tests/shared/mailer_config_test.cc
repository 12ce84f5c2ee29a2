/*
 * Checks how a directory from a mailer's configuration is made into a full path, and how the
 * mailer is picked from the FD, IM and MCM variables. Both parts run tables of cases through one
 * call each. The choice also yields the configuration file's path, built from the variable's
 * directory and, for McMail, the task text.
 */
#include "shared/mailer_config.h"

#include <gtest/gtest.h>

namespace shared {
namespace {

using formats::MailerKind;

TEST(CompletePath, ADriveStaysARootTakesTheDriveTheRestTheBase) {
  struct Case {
    const char* dir;
    const char* driveSource;
    const char* base;
    bool upperBaseOnly;
    const char* expected;
  } cases[] = {
      {"d:\\sema\\", "C:\\FD\\", "C:\\FD\\", false, "d:\\sema\\"},  // a drive keeps its case
      {"\\sema\\", "c:\\fd\\", "c:\\fd\\", false, "C:\\SEMA\\"},
      {"netmail\\", "c:\\fd\\", "c:\\fd\\", false, "C:\\FD\\NETMAIL\\"},
      {"", "c:\\fd\\", "c:\\fd\\", false, "C:\\FD\\"},  // empty: the base, upper-cased
      {"\\", "E:\\X\\", "E:\\X\\", false, "E:\\"},
      {"sys\\", "c:\\fd\\", "c:\\fd\\", true, "C:\\FD\\sys\\"},  // only the base upper-cased
      {"\\in\\", "D:\\MCM\\", "", false, "D:\\IN\\"},            // the drive of one, no base
      {"in\\", "D:\\MCM\\", "", false, "IN\\"},                  // relative stays relative
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompletePath(c.dir, c.driveSource, c.base, c.upperBaseOnly), c.expected) << c.dir;
}

TEST(ChooseMailer, ExactlyOneOrTheFirstSet) {
  MailerRules exactlyOne;
  exactlyOne.choice = MailerChoiceRule::ExactlyOne;
  exactlyOne.frontDoorFile = "SETUP.FD";
  // The choice rule is left at its default here, which is the first variable set.
  MailerRules firstSet;
  firstSet.mcMailExtension = ".CFG";
  // One variable is missing and one is set to nothing; both count as not set, so an empty FD lets
  // IM win.
  const std::optional<std::string> none, empty = "", fd = "C:\\FD", im = "c:\\im\\",
                                         mcm = "d:\\mcm";
  struct Case {
    const char* what;
    // A reference, so the two rule sets above have to outlive the table.
    const MailerRules& rules;
    MailerVariables vars;
    MailerChoice choice;
    MailerKind kind;
    const char* file;
  } cases[] = {
      {"none", firstSet, {none, empty, none}, MailerChoice::NoneSet, MailerKind::None, ""},
      {"first: FD",
       firstSet,
       {fd, im, mcm},
       MailerChoice::Chosen,
       MailerKind::FrontDoor,
       "C:\\FD\\setup.fd"},
      {"first: IM",
       firstSet,
       {empty, im, mcm},
       MailerChoice::Chosen,
       MailerKind::InterMail,
       "c:\\im\\fd.sys"},
      {"first: MCM",
       firstSet,
       {none, none, mcm},
       MailerChoice::Chosen,
       MailerKind::McMail,
       "d:\\mcm\\MCMAIL7.CFG"},
      {"one",
       exactlyOne,
       {fd, empty, none},
       MailerChoice::Chosen,
       MailerKind::FrontDoor,
       "C:\\FD\\SETUP.FD"},
      {"two", exactlyOne, {fd, im, none}, MailerChoice::SeveralSet, MailerKind::None, ""},
      {"none of one", exactlyOne, {}, MailerChoice::NoneSet, MailerKind::None, ""},
  };
  for (const Case& c : cases) {
    MailerSettings m;
    // The old value must be gone whatever the outcome, also when no mailer or several are found.
    m.semaphoreDir = "left from before";
    EXPECT_EQ(ChooseMailer(c.vars, "7", c.rules, m), c.choice) << c.what;
    EXPECT_EQ(m.kind, c.kind) << c.what;
    EXPECT_EQ(m.configFile, c.file) << c.what;
    EXPECT_EQ(m.semaphoreDir, "") << c.what;
  }
}

}  // namespace
}  // namespace shared
