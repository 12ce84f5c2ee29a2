/*
 * Turns a bulletin's lines into a netmail packet from the own address to itself and drops it into
 * the inbound directory. SendStatsMail drives the rest: it checks the address, settles a moment
 * and a serial, joins the head from BuildStatsPacket with the body from StatsPacketBody, and
 * writes the result under a name from StatsPacketName. The MailSerial passed from mail to mail
 * keeps two mails of one run from sharing a serial.
 */
#include "statistics/stats_packet.h"

#include "formats/address.h"
#include "formats/netmail_control.h"
#include "formats/packet.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "shared/month_abbrev.h"
#include "shared/netmail_serial.h"
#include "shared/open_specs.h"
#include "shared/run_log.h"
#include "statistics/run_log.h"

namespace statistics {
namespace {

constexpr char kControl = '\x01';
constexpr std::string_view kControlEnd = "\r";
constexpr std::string_view kCrLf = "\r\n";
constexpr int kFirstFallbackDigits = 96;
constexpr int kOneSecond = 1000;
constexpr std::string_view kPartialExtension = ".$$$";

// Overall and Month share 99, so when both are sent within one minute the second takes a fallback
// name.
std::string Suffix(MailType type) {
  switch (type) {
    case MailType::Yesterday: return "97";
    case MailType::Files: return "98";
    default: return "99";
  }
}

// The English month abbreviation that tossers read in the date field.
std::string EnglishMonth(int month) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 1 to 12 becomes Jan instead of indexing past the table.
  return month >= 1 && month <= 12 ? kMonths[month - 1] : "Jan";
}

}  // namespace

std::string StatsSerial(const platform::DateTime& t, std::string_view taskEnv) {
  // 1 March gives 59 + 1 = 60, hexadecimal 3C, in leap years too.
  int dayOfYear = shared::DaysBeforeMonth(t.month) + t.day;
  // The digits are joined as decimal text before the conversion: year 2024 at 15 hours gives 2415,
  // hexadecimal 96F. A leading zero drops out, so 09:05 in the next line counts as 905.
  long yearHour = std::stol(formats::TwoDigits(t.year) + formats::TwoDigits(t.hour));
  long minuteSecond = std::stol(formats::TwoDigits(t.minute) + formats::TwoDigits(t.second));
  auto hex = [](long value) { return formats::UpperHex(static_cast<uint32_t>(value)); };
  return hex(dayOfYear) + hex(yearHour) + hex(minuteSecond) + std::string(taskEnv);
}

std::string StatsSubject(MailType type, bool firstOfMonth) {
  switch (type) {
    case MailType::Yesterday: return "Yesterday's TOP requesters at ";
    case MailType::Overall: return "Overall TOP requesters at ";
    case MailType::Files: return "Yesterday's TOP requested files at ";
    case MailType::Month:
      return firstOfMonth ? "Last month's TOP requesters at " : "This month's TOP requesters at ";
  }
  return {};
}

std::string BuildStatsPacket(std::string_view sysopName, std::string_view ownAddress,
                             std::string_view versionText, MailType type, bool firstOfMonth,
                             const platform::DateTime& when, std::string_view serial) {
  formats::NodeAddress own = formats::NodeAddress::Parse(ownAddress);
  std::string address(ownAddress);
  std::string subject = StatsSubject(type, firstOfMonth) + address;
  std::string out = formats::NetmailPacketHead(
      own, own, when, formats::PacketDateField(when, EnglishMonth(when.month)), sysopName,
      versionText, subject);
  std::string end(kControlEnd);
  // INTL carries no point number; for a point address the TOPT and FMPT lines below supply it.
  out += kControl + ("INTL " + own.TextWithoutPoint() + " " + own.TextWithoutPoint()) + end;
  out += kControl + ("MSGID: " + address + " " + std::string(serial)) + end;
  if (own.point > 0) {
    out += kControl + ("TOPT " + std::to_string(own.point)) + end;
    out += kControl + ("FMPT " + std::to_string(own.point)) + end;
  }
  out += kControl + ("PID: " + std::string(versionText)) + end;
  return out;
}

std::string StatsPacketBody(const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& line : lines) body += line + std::string(kCrLf);
  body += std::string(kCrLf) + std::string(kCrLf);
  // A NUL ends the text of a packed message, so one inside a bulletin line would cut the mail
  // short. This must run before the closing NULs are appended, or it would blank them as well.
  for (char& c : body)
    if (c == '\0') c = ' ';
  body += std::string(3, '\0');
  return body;
}

std::string StatsPacketName(const std::string& inboundDir, MailType type,
                            const platform::DateTime& when) {
  // The name holds no seconds, so mails of one minute can collide: on the 5th at 14:07 an overall
  // mail is 05140799.pkt, and a month mail after it finds that name taken and gets 05140796.pkt.
  std::string stem = inboundDir + formats::TwoDigits(when.day) + formats::TwoDigits(when.hour) +
                     formats::TwoDigits(when.minute);
  std::string name = stem + Suffix(type) + ".pkt";
  if (!platform::Exists(name)) return name;
  // Starting at 96 keeps the fallbacks clear of the regular suffixes 97 to 99.
  for (int digits = kFirstFallbackDigits; digits >= 0; --digits) {
    name = stem + formats::TwoDigits(digits) + ".pkt";
    if (!platform::Exists(name)) return name;
  }
  platform::ThrowDos(platform::kFileAlreadyExists, name);
}

void SendStatsMail(const RunTask& task, const RunPaths& paths, const shared::MailerSettings& mailer,
                   const RunDates& dates, RunLog& log, MailSerial& previous, MailType type,
                   const std::vector<std::string>& lines) {
  const std::string& own = mailer.mainAddress;
  if (!formats::AddressTextValid(own)) {
    LogLine(log, shared::LogText(
                     "? ", "  no own address in the mailer's configuration, no statistics mail"));
    return;
  }
  // The packet's address fields are 16 bits wide, so a larger number ends in an overflow error
  // naming the mailer's configuration file.
  if (!formats::NodeAddress::Parse(own).FitsSigned16())
    platform::ThrowDos(platform::kOverflow, mailer.configFile);
  platform::DateTime now = platform::Now();
  std::string serial = StatsSerial(now, task.taskEnv);
  // The serial changes once a second at best, so a second mail within the same second waits here.
  // The time is read again as well, which keeps the packet's date, its name and the serial on one
  // moment.
  while (serial == previous.last) {
    platform::Sleep(kOneSecond);
    now = platform::Now();
    serial = StatsSerial(now, task.taskEnv);
  }
  uint32_t runLast = 0;
  uint32_t taken = shared::TakeMsgIdSerial(paths.homeDir, now, runLast).serial;
  // A different number from the record means this moment's serial was not free; the mail then
  // takes the recorded number in place of its own form.
  if (taken != shared::MsgIdSerial(now)) serial = formats::MsgIdSerialText(taken);
  std::string packet = BuildStatsPacket(mailer.sysopName, own, task.versionText, type,
                                        dates.firstOfMonth, now, serial);
  packet += StatsPacketBody(lines);
  // Written beside its name first, so that a tosser never takes half a packet.
  std::string name = StatsPacketName(mailer.inboundDir, type, now);
  // Cuts the four characters of ".pkt" before adding the work extension.
  std::string partial = name.substr(0, name.size() - 4) + std::string(kPartialExtension);
  log.currentFile = name;
  platform::File file = platform::File::Open(partial, shared::kTextWriteNoClause);
  file.Print(packet);
  file.Close();
  platform::Name(partial, name);
  // Set only after the rename, so a mail that failed does not count as the previous one.
  previous.last = serial;
}

}  // namespace statistics
