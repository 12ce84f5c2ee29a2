// The mailer beside which zovindex works and the values it takes from the
// mailer's configuration (FrontDoor SETUP.FD, InterMail FD.SYS, McMail
// MCMAIL<task>.cfg).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/address.h"

#include "indexer/run.h"

namespace indexer {

enum class MailerChoiceResult { Chosen, NoneSet, SeveralSet };

struct MailerChoice {
  MailerChoiceResult result = MailerChoiceResult::NoneSet;
  MailerKind kind = MailerKind::None;
  std::string value;  // the variable's value as given
};

// IM, FD and MCM looked at in this order; exactly one may be set and not empty.
MailerChoice ChooseMailer(const std::optional<std::string>& im,
                          const std::optional<std::string>& fd,
                          const std::optional<std::string>& mcm);

// One line of the McMail file: SEMAPHOR and NETMAIL (the last line wins) and
// the first AKA.  settings.mailerDir and systemDir must be set.
void ApplyMcMailLine(std::string line, MailerSettings& settings, bool& akaTaken);

// The address text of an address-table entry; error 6 (overflow) when a
// word is above 32767.
std::string AddressText(int32_t zone, int32_t net, int32_t node, int32_t point);

// Chooses the mailer and reads its configuration into m.  Ends the run
// (shared::Stop, Exit) when no mailer variable or more than one is set.
void ReadMailerConfig(const RunTask& task, MailerSettings& m, RunLog& log);

// The mailer's password request list: request.FD / REQUEST.CFG in the
// system directory; empty for McMail.
std::string PasswordListName(const MailerSettings& settings);

// The own addresses: for McMail every AKA line, for FrontDoor and InterMail
// the first entries of the mailer's address table, as many as the task
// record names (at least one, at most kMaxOwnAddresses).  The first is the
// main address.
inline constexpr int kMaxOwnAddresses = 21;
std::vector<formats::NodeAddress> ReadOwnAddresses(const MailerSettings& m,
                                                   const formats::SetupRecord& setup, RunLog& log);

}  // namespace indexer
