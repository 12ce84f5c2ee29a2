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

// The FrontDoor/InterMail setup file or the McMail keyword file.
void ReadMailerConfig(RunLog& log, MailerContext& mailer);
void ReadFdSetup(RunLog& log, MailerContext& mailer);
void ReadMcMailConfig(RunLog& log, MailerContext& mailer);
// One line of the McMail keyword file; a SECUREINBOUND value goes to
// secureInbound.
void ApplyMcMailLine(MailerContext& mailer, std::string line, std::string& secureInbound);

// A directory of the mailer's configuration made absolute against the
// mailer directory: a path with a drive stays; one beginning with "\" gets
// the mailer directory's drive; any other gets the whole mailer directory;
// the result is upper-cased.
std::string MakeMailerAbsolute(const MailerContext& mailer, std::string path);

}  // namespace requests
