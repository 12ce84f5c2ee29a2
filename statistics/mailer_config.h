// The mailer beside which zovstat works and what it takes from the mailer's
// configuration: system, semaphore and inbound directories, the sysop name
// and the own address.
#pragma once
#include <optional>
#include <string>

#include "statistics/run.h"

namespace statistics {

// FD, else IM, else MCM: the first mailer variable set (not empty) wins, the
// others are not looked at.  Fills kind, mailerDir and configFile.
void ChooseMailer(StatsMailer& mailer, const std::optional<std::string>& fd,
                  const std::optional<std::string>& im, const std::optional<std::string>& mcm,
                  const std::string& taskText);

// A directory of the configuration made complete: a path with a drive stays;
// one beginning with "\" gets the drive of driveSource; any other is put
// behind base; the result is upper-cased (only the base part when
// upperBaseOnly is set).
std::string CompleteDirectory(const std::string& dir, const std::string& driveSource,
                              const std::string& base, bool upperBaseOnly = false);

// One line of the McMail keyword file (SYSOP, SEMAPHOR, INBOUND,
// SECUREINBOUND and the first AKA).
void ApplyMcMailLine(std::string line, StatsMailer& mailer, std::string& secureInbound,
                     bool& akaTaken);

// Reads the chosen mailer's configuration.  A FrontDoor or
// InterMail setup file that does not exist raises its open's error; a
// missing McMail file is skipped; an address word above 32767 raises 6.
void ReadMailerConfig(const RunTask& task, StatsMailer& mailer, RunLog& log);

}  // namespace statistics
