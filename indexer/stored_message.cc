/*
 * Turns a netmail into a numbered message file in the netmail directory. The addresses are
 * normalised and checked, a serial is taken, the bytes are built, and only then is a number sought
 * and the file created; the rescan files follow a success. OfflineState carries the taken numbers,
 * their directory and the serial state from one message to the next. A refused message leaves a
 * log line and a false result.
 */
#include "indexer/stored_message.h"

#include <algorithm>

#include "formats/address.h"
#include "formats/netmail_control.h"
#include "formats/packet.h"
#include "formats/stored_message.h"
#include "indexer/run_log.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/new_file.h"
#include "shared/error_line.h"
#include "shared/netmail_serial.h"
#include "shared/open_specs.h"
#include "shared/run_log.h"

namespace indexer {
namespace {

constexpr int32_t kHeaderWordMax = 0xFFFF;
constexpr std::string_view kControlLineEnd = "\r";
constexpr std::string_view kMessageEnd = "\r\n";
constexpr const char* kRescanFiles[] = {"FDRESCAN.NOW", "FMRESCAN.NOW"};

std::string MessageName(const std::string& netmailDir, int number) {
  return netmailDir + std::to_string(number) + ".msg";
}

// Keeps the low 16 bits only, so 65536 would turn into 0; FitsMessageHeader has to pass first.
uint16_t Word(int32_t value) { return static_cast<uint16_t>(value); }

void CreateRescanFiles(const shared::MailerSettings& mailer, RunLog& log) {
  for (const char* name : kRescanFiles) {
    log.currentFile = mailer.semaphoreDir + name;
    // Opened and closed at once, with nothing written.
    platform::File::Open(log.currentFile, shared::kTextWriteNoClause).Close();
  }
}

// Whether both addresses fit the header's words; a message that cannot
// carry them is logged and not written.
bool AddressesFitHeader(const Netmail& mail, RunLog& log) {
  for (const std::string* address : {&mail.toAddress, &mail.fromAddress}) {
    if (!FitsMessageHeader(formats::NodeAddress::Parse(*address))) {
      Log(log,
          shared::LogText("? ", "  overflow: address " + *address + " does not fit a netmail, " +
                                    "netmail to " + mail.toName + " not written"));
      return false;
    }
  }
  return true;
}

// The message numbers taken in the netmail directory: read from it while the
// run knows none or when the directory is another one, else those the run
// knows.
std::set<int>& TakenMessageNumbers(const std::string& dir, OfflineState& offline, RunLog& log) {
  std::set<int>& existing = offline.numbers;
  // An empty set is read again even for the same directory. The reference returned is to the run's
  // own set, so numbers added while creating a file are known for the next message.
  if (offline.numbersDir != dir || existing.empty()) {
    log.currentFile = dir + "*.MSG";
    existing = MessageNumbers(platform::FindNames(dir + "*.MSG"));
    offline.numbersDir = dir;
  }
  return existing;
}

// Creates the message file under the first number that is free; a number
// another writer took first is passed over.  False when none is left.
bool CreateUnderFreeNumber(const std::string& dir, const std::string& bytes,
                           std::set<int>& existing, RunLog& log, int lastNumber) {
  int number = ChooseMessageNumber(existing);
  bool written = false;
  // The search goes upward only, and a choice of 0 skips the loop and gives false. If 43 is chosen
  // but another writer has just made it, 44 is tried next unless the set already holds it.
  for (; number != 0 && number <= lastNumber && !written; ++number) {
    if (existing.count(number) != 0) continue;
    log.currentFile = MessageName(dir, number);
    written = platform::CreateNewFile(log.currentFile, bytes);
    existing.insert(number);  // written now, or taken by another writer
  }
  return written;
}

// The serial of the message from the installation's record; a record that
// cannot be used is logged once a run, and the serial then follows the
// run's own last one.
uint32_t TakeSerial(const RunPaths& paths, OfflineState& offline, RunLog& log,
                    const platform::DateTime& now) {
  shared::SerialTaken taken = shared::TakeMsgIdSerial(paths.homeDir, now, offline.lastSerial);
  // A serial comes back even with an error, so the message still goes out; the flag keeps later
  // failures out of the log.
  if (taken.error != 0 && !offline.serialRecordLogged) {
    offline.serialRecordLogged = true;
    std::string line;
    shared::FormatErrorLine(taken.error, line, taken.file);
    LogLine(log, line);
  }
  return taken.serial;
}

}  // namespace

// Looks for the first free block end, then walks down from it to just above the highest taken
// number of that block. With blocks of 100, for example, and 1 to 42 and 60 taken, 100 is free and
// the walk stops at 60, giving 61; the gap from 43 to 59 is left alone. Returns 0 when nothing can
// be offered.
int ChooseMessageNumber(const std::set<int>& existing) {
  auto taken = [&](int n) { return existing.count(n) != 0; };
  int top = kLastMessageNumber;
  for (int n = kMessageNumberBlock; n < kLastMessageNumber; n += kMessageNumberBlock) {
    if (!taken(n)) {
      top = n;
      break;
    }
  }
  // Can hold only when top is still the last number, since the loop leaves with a free one.
  if (taken(top)) return 0;
  int lowest = std::max(top - (kMessageNumberBlock - 1), kFirstMessageNumber);
  int number = top;
  for (int m = top - 1; m >= lowest && !taken(m); --m) number = m;
  return number;
}

// Takes the digits before the first dot: 12.MSG gives 12, while 012.MSG and 12A.MSG are passed
// over.
std::set<int> MessageNumbers(const std::vector<std::string>& names) {
  std::set<int> numbers;
  for (const std::string& name : names) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    if (base.empty() || base[0] == '0') continue;
    if (base.find_first_not_of("0123456789") != std::string::npos) continue;
    // Also keeps std::stoi within the range of int, as the digit check above keeps it from meeting
    // other characters.
    if (base.size() > 6) continue;  // far beyond the last number
    numbers.insert(std::stoi(base));
  }
  return numbers;
}

// Each part must lie in 0 to 65535, both ends included.
bool FitsMessageHeader(const formats::NodeAddress& a) {
  for (int32_t part : {a.zone, a.net, a.node, a.point})
    if (part < 0 || part > kHeaderWordMax) return false;
  return true;
}

// Expects addresses that passed FitsMessageHeader, as the parts are narrowed to words without a
// further check.
std::string StoredMessageBytes(const Netmail& mail, const platform::DateTime& now,
                               std::string_view monthAbbrev, uint32_t serial,
                               std::string_view pid) {
  formats::NodeAddress to = formats::NodeAddress::Parse(mail.toAddress);
  formats::NodeAddress from = formats::NodeAddress::Parse(mail.fromAddress);
  formats::StoredMessage m;
  m.fromName = mail.fromName;
  m.toName = mail.toName;
  m.subject = mail.subject;
  m.dateTime = formats::PacketDateField(now, monthAbbrev);
  m.destNode = Word(to.node);
  m.origNode = Word(from.node);
  m.origNet = Word(from.net);
  m.destNet = Word(to.net);
  m.destZone = Word(to.zone);
  m.origZone = Word(from.zone);
  m.destPoint = Word(to.point);
  m.origPoint = Word(from.point);
  m.attributeLow = mail.attributeLow;
  m.attributeHigh = mail.attributeHigh;
  // Control lines come first, then the text, a NUL and CR LF. The NUL is built by count because a
  // "\0" literal would convert to an empty string.
  m.text = formats::NetmailControlLines(to, from, mail.fromAddress, serial, pid, kControlLineEnd) +
           mail.text + std::string(1, '\0') + std::string(kMessageEnd);
  std::vector<uint8_t> bytes = m.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// Changes the caller's mail even when it returns false: both addresses are normalised and the text
// is gone.
bool WriteNetmail(const RunPaths& paths, const shared::MailerSettings& mailer,
                  const RunDates& dates, OfflineState& offline, RunLog& log, Netmail& mail) {
  mail.toAddress = formats::NormalizedAddressText(mail.toAddress);
  mail.fromAddress = formats::NormalizedAddressText(mail.fromAddress);
  std::string text;
  text.swap(mail.text);
  if (!AddressesFitHeader(mail, log)) return false;
  const std::string& dir = mailer.netmailDir;
  platform::DateTime now = platform::Now();
  // Taken after the address check, so a message refused there asks for no serial.
  uint32_t serial = TakeSerial(paths, offline, log, now);
  // Copied while mail.text is empty, so the text is moved into the copy rather than duplicated.
  Netmail withText = mail;
  withText.text = std::move(text);
  std::string bytes =
      StoredMessageBytes(withText, now, dates.monthAbbrev, serial, withText.fromName);
  // ChooseMessageNumber may still offer the last number; without the permission the loop then does
  // not run and the message is refused.
  const int lastNumber = mail.mayTakeLastNumber ? kLastMessageNumber : kLastMessageNumber - 1;
  if (!CreateUnderFreeNumber(dir, bytes, TakenMessageNumbers(dir, offline, log), log, lastNumber)) {
    Log(log, shared::LogText("? ", "  no free message number in " + dir + ", netmail to " +
                                       mail.toName + " not written"));
    return false;
  }
  // Comes after the message file exists, so a refused message creates no rescan files.
  CreateRescanFiles(mailer, log);
  return true;
}

}  // namespace indexer
