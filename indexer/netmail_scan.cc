#include "indexer/netmail_scan.h"

#include <algorithm>
#include <array>
#include <set>
#include <span>

#include "formats/field.h"
#include "formats/text_lines.h"
#include "formats/text_rules.h"
#include "indexer/errors.h"
#include "indexer/mailer.h"
#include "indexer/offline_service.h"
#include "indexer/run_log.h"
#include "indexer/time_slice.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/new_file.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/error_line.h"
#include "shared/month_abbrev.h"
#include "shared/open_specs.h"
#include "shared/run_log.h"
#include "shared/text_routines.h"

namespace indexer {
namespace {

using formats::NodeAddress;
using formats::StoredMessage;

constexpr std::string_view kOwnNamePrefix = "ZOV_INDEX";
constexpr std::string_view kRequestSubjectWords[] = {"REQUEST", "ZOVIX"};
constexpr std::string_view kRequestToWords[] = {"ZOVIX", "FATTACH"};
constexpr const char* kMailerPrefixes[] = {"FD", "IM", "MCM"};
constexpr std::string_view kMcMailRescan = "MCMSCAN.ALL";
constexpr std::string_view kFrontDoorRescans[] = {"FDRESCAN.NOW", "FMRESCAN.NOW"};
constexpr std::string_view kRescanShown = "Forcing mailerrescan               ";
constexpr size_t kLongestPointText = 5;
constexpr int32_t kLargestPoint = 0xFFFF;
constexpr int kMessagesPerSlice = 10;
constexpr int kWaitRoundsPerSlice = 100;
constexpr int kWaitMilliseconds = 1000;
constexpr int kDaysPerAgeYear = 365;
constexpr int kYearsPerCentury = 100;
constexpr int kYearsAheadAtMost = 50;
constexpr int kStatusColumn = 16;
constexpr int kStatusAttribute = 3;
// The date field of a message header: "DD Mon YY  hh:mm:ss".
constexpr size_t kFieldDayAt = 0, kFieldMonthAt = 3, kFieldYearAt = 7;
constexpr size_t kFieldDayWidth = 2, kFieldMonthWidth = 3, kFieldYearWidth = 2;
constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Matches parts of words too: a subject "File requests" in upper case contains REQUEST.
bool ContainsAny(std::string_view text, std::span<const std::string_view> words) {
  for (std::string_view w : words)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

// The text of a control line ("INTL", "FMPT", ...) after its keyword and the
// blank, up to its CR; nullopt when the message has none.
std::optional<std::string> ControlLine(std::string_view text, std::string_view keyword) {
  // Byte 1 and the blank are part of the search, so a keyword in the ordinary text is not taken
  // for a control line, nor is a longer keyword that merely begins the same way. The first match
  // counts.
  std::string start = std::string(1, '\x01') + std::string(keyword) + " ";
  size_t at = text.find(start);
  if (at == std::string_view::npos) return std::nullopt;
  size_t from = at + start.size();
  size_t end = text.find('\r', from);
  return std::string(text.substr(from, end == std::string_view::npos ? end : end - from));
}

// The point of a TOPT or FMPT line: 1 to 5 digits, at most 65535; 0 without
// the line, nothing for a line of another form.
std::optional<int32_t> PointOf(std::string_view text, std::string_view keyword) {
  std::optional<std::string> line = ControlLine(text, keyword);
  if (!line) return 0;
  std::string digits = formats::TrimRight(*line);
  if (digits.empty() || digits.size() > kLongestPointText ||
      digits.find_first_not_of("0123456789") != std::string::npos ||
      std::stol(digits) > kLargestPoint)
    return std::nullopt;
  return static_cast<int32_t>(std::stol(digits));
}

// The zone of the n-th address (0 or 1) of the INTL line; 0 when none.
int32_t IntlZone(std::string_view text, int n) {
  std::optional<std::string> line = ControlLine(text, "INTL");
  if (!line) return 0;
  std::string rest = formats::Trim(*line);
  size_t blank = rest.find(' ');
  std::string word =
      n == 0 ? rest.substr(0, blank)
             : (blank == std::string::npos ? std::string() : formats::Trim(rest.substr(blank)));
  if (word.find(':') == std::string::npos) return 0;
  return formats::DecimalValue(word.substr(0, word.find(':')));
}

// The text of a message: everything after the header up to its NUL.
std::string_view MessageText(std::string_view message) {
  // Without this test substr would throw on a message shorter than its header.
  if (message.size() <= static_cast<size_t>(StoredMessage::kHeaderSize)) return {};
  std::string_view text = message.substr(StoredMessage::kHeaderSize);
  return text.substr(0, text.find('\0'));
}

// The text without its control lines (byte 1 up to and including the next
// CR; one without CR runs to the end of the text).
std::string WithoutControlLines(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = text.find('\x01', pos);
    if (start == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    // Keeps what stands between two control lines. "FILE1", CR, byte 1, "PID x", CR, "FILE2"
    // becomes "FILE1", CR, "FILE2". An LF that followed the removed CR remains and is skipped by
    // TextLines.
    out.append(text.substr(pos, start - pos));
    size_t end = text.find('\r', start);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return out;
}

std::vector<std::string> TextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '\n') ++pos;  // the LF of a CR LF
    size_t end = text.find('\r', pos);
    if (end == std::string_view::npos) {
      // The LF skipped above may have been the last byte, so a text ending in CR LF adds no empty
      // line at its end. Two CRs in a row do give an empty line.
      if (pos < text.size()) lines.emplace_back(text.substr(pos));
      break;
    }
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

bool IsOwnAddress(const NodeAddress& address, const std::vector<NodeAddress>& own) {
  for (const NodeAddress& a : own)
    if (a == address) return true;
  return false;
}

// The zone of the main address, used when neither the INTL line nor the header names one.
int32_t OwnZone(const std::vector<NodeAddress>& own) { return own.empty() ? 0 : own.front().zone; }

// Whether a file in the semaphore directory is the index builder's own: its
// scan semaphore of any task (by its text), or the McMail rescan request
// that the request step leaves.
bool IsOwnSemaphoreFile(const std::string& path, std::string_view name) {
  if (formats::UpperAscii(name) == kMcMailRescan) return true;
  try {
    platform::File file = platform::File::Open(path, shared::kReadShared);
    if (file.Lof() != static_cast<int64_t>(kOwnScanMarker.size())) return false;
    return file.InputBytes(kOwnScanMarker.size()) == kOwnScanMarker;
  } catch (const platform::DosError&) {
    return false;
  }
}

// Whether a mailer scans its netmail now: one of its scan files exists.
bool MailerScanning(const std::string& semaphoreDir, std::string_view prefix) {
  // The names come back without their directory, which has to be put in front again to open them.
  for (const std::string& name : platform::FindNames(semaphoreDir + std::string(prefix) + "SCAN.*"))
    if (!IsOwnSemaphoreFile(semaphoreDir + name, name)) return true;
  return false;
}

void WaitMailerScan(const shared::MailerSettings& mailer, RunTask& task, RunLog& log,
                    std::string_view prefix, int& waits) {
  while (MailerScanning(mailer.semaphoreDir, prefix)) {
    CountRound(task, kWaitRoundsPerSlice);
    ++waits;
    if (waits > kMailerScanWaits) return;
    Log(log,
        shared::LogText("? ", "  " + std::string(prefix) + " is scanning MSGs, waiting one sec, " +
                                  formats::NumText(waits)));
    platform::Sleep(kWaitMilliseconds);
  }
}

std::string OwnScanSemaphoreName(const shared::MailerSettings& mailer, const RunTask& task) {
  switch (mailer.kind) {
    case formats::MailerKind::FrontDoor: return mailer.semaphoreDir + "FDSCAN." + task.taskText;
    case formats::MailerKind::InterMail: return mailer.semaphoreDir + "IMSCAN." + task.taskText;
    case formats::MailerKind::McMail: return mailer.semaphoreDir + "MCMSCAN." + task.taskText;
    default: return {};
  }
}

// The own scan semaphore, whole or not at all: its marker is written under a
// hidden name beside it and linked into place, so that no run leaves an
// empty or half-written one behind that later runs would take for a
// mailer's.  One that a killed run left (it carries the marker) is taken
// over.  When it cannot be put in place (a full disk, or a mailer took the
// name meanwhile) the walk is skipped this parts, with a log line.  The
// semaphore is deleted when the walk ends, however it ends.
class OwnScanSemaphore {
 public:
  OwnScanSemaphore(RunLog& log, std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
      placed_ = true;  // no mailer to keep out
      return;
    }
    log.currentFile = path_;
    std::string name = path_.substr(path_.find_last_of('\\') + 1);
    try {
      for (int attempt = 0; attempt < 2 && !placed_; ++attempt) {
        placed_ = platform::CreateNewFile(path_, kOwnScanMarker);
        if (placed_ || !IsOwnSemaphoreFile(path_, name)) break;
        platform::Kill(path_);  // left by a run that was killed
      }
    } catch (const platform::DosError& e) {
      if (e.number != platform::kDiskFull) throw;
      Log(log, shared::LogText("? ", "  " + path_ + " could not be written (" +
                                         shared::ErrorName(e.number) + "), netmail scan skipped"));
      return;
    }
    if (!placed_)
      Log(log,
          shared::LogText("? ", "  " + path_ + " was taken by a mailer, netmail scan skipped"));
    owned_ = placed_;
  }
  ~OwnScanSemaphore() {
    try {
      if (owned_ && platform::Exists(path_)) platform::Kill(path_);
    } catch (const platform::DosError&) {
    }
  }
  OwnScanSemaphore(const OwnScanSemaphore&) = delete;
  OwnScanSemaphore& operator=(const OwnScanSemaphore&) = delete;

  // Whether the walk may begin.
  bool Placed() const { return placed_; }

 private:
  std::string path_;
  bool placed_ = false;
  bool owned_ = false;
};

std::string ReadWholeMessage(platform::File& file, int64_t length) {
  std::string bytes(static_cast<size_t>(length), '\0');
  // Positions in the file count from 1. An empty file is not read at all and gives an empty
  // string.
  if (length > 0)
    file.ReadAt(1, std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  return bytes;
}

// What every message of a scan is checked against: the own addresses, the
// hold directory in DOS and in host form (with a trailing separator) and the
// age beyond which the purge deletes an own message.
struct ScanContext {
  std::vector<NodeAddress> own;
  std::string holdDos;
  std::string holdHost;
  int16_t ageLimit = 0;
  // The hold files that own attaches name which the purge keeps (by
  // HoldFileKey): the purge of another attach leaves them in place.
  std::set<std::string> keptHoldFiles;
};

ScanContext ReadScanContext(const shared::MailerSettings& mailer, const formats::SetupRecord& setup,
                            RunLog& log) {
  ScanContext context;
  context.own = ReadOwnAddresses(mailer, setup, log);
  context.holdDos = HoldDirectory(setup);
  context.ageLimit = setup.ageLimitDays;
  if (!context.holdDos.empty()) context.holdHost = platform::HostPathForMailer(context.holdDos);
  std::string& host = context.holdHost;
  if (!host.empty() && host.back() != '/' && host.back() != '\\') host += '/';
  return context;
}

// The name a hold file is known by, however a subject spells it.
std::string HoldFileKey(const std::string& name) {
  return formats::UpperAscii(platform::ToDosForm(name));
}

StoredMessage ParseMessage(std::string_view bytes) {
  return StoredMessage::Parse(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

MalformedMessage MalformedLine(std::string_view keyword) {
  return {"the " + std::string(keyword) + " line is malformed"};
}

// What a file request asks for: the requester, his address and the names of
// the text lines.
NetmailRequest RequestOf(const StoredMessage& message, const NodeAddress& origin,
                         std::string_view bytes) {
  NetmailRequest request;
  request.requester = formats::BlankControls(message.FromName());
  request.address = origin.Text();
  for (const std::string& line : TextLines(WithoutControlLines(MessageText(bytes)))) {
    std::string first = formats::TrimLeft(line);
    if (!first.empty() && first[0] == '-') continue;
    if (shared::ValidDosFileName(line) != -1) continue;
    request.names.push_back(formats::UpperAscii(line));
  }
  return request;
}

// Whether a message is one of the own old netmails that the purge deletes.
bool PurgedByAge(const StoredMessage& message, std::string_view bytes,
                 const std::vector<NodeAddress>& own, int16_t ageLimit) {
  if (bytes.size() < static_cast<size_t>(StoredMessage::kHeaderSize)) return false;
  if (!IsOwnNetmail(message, own)) return false;
  std::optional<int32_t> age = NetmailAgeDays(message.dateTime, platform::Now());
  return age && *age > ageLimit;
}

void DeleteAttachedFiles(RunTask& task, const StoredMessage& message, const ScanContext& context) {
  for (const std::string& name : AttachedFileNames(message.Subject())) {
    CountRound(task, kWaitRoundsPerSlice);
    if (!InHoldDirectory(name, context.holdDos, context.holdHost)) continue;
    // Another requester's attach of the same file still waits for it.
    if (context.keptHoldFiles.count(HoldFileKey(name)) != 0) continue;
    std::string dos = platform::ToDosForm(name);
    if (platform::Exists(dos)) platform::Kill(dos);
  }
}

void PurgeMessage(RunTask& task, RunLog& log, const std::string& path, std::string_view bytes,
                  const ScanContext& context) {
  StoredMessage message = ParseMessage(bytes);
  if (!PurgedByAge(message, bytes, context.own, context.ageLimit)) return;
  // The attached files go first: a message that cannot be deleted is
  // purged again next time, with nothing left behind.
  if (message.Attribute() & StoredMessage::kFileAttached)
    DeleteAttachedFiles(task, message, context);
  log.currentFile = path;
  platform::Kill(path);
}

// The lines queued in the lists, as far as a request scan needs them.
struct RequestQueue {
  bool read = false;
  std::set<std::string> keys;  // QueuedKey of every line
};

// The key of a queued line: the name, the requester without regard to case
// and the address, as the line holds them.
std::string QueuedKey(const formats::OfflineRequestLine& line) {
  QueuedRequest r = ReadQueuedRequest(line.Format());
  return r.name + '\0' + formats::UpperAscii(r.requester) + '\0' + r.address;
}

// The lines queued in every task's list, read once a scan.
void ReadQueuedKeys(const RunPaths& paths, RunLog& log, RequestQueue& queue) {
  if (queue.read) return;
  queue.read = true;
  for (const std::string& name :
       platform::FindNames(paths.homeDir + std::string(kOfflineListPattern))) {
    log.currentFile = paths.homeDir + name;
    platform::File list = platform::File::Open(log.currentFile, shared::kTextReadShared);
    list.ForEachTextLine([&](std::string_view text) {
      formats::OfflineRequestLine line = formats::OfflineRequestLine::Parse(text);
      queue.keys.insert(QueuedKey(line));
    });
  }
}

// Queues the names of one request message: at most the per-call file limit
// of new names, none that is queued for the requester already; the log says
// how many were left out.  The answer is how many were queued.
// The line that queues one name of a request, dated today.
formats::OfflineRequestLine QueuedLine(const NetmailRequest& request, const std::string& name) {
  formats::OfflineRequestLine line;
  line.name = name;
  line.requester = request.requester;
  line.address = request.address;
  line.date = platform::DateText();
  return line;
}

// Appends a line to the task's list.
void AppendToList(RunLog& log, const std::string& listPath,
                  const formats::OfflineRequestLine& line) {
  log.currentFile = listPath;
  platform::File list = platform::File::Open(listPath, shared::kAppendNoClause);
  list.Print(line.Format() + std::string(formats::kLineEnd));
  list.Close();
}

int QueueRequest(OfflineParts& parts, RequestQueue& queue, const NetmailRequest& request) {
  ReadQueuedKeys(parts.paths, parts.step.log, queue);
  const int most = MostQueuedPerRequest(parts.setup);
  std::string listPath = parts.paths.homeDir + std::string(kOfflineListStem) + parts.task.taskText;
  int queued = 0, leftOut = 0;
  for (const std::string& name : request.names) {
    formats::OfflineRequestLine line = QueuedLine(request, name);
    std::string key = QueuedKey(line);
    if (queue.keys.count(key) != 0 || queued >= most) {
      ++leftOut;
      continue;
    }
    AppendToList(parts.step.log, listPath, line);
    queue.keys.insert(key);
    ++queued;
    parts.offline.flag = 1;
  }
  if (leftOut > 0)
    Log(parts.step.log, shared::LogText("? ", "  netmail request of " + request.requester + " at " +
                                                  request.address + ": " + std::to_string(leftOut) +
                                                  " names left out (queued already, or more than " +
                                                  std::to_string(most) + " per request)"));
  return queued;
}

// Queues a request message and deletes it; a malformed message stays and is
// logged.
void TakeRequest(OfflineParts& parts, RequestQueue& queue, const std::string& path,
                 std::string_view bytes, const std::vector<NodeAddress>& own, bool& queued) {
  std::variant<NotARequest, NetmailRequest, MalformedMessage> read = ReadNetmailRequest(bytes, own);
  if (const auto* bad = std::get_if<MalformedMessage>(&read)) {
    Log(parts.step.log,
        shared::LogText("? ", "  " + path + ": " + bad->reason + ", message left in place"));
    return;
  }
  const auto* request = std::get_if<NetmailRequest>(&read);
  if (request == nullptr) return;
  if (QueueRequest(parts, queue, *request) > 0) queued = true;
  parts.step.log.currentFile = path;
  platform::Kill(path);
}

void ForceMailerRescan(const shared::MailerSettings& mailer, RunLog& log) {
  platform::PrintAt(kProgressStatusRow, kStatusColumn, std::string(kRescanShown), kStatusAttribute);
  std::vector<std::string_view> names;
  if (mailer.kind == formats::MailerKind::FrontDoor)
    names.assign(std::begin(kFrontDoorRescans), std::end(kFrontDoorRescans));
  if (mailer.kind == formats::MailerKind::McMail) names.push_back(kMcMailRescan);
  for (std::string_view name : names) {
    log.currentFile = mailer.semaphoreDir + std::string(name);
    platform::File::Open(log.currentFile, shared::kTextWriteNoClause).Close();
  }
}

}  // namespace

std::variant<MessageAddresses, MalformedMessage> ReadMessageAddresses(const StoredMessage& message,
                                                                      int32_t ownZone) {
  std::string_view text = message.text;
  text = text.substr(0, text.find('\0'));
  auto zone = [&](int n, uint16_t headerZone) {
    int32_t z = IntlZone(text, n);
    if (z != 0) return z;
    return headerZone != 0 ? int32_t{headerZone} : ownZone;
  };
  std::optional<int32_t> toPoint = PointOf(text, "TOPT");
  if (!toPoint) return MalformedLine("TOPT");
  std::optional<int32_t> fromPoint = PointOf(text, "FMPT");
  if (!fromPoint) return MalformedLine("FMPT");
  MessageAddresses a;
  a.destination = {zone(0, message.destZone), message.destNet, message.destNode,
                   *toPoint != 0 ? *toPoint : int32_t{message.destPoint}};
  a.origin = {zone(1, message.origZone), message.origNet, message.origNode, *fromPoint};
  return a;
}

std::variant<NotARequest, NetmailRequest, MalformedMessage> ReadNetmailRequest(
    std::string_view bytes, const std::vector<NodeAddress>& own) {
  if (bytes.size() < static_cast<size_t>(StoredMessage::kHeaderSize))
    return MalformedMessage{"shorter than a message header"};
  StoredMessage message = ParseMessage(bytes);
  if (message.Attribute() & StoredMessage::kLocal) return NotARequest{};
  if (!ContainsAny(formats::UpperAscii(message.Subject()), kRequestSubjectWords))
    return NotARequest{};
  if (!ContainsAny(formats::UpperAscii(message.ToName()), kRequestToWords)) return NotARequest{};
  std::variant<MessageAddresses, MalformedMessage> addresses =
      ReadMessageAddresses(message, OwnZone(own));
  if (const auto* bad = std::get_if<MalformedMessage>(&addresses)) return *bad;
  const MessageAddresses& read = std::get<MessageAddresses>(addresses);
  if (!IsOwnAddress(read.destination, own)) return NotARequest{};
  return RequestOf(message, read.origin, bytes);
}

bool IsOwnNetmail(const StoredMessage& message, const std::vector<NodeAddress>& own) {
  if (formats::UpperAscii(message.FromName()).rfind(kOwnNamePrefix, 0) != 0) return false;
  if (!(message.Attribute() & StoredMessage::kLocal)) return false;
  std::variant<MessageAddresses, MalformedMessage> addresses =
      ReadMessageAddresses(message, OwnZone(own));
  const auto* read = std::get_if<MessageAddresses>(&addresses);
  return read != nullptr && IsOwnAddress(read->origin, own);
}

std::optional<int32_t> NetmailAgeDays(std::string_view dateField, const platform::DateTime& today) {
  auto part = [&](size_t from, size_t width) {
    return from < dateField.size() ? dateField.substr(from, width) : std::string_view();
  };
  std::string month = formats::UpperAscii(part(kFieldMonthAt, kFieldMonthWidth));
  int monthIndex = -1;
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (kMonths[i] == month) monthIndex = static_cast<int>(i);
  if (monthIndex < 0 || today.month < 1 || today.month > static_cast<int>(kMonths.size()))
    return std::nullopt;
  int32_t messageDay = shared::DaysBeforeMonth(monthIndex + 1) +
                       formats::DecimalValue(part(kFieldDayAt, kFieldDayWidth));
  int32_t todayDay = shared::DaysBeforeMonth(today.month) + today.day;
  int32_t messageYear = formats::DecimalValue(part(kFieldYearAt, kFieldYearWidth));
  // The two-digit year names the year of the century nearest: up to 50
  // years ahead is the future, anything else the past.
  int32_t yearsAhead =
      ((messageYear - today.year % kYearsPerCentury) % kYearsPerCentury + kYearsPerCentury) %
      kYearsPerCentury;
  int32_t yearsBack = yearsAhead > kYearsAheadAtMost ? kYearsPerCentury - yearsAhead : -yearsAhead;
  return todayDay - messageDay + yearsBack * kDaysPerAgeYear;
}

int MostQueuedPerRequest(const formats::SetupRecord& setup) {
  return std::clamp<int>(setup.filesPerCall, 0, kMostNamesPerRequest);
}

std::vector<std::string> AttachedFileNames(std::string_view subject) {
  std::vector<std::string> names;
  std::string rest(subject);
  for (size_t blank; (blank = rest.find(' ')) != std::string::npos;) {
    names.push_back(rest.substr(0, blank));
    rest.erase(0, blank + 1);
  }
  std::string last = formats::CleanBlankNul(rest);
  names.push_back(last);
  return names;
}

bool InHoldDirectory(std::string_view name, std::string_view holdDos, std::string_view holdHost) {
  if (name.empty() || name.find_first_of("*?") != std::string_view::npos) return false;
  size_t cut = name.find_last_of("/\\");
  if (cut == std::string_view::npos) return false;
  std::string_view dir = name.substr(0, cut + 1);
  std::string_view file = name.substr(cut + 1);
  if (file.empty() || file == "." || file == "..") return false;
  std::string upperDir = formats::UpperAscii(dir);
  return (!holdDos.empty() && upperDir == formats::UpperAscii(holdDos)) ||
         (!holdHost.empty() && upperDir == formats::UpperAscii(holdHost));
}

namespace {

// The whole message, or nothing when it is too long to be scanned.
std::optional<std::string> ReadScannedMessage(RunLog& log, const std::string& path) {
  log.currentFile = path;
  platform::File file = platform::File::Open(path, shared::kReadShared);
  int64_t length = file.Lof();
  if (length > kLongestScannedMessage) return std::nullopt;
  return ReadWholeMessage(file, length);
}

// The hold files that an own file attach names, when the purge keeps it.
void NoteKeptHoldFiles(const std::string& bytes, ScanContext& context) {
  if (bytes.size() < static_cast<size_t>(StoredMessage::kHeaderSize)) return;
  StoredMessage message = ParseMessage(bytes);
  if (!(message.Attribute() & StoredMessage::kFileAttached)) return;
  if (!IsOwnNetmail(message, context.own)) return;
  if (PurgedByAge(message, bytes, context.own, context.ageLimit)) return;
  for (const std::string& file : AttachedFileNames(message.Subject()))
    if (InHoldDirectory(file, context.holdDos, context.holdHost))
      context.keptHoldFiles.insert(HoldFileKey(file));
}

// The hold files named by the own file attaches that the purge keeps.  A
// message that cannot be read here is left to the walk.
void FindKeptHoldFiles(RunTask& task, RunLog& log, const std::string& dir,
                       const std::vector<std::string>& names, ScanContext& context) {
  for (const std::string& name : names) {
    CountRound(task, kMessagesPerSlice);
    try {
      std::optional<std::string> bytes = ReadScannedMessage(log, dir + name);
      if (bytes) NoteKeptHoldFiles(*bytes, context);
    } catch (const platform::DosError&) {
    }
  }
}

// One message of the netmail directory, read whole and handed to the purge
// or to the request scan; an overlong message is logged and left in place.
void ScanMessage(OfflineParts& parts, ScanMode mode, const std::string& path,
                 const ScanContext& context, RequestQueue& queue, bool& queued) {
  std::optional<std::string> read = ReadScannedMessage(parts.step.log, path);
  if (!read) {
    Log(parts.step.log, shared::LogText("? ", "MSG too long:" + path));
    return;
  }
  if (mode == ScanMode::Purge) PurgeMessage(parts.task, parts.step.log, path, *read, context);
  else TakeRequest(parts, queue, path, *read, context.own, queued);
}

}  // namespace

namespace {

// The walk over the messages of the netmail directory, under the own scan
// semaphore (none when it cannot be put in place).  queued tells whether a
// request queued a name.
void WalkMessages(OfflineParts& parts, ScanMode mode, ScanContext& context, bool& queued) {
  const StepMarker marker = mode == ScanMode::Purge ? StepMarker::Purge : StepMarker::NetmailScan;
  RequestQueue queue;
  OwnScanSemaphore semaphore(parts.step.log, OwnScanSemaphoreName(parts.mailer, parts.task));
  if (!semaphore.Placed()) return;
  const std::string& dir = parts.mailer.netmailDir;
  std::vector<std::string> names = platform::FindNames(dir + "*.MSG");
  if (mode == ScanMode::Purge) FindKeptHoldFiles(parts.task, parts.step.log, dir, names, context);
  for (const std::string& name : names) {
    CountRound(parts.task, kMessagesPerSlice);
    const std::string path = dir + name;
    Attempt(parts.step, marker, [&] { ScanMessage(parts, mode, path, context, queue, queued); });
  }
}

}  // namespace

void ScanNetmail(OfflineParts& parts, ScanMode mode) {
  int waits = 0;
  for (const char* prefix : kMailerPrefixes)
    WaitMailerScan(parts.mailer, parts.task, parts.step.log, prefix, waits);
  if (waits > kMailerScanWaits) return;
  if (parts.task.timeSliceFlag == -1) ReleaseTimeSlice(parts.task);
  ScanContext context = ReadScanContext(parts.mailer, parts.setup, parts.step.log);
  bool queued = false;
  WalkMessages(parts, mode, context, queued);
  // The walk is over: an error from here on is under the general rules,
  // whatever part of the run the scan began in.
  if (mode == ScanMode::Requests && queued)
    Attempt(parts.step, StepMarker::General,
            [&] { ForceMailerRescan(parts.mailer, parts.step.log); });
}

}  // namespace indexer
