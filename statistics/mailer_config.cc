/*
 * Picks one mailer from three environment variables, then fills a StatsMailer from that mailer's
 * own configuration. The choice comes first, because it resets the whole structure and sets the
 * directory and file name that the reading step uses. One reader takes keyword lines, the other
 * fixed positions in a binary file, and both clean their directories and complete them through
 * CompleteDirectory. With no variable set, the kind stays None and no configuration is opened.
 */
#include "statistics/mailer_config.h"

#include "formats/address.h"
#include "formats/field.h"
#include "formats/mailer_setup.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "shared/open_specs.h"
#include "statistics/helpers.h"

namespace statistics {
namespace {

// The value of a configuration text in DOS form, cleaned.
std::string DosValue(const std::string& raw) { return platform::ToDosForm(CleanBlankNul(raw)); }

}  // namespace

void ChooseMailer(StatsMailer& mailer, const std::optional<std::string>& fd,
                  const std::optional<std::string>& im, const std::optional<std::string>& mcm,
                  const std::string& taskText) {
  // Starting from defaults keeps values of an earlier choice from surviving, also when no variable
  // is set.
  mailer = StatsMailer{};
  const std::optional<std::string>* chosen = nullptr;
  if (formats::MailerVariableSet(fd)) {
    mailer.kind = MailerKind::FrontDoor;
    chosen = &fd;
  } else if (formats::MailerVariableSet(im)) {
    mailer.kind = MailerKind::InterMail;
    chosen = &im;
  } else if (formats::MailerVariableSet(mcm)) {
    mailer.kind = MailerKind::McMail;
    chosen = &mcm;
  } else {
    return;
  }
  mailer.mailerDir = DosValue(**chosen);
  AddBackslash(mailer.mailerDir);
  switch (mailer.kind) {
    case MailerKind::FrontDoor: mailer.configFile = mailer.mailerDir + "setup.fd"; break;
    case MailerKind::InterMail: mailer.configFile = mailer.mailerDir + "fd.sys"; break;
    // The task text is part of this name: task "1" reads MCMAIL1.cfg.
    default: mailer.configFile = mailer.mailerDir + "MCMAIL" + taskText + ".cfg"; break;
  }
}

// With driveSource and base both "C:\FD\", "\in\" becomes "C:\IN\" and "in\" becomes "C:\FD\IN\",
// or "C:\FD\in\" when upperBaseOnly is set. An empty dir gives base itself. A path with a drive
// comes back in its own case, so a caller that needs capitals must convert it first.
std::string CompleteDirectory(const std::string& dir, const std::string& driveSource,
                              const std::string& base, bool upperBaseOnly) {
  if (dir.size() >= 2 && dir[1] == ':') return dir;
  if (!dir.empty() && dir[0] == '\\') return formats::UpperAscii(driveSource.substr(0, 2) + dir);
  if (upperBaseOnly) return formats::UpperAscii(base) + dir;
  return formats::UpperAscii(base + dir);
}

void ApplyMcMailLine(std::string line, StatsMailer& mailer, std::string& secureInbound,
                     bool& akaTaken) {
  std::string value;
  if (!formats::McMailLineValue(line, value)) return;
  value = CleanBlankNul(value);
  auto directory = [&](std::string v, bool toUpper) {
    v = platform::ToDosForm(v);
    if (toUpper) v = formats::UpperAscii(v);
    AddBackslash(v);
    return CompleteDirectory(v, mailer.mailerDir, mailer.systemDir);
  };
  // These tests are independent, so a keyword that comes again overwrites its earlier value; AKA
  // alone keeps the first.
  if (formats::StartsWithKeyword(line, "SYSOP")) mailer.sysopName = value;
  if (formats::StartsWithKeyword(line, "SEMAPHOR")) mailer.semaphoreDir = directory(value, false);
  if (formats::StartsWithKeyword(line, "INBOUND")) mailer.inboundDir = directory(value, true);
  if (formats::StartsWithKeyword(line, "SECUREINBOUND")) secureInbound = directory(value, true);
  if (formats::StartsWithKeyword(line, "AKA") && !akaTaken) {
    akaTaken = true;
    // The address is cut from the line behind the three keyword letters and loses its domain:
    // "2:240/100@fidonet" is stored as "2:240/100".
    std::string aka = line.substr(3);
    aka = CleanBlankNul(aka);
    size_t at = aka.find('@');
    if (at != std::string::npos) aka.resize(at);
    mailer.ownAddress = aka;
  }
}

namespace {

// The McMail configuration, a text of lines; a missing file leaves the
// defaults.  A secure inbound, when named, is the inbound.
void ReadMcMailConfig(StatsMailer& m) {
  if (!platform::Exists(m.configFile)) return;
  platform::File file = platform::File::Open(m.configFile, shared::kTextReadShared);
  std::string secureInbound;
  bool akaTaken = false;
  while (!file.Eof()) ApplyMcMailLine(file.LineInput(), m, secureInbound, akaTaken);
  // Applied after the last line, so the secure inbound wins whichever of the two keywords came
  // first.
  if (!secureInbound.empty()) m.inboundDir = secureInbound;
}

// The binary setup file of FrontDoor or InterMail: the directories, the
// sysop's name and the first address, read at their fixed positions.
void ReadSetupFileConfig(StatsMailer& m) {
  namespace pos = formats::mailer_setup;
  platform::File file = platform::File::Open(m.configFile, shared::kReadShared);
  m.systemDir = DosValue(formats::ReadSetupZString(file, pos::kSystemDir));
  AddBackslash(m.systemDir);
  // This must be complete before the directories below, which take it as their base and drive
  // source.
  m.systemDir = CompleteDirectory(m.systemDir, m.mailerDir, m.mailerDir, true);
  m.sysopName = formats::ReadSetupZString(file, pos::kSysopName);
  m.semaphoreDir = DosValue(formats::ReadSetupZString(file, pos::kSemaphoreDir));
  // An empty text gets no backslash, so CompleteDirectory returns the system directory; a lone "\"
  // would be taken for the root of the drive.
  if (!m.semaphoreDir.empty()) AddBackslash(m.semaphoreDir);
  m.semaphoreDir = CompleteDirectory(m.semaphoreDir, m.systemDir, m.systemDir);
  auto inbound = [&](int64_t position) {
    std::string dir = DosValue(formats::ReadSetupZString(file, position));
    AddBackslash(dir);
    return CompleteDirectory(dir, m.systemDir, m.systemDir);
  };
  m.inboundDir = inbound(pos::kInboundDir);
  // Fewer than four characters leave room for no more than a drive root such as "C:\", so the
  // second position is read instead.
  if (m.inboundDir.size() < 4) m.inboundDir = inbound(pos::kInboundDir2);
  formats::SetupAddressWords words = formats::ReadSetupAddress(file, 1);
  // Checked before the words go into a NodeAddress, so an overflow is raised under the setup
  // file's name.
  if (!words.FitsSigned16()) platform::ThrowDos(platform::kOverflow, m.configFile);
  formats::NodeAddress own{words.zone, words.net, words.node, words.point};
  m.ownAddress = own.Text();
  file.Close();
}

}  // namespace

void ReadMailerConfig(const RunTask& task, StatsMailer& m, RunLog& log) {
  ChooseMailer(m, platform::GetEnv("FD"), platform::GetEnv("IM"), platform::GetEnv("MCM"),
               task.taskText);
  if (m.kind == MailerKind::None) return;
  // Set before the file is opened, so that an error line about a failed open names it.
  log.currentFile = m.configFile;
  if (m.kind == MailerKind::McMail) ReadMcMailConfig(m);
  else ReadSetupFileConfig(m);
}

}  // namespace statistics
