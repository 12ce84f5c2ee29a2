// Start-up of ZOVIX: log, task number, usage screen, constants, date text,
// directories, command tail, mailer detection and the mailer's configuration.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "requests/session.h"

namespace requests {

// The task text and number from the value of TASK: its numeric value written
// without the sign position; "1" when that value is 0, missing or not a
// number.
std::string TaskTextFromValue(const std::optional<std::string>& value, int16_t& number);

// The command tail with leading blanks removed, in the spelling given.
std::string TailAsGiven(std::string_view tail);
// The same with a-z upper-cased.
std::string UpperTail(std::string_view tail);
// The run's command tail as given and upper-cased, and whether it asks for
// SRIF.
void TakeCommandTail(std::string_view tail, Invocation& run);
// True when the upper-cased tail asks for the usage screen.
bool IsUsageTail(std::string_view upperTail);

// The start of a run: log, version and task, screen and date, directories
// and data files, command tail, the mailer found by its environment and its
// configuration read (the usage screen ends the program with 0).
void StartUp(RequestSession& s, int argc, char** argv);

// The request processor's rules for the mailer's configuration: the first
// of FD, IM, MCM set; texts cut at their first NUL, those of SETUP.FD /
// FD.SYS read from 80 bytes; every directory against the mailer directory,
// a semaphore field of blanks taken as empty; the sysop name and the
// request policy, no address (the own addresses come with the caller).  The
// McMail file must exist: SEMAPHOR, SYSOP, INBOUND, SECUREINBOUND and up to
// ten lines "AKA " (with the blank); a line without a blank is its own
// value.
extern const shared::MailerRules kMailerRules;

// The mailer by its environment (the first of FD, IM, MCM that is set), its
// response prefix, and the current directory as the mailer directory when
// there is none.
void DetectMailer(const Invocation& run, const RunPaths& paths, MailerContext& mailer);
// The FrontDoor/InterMail setup file or the McMail keyword file.
void ReadMailerConfig(RunLog& log, MailerContext& mailer);

}  // namespace requests
