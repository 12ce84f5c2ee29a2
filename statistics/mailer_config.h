// The mailer beside which zovstat works and what it takes from the mailer's
// configuration, read by shared/mailer_config with zovstat's rules: system,
// semaphore and inbound directories, the sysop name and the own address.
#pragma once
#include "shared/mailer_config.h"
#include "statistics/run.h"

namespace statistics {

// The statistics program's rules: the first of FD, IM, MCM set; texts read
// to their NUL and cleaned with NUL as a blank; of SETUP.FD / FD.SYS the
// system directory against the mailer directory (only that upper-cased),
// the semaphore and inbound directories against the system directory, the
// sysop name as read and the first address of the table (a word above
// 32767 is error 6); of the McMail file, which may be missing, SYSOP,
// SEMAPHOR (its case kept), INBOUND, SECUREINBOUND and the first AKA line,
// with no system directory.
extern const shared::MailerRules kMailerRules;

// Reads the chosen mailer's configuration; with no mailer variable set,
// nothing.  A FrontDoor or InterMail setup file that does not exist raises
// its open's error; a missing McMail file is skipped.
void ReadMailerConfig(const RunTask& task, shared::MailerSettings& mailer, RunLog& log);

}  // namespace statistics
