#include "requests/texts.h"

#include <array>
#include <cmath>
#include <span>

#include "formats/address.h"
#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/path.h"
#include "requests/data_file.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/session.h"
#include "requests/step.h"
#include "requests/wildcard.h"
#include "shared/open_specs.h"

namespace requests {

const std::string& Texts::Text(MessageId id) const {
  static const std::string empty;
  auto it = byPosition.find(static_cast<int>(id));
  return it == byPosition.end() ? empty : it->second;
}

namespace {

// Bits that are combined per slot; PrepareMessageTexts applies them in the order of their values,
// whatever order a slot lists them in.
enum Prep : unsigned {
  // No bit at all, so it must be tested with ==; an & test would never be true.
  kRaw = 0,
  kClean = 1,
  kBlanks = 2,  // a blank before and after
  kLineBefore = 4,
  kLineAfter = 8,
  kBar = 16,  // "|" becomes CR
};

// The numeric value of id is also the 1-based position of the text in the block, and length counts
// its bytes there.
struct TextSlot {
  MessageId id;
  int length;
  unsigned prep;
};

// Each id must lie in the block with its full length, or the text comes out short or empty.
constexpr TextSlot kSlots[] = {
    {MessageId::kYesWord, 10, kClean | kBlanks},
    {MessageId::kNoWord, 10, kClean | kBlanks},
    {MessageId::kOptionLabel, 20, kRaw},
    {MessageId::kOlderMagicMatch, 60, kClean},
    {MessageId::kInvalidName, 40, kClean},
    {MessageId::kAlreadySent, 30, kClean},
    {MessageId::kSecuredInbound, 40, kClean},
    {MessageId::kSecuredZoneSpecific, 70, kClean},
    {MessageId::kZoneSpecific, 50, kClean},
    {MessageId::kSentLineEnd, 40, kClean},
    {MessageId::kWrongPassword, 50, kClean},
    {MessageId::kSysopCopyHead, 60, kClean},
    {MessageId::kBusyHead, 170, kClean | kLineBefore | kLineAfter | kBar},
    {MessageId::kSpeedWindowClosed, 90, kClean | kLineBefore | kLineAfter | kBar},
    {MessageId::kBusyNotice, 30, kClean},
    {MessageId::kBusyNoticeEnd, 100, kClean | kLineAfter | kBar},
    {MessageId::kScreenTitle, 50, kClean},
    {MessageId::kRefusalHead, 80, kClean | kLineBefore | kLineAfter | kBar},
    {MessageId::kNoRequestsAtAll, 50, kClean | kLineAfter},
    {MessageId::kNotListed, 60, kClean | kLineAfter},
    {MessageId::kNoRequestList, 70, kClean | kLineBefore | kLineAfter},
    {MessageId::kAllowanceExceeded, 50, kClean | kLineBefore},
    {MessageId::kTimePerCallExceeded, 80, kClean | kLineBefore | kLineAfter},
    {MessageId::kDayLimitReached, 70, kClean | kLineBefore},
    {MessageId::kCallLimitReached, 70, kClean | kLineBefore},
    {MessageId::kTooSlow, 80, kClean | kLineAfter},
    {MessageId::kNotFound, 40, kClean},
    {MessageId::kQueuedOffline, 80, kClean},
    {MessageId::kOnCdromVolume, 50, kClean},
    {MessageId::kNotOnDisk, 20, kClean},
    {MessageId::kScreenLabel1, 20, kRaw},
    {MessageId::kScreenLabel2, 20, kRaw},
    {MessageId::kScreenLabel3, 20, kRaw},
    {MessageId::kScreenLabel4, 20, kRaw},
    {MessageId::kScreenLabel5, 20, kRaw},
    {MessageId::kScreenLabel6, 20, kRaw},
    {MessageId::kSessionLabel, 20, kRaw},
    {MessageId::kUnsecuredSession, 14, kClean},
    {MessageId::kSecuredSession, 14, kClean},
    {MessageId::kUnlistedCaller, 19, kClean},
    {MessageId::kListedCaller, 19, kClean},
    {MessageId::kNodeLimitsStats, 25, kClean | kLineBefore | kLineAfter},
    {MessageId::kNodeLimitsMark, 10, kClean},
    {MessageId::kReportHeadLine, 40, kClean},
    {MessageId::kCostTooHigh, 70, kClean | kLineAfter},
    {MessageId::kSentBefore, 69, kClean},
    {MessageId::kTooManyMatches, 60, kClean},
};

}  // namespace

// The third value tells whether the slot is taken raw, without cleaning or additions.
std::vector<MessageTextSlot> MessageTextSlots() {
  std::vector<MessageTextSlot> slots;
  for (const TextSlot& slot : kSlots)
    slots.push_back({static_cast<int>(slot.id), slot.length, slot.prep == kRaw});
  return slots;
}

std::map<int, std::string> PrepareMessageTexts(std::string_view block, const TextContext& c) {
  std::map<int, std::string> texts;
  for (const TextSlot& slot : kSlots) {
    size_t from = static_cast<size_t>(static_cast<int>(slot.id) - 1);
    std::string t = from < block.size() ? std::string(block.substr(from, slot.length)) : "";
    if (slot.prep & kClean) t = formats::CleanCutNulInPlace(t);
    if (slot.prep & kBlanks) t = " " + t + " ";
    if (slot.prep & kLineBefore) t = kCrLf + t;
    if (slot.prep & kLineAfter) t += kCrLf;
    if (slot.prep & kBar)
      for (char& ch : t)
        if (ch == '|') ch = '\r';
    texts[static_cast<int>(slot.id)] = t;
  }
  auto text = [&](MessageId id) -> std::string& { return texts[static_cast<int>(id)]; };
  text(MessageId::kSysopCopyHead) += " " + c.ownSysop;
  ReplaceAll(text(MessageId::kRefusalHead), "@DATE@", c.longDate);
  ReplaceAll(text(MessageId::kRefusalHead), "@TIME@", c.timeNow);
  text(MessageId::kTooSlow) = text(MessageId::kRefusalHead) + " " + text(MessageId::kTooSlow);
  ReplaceFirst(text(MessageId::kCostTooHigh), "@MAXCOST@", formats::NumText(c.maxCost));
  ReplaceFirst(text(MessageId::kCostTooHigh), "|", kCrLf);
  return texts;
}

void GetTemplateLine(std::string& line, std::string_view record, int n) {
  size_t from = static_cast<size_t>(n * 76 - 76);
  std::string raw = from < record.size() ? std::string(record.substr(from, 76)) : "";
  raw = formats::TrimRight(raw);
  if (!raw.empty() && raw[0] == '\0') {
    line = " ";
    return;
  }
  size_t nul = raw.find('\0');
  if (nul != std::string::npos) raw.resize(nul);
  line = raw;
}

std::string TemplateText(std::string_view record, int number) {
  std::string text;
  // The offline text uses one line of its record, the other templates four, which is 304 bytes.
  int lines = number == static_cast<int>(TemplateId::kNotFoundOffline) ? 1 : 4;
  for (int n = 1; n <= lines; ++n) {
    std::string line;
    GetTemplateLine(line, record, n);
    // A line marked with byte 1 is left out together with its line end, whereas an empty line
    // still gives a line end.
    if (!line.empty() && line[0] == '\x01') continue;
    text += line + kCrLf;
  }
  return text;
}

namespace {

// messages.zov: 2221 bytes read as one block.
void LoadMessageTexts(RunLog& log, const RunPaths& paths, const Invocation& run,
                      const MailerContext& mailer, const TaskSetup& setup, Texts& texts) {
  std::string path = paths.homeDir + "messages.zov";
  texts.byPosition.clear();
  if (!FileExists(path)) return;
  platform::File f;
  OpenDataFile(log, path, shared::kReadShared, f);
  std::string block(kMessageBlockSize, '\0');
  size_t got =
      f.ReadAt(1, std::span<uint8_t>(reinterpret_cast<uint8_t*>(block.data()), block.size()));
  f.Close();
  if (got < block.size()) throw platform::DosError(platform::kInputPastEnd, path);
  TextContext c;
  c.ownSysop = mailer.sysopName;
  c.longDate = run.longDate;
  c.timeNow = NowTime();
  c.maxCost = setup.record.maxCost;
  texts.byPosition = PrepareMessageTexts(block, c);
}

// TEMPLATE.ZOV, records 1 to 10.
void LoadTemplates(RunLog& log, const RunPaths& paths, const Invocation& run, Texts& texts) {
  platform::File f;
  OpenDataFile(log, paths.homeDir + "TEMPLATE.ZOV", kReadRecordsShared, f, kTemplateRecordSize);
  std::array<uint8_t, kTemplateRecordSize> buffer{};
  for (int k = 1; k <= kTemplateCount; ++k) {
    // Bytes that Get does not fill are then NUL and not remains of the record before.
    buffer.fill(0);
    f.Get(k, buffer);
    std::string record(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    texts.templates[k] = TemplateText(record, k);
  }
  // Filled in after the loop, as the template must be stored first.
  ReplaceFirst(texts.Template(TemplateId::kNotFoundOffline), "@TASK@", run.taskText);
  f.Close();
}

// The report trailer: the lines of the task's trailer file.
void LoadTrailer(RunLog& log, TaskSetup& setup, Texts& texts) {
  std::string name = setup.record.trailerFile;
  std::string clean = formats::CleanCutNulInPlace(name);
  setup.record.trailerFile = name;
  clean = platform::ToDosForm(clean);
  texts.trailer.clear();
  if (clean.empty() || !FileExists(clean)) return;
  for (const std::string& line : ReadTextLines(log, clean)) texts.trailer += line + kCrLf;
}

}  // namespace

void LoadTextsAndTemplates(StepContext& step, const Invocation& run, const RunPaths& paths,
                           const Caller& caller, MailerContext& mailer, TaskSetup& setup,
                           Texts& texts) {
  Step(step, [&] { LoadMessageTexts(step.log, paths, run, mailer, setup, texts); });
  // The status-screen line: label, secured text, blank, listed text.
  texts.sessionLine = texts.Text(MessageId::kSessionLabel) +
                      texts.Text(SecuredText(caller.secured)) + " " +
                      texts.Text(ListedText(caller.listed));
  // Own addresses used.
  mailer.ownAkaCount = setup.record.ownAkaCount == 0 ? int16_t{1} : setup.record.ownAkaCount;
  Step(step, [&] { LoadTemplates(step.log, paths, run, texts); });
  Step(step, [&] { LoadTrailer(step.log, setup, texts); });
}

}  // namespace requests
