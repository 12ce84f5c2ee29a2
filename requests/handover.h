// The mailer's hand-over: letter words of the command line or the SRIF file,
// the InterMail request-list copy, the response list and the remote-info file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/mailer_setup.h"
#include "requests/session.h"

namespace requests {

// Characters per second of a speed text: its numeric value divided by 9.2 in
// single precision, rounded to the nearest integer (0 for a text that is not
// a number).
int16_t CpsFromSpeed(std::string_view speedText);

// BASIC's VAL over a text, with a fraction: leading blanks, a sign, digits,
// an optional "." and digits.
double ValueOf(std::string_view text);

// The name of the InterMail request-list copy: the first (8 - length of the
// task text) characters of "IMREQNOW", the task text, "." and the last three
// characters of the given path.
std::string InterMailCopyName(std::string_view taskText, std::string_view givenPath);

// Copies InterMail's request list (its path in DOS form) and makes the copy
// the caller's request list.
using RequestListCopy = std::function<void(const std::string& list)>;

// The letter words of the command tail, for the mailer that gave them; an
// InterMail request list is copied as the words are read.
void ParseSessionSwitches(const Invocation& run, const MailerContext& mailer, Caller& caller,
                          const RequestListCopy& copyList);
// The same for the run, each InterMail copy run as a step of its own.
void ParseSessionSwitches(StepContext& step, const Invocation& run, const MailerContext& mailer,
                          Caller& caller);
// The SRIF file "SRIF.$" + task in the mailer directory.
void ReadSrifFile(RunLog& log, const Invocation& run, const MailerContext& mailer, Caller& caller);
// One SRIF line (for the file reader and the fuzz target).
void ApplySrifLine(Caller& caller, const std::string& given);
// The main-address default, the response list, the semaphores and the
// remote-info file, each as one step.
void OpenSessionOutputs(StepContext& step, const Invocation& run, const RunPaths& paths,
                        const MailerContext& mailer, Caller& caller, Semaphores& semaphores,
                        Outputs& out);
// The remote-info file from its bytes.
void ApplyRemoteInfo(formats::MailerKind mailer, const std::string& bytes, Caller& caller);

}  // namespace requests
