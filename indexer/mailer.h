// The mailer beside which zovindex works and the values it takes from the
// mailer's configuration (FrontDoor SETUP.FD, InterMail FD.SYS, McMail
// MCMAIL<task>.cfg), read by shared/mailer_config with zovindex's rules.
#pragma once
#include <vector>

#include "formats/address.h"
#include "indexer/run.h"
#include "shared/mailer_config.h"

namespace indexer {

// The index builder's rules for the mailer's configuration: exactly one of
// IM, FD, MCM set; texts read to their NUL and cleaned with NUL as a blank;
// the netmail, system and semaphore directories of SETUP.FD / FD.SYS
// against the mailer directory, and the first address of its table (a word
// above 32767 is error 6); of the McMail file, which may be missing,
// SEMAPHOR, NETMAIL and the AKA lines, the first being the main address.
extern const shared::MailerRules kMailerRules;

// Chooses the mailer and reads its configuration into m.  Ends the run
// (shared::Stop, Exit) when no mailer variable or more than one is set.
void ReadMailerConfig(const RunTask& task, shared::MailerSettings& m, RunLog& log);

// The mailer's password request list: request.FD / REQUEST.CFG in the
// system directory; empty for McMail.
std::string PasswordListName(const shared::MailerSettings& settings);

// The own addresses: for McMail every AKA line, for FrontDoor and InterMail
// the first entries of the mailer's address table, as many as the task
// record names (at least one, at most kMaxOwnAddresses).  The first is the
// main address.
inline constexpr int kMaxOwnAddresses = 21;
std::vector<formats::NodeAddress> ReadOwnAddresses(const shared::MailerSettings& m,
                                                   const formats::SetupRecord& setup, RunLog& log);

}  // namespace indexer
