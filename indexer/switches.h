// The command line of zovindex and the task number of the environment.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexer/run.h"

namespace indexer {

// "-" switches: a line that begins with "-" gets a blank in front, then every
// "-" that follows a blank becomes "/".
std::string RewriteDashSwitches(std::string_view line);

// The flags found anywhere in the (upper-cased, rewritten) line: /MONO,
// /CDIMPORT, /MORE, /OFFLINE (which sets /CDIMPORT), /OFFLINEONLY (which holds
// /OFFLINE), /H and /?.  A host path after /BASEDIR= is not looked into.
void ReadSwitchFlags(std::string_view commandLine, Switches& sw);

// The words of the command line that begin with "/" or "-" and name no
// switch (as given); the run goes on without them.
std::vector<std::string> UnknownSwitchWords(std::string_view commandTail);

// The word switches: a word holding "/BASEDIR=" gives the base directory (the
// word without its first 9 characters, "\" appended; the last such word wins)
// and its drive; a word beginning with "/DELREQ" sets the review flag.
// upperLine and asGiven are the same line, upper-cased and as given: a host
// path after /BASEDIR= is taken in its own spelling and turned into DOS form.
void ReadWordSwitches(std::string_view upperLine, std::string_view asGiven, Switches& sw);

// The task of the environment variable TASK: its numeric value as BASIC's VAL
// reads it, written in decimal without blanks, "1" for a missing, empty,
// zero or non-numeric value; the number is the value rounded (half to even).
struct TaskId {
  std::string text = "1";
  int16_t number = 1;
};
TaskId TaskFromValue(const std::optional<std::string>& value);

}  // namespace indexer
