/*
 * Decides whether a request is served at all and turns the caller's request list into names to
 * search for. Each list line is either a %-command, which changes the caller's record or offers a
 * file, or a name that takes the next slot. Slots count from 1, and slot 0 stays unused. After
 * reading, names with a password mark are moved to the front. Refusals collect in the shared
 * refusal text, which the report prints after its file lines.
 */
#include "requests/reqlist.h"

#include <optional>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/path.h"
#include "requests/data_file.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/response_list.h"
#include "requests/session.h"
#include "shared/open_specs.h"

namespace requests {

namespace {

// The refusal text of the call cost or of the mailer's request policy, or
// none.
std::optional<std::string> CostOrPolicyRefusal(const TaskSetup& setup, const MailerContext& mailer,
                                               const Caller& caller, const std::string& systemName,
                                               const Texts& texts) {
  const std::string& head = texts.Text(MessageId::kRefusalHead);
  // A cost equal to the maximum still passes: with a maximum of 10, a call costing 10 is served
  // and one costing 11 is refused.
  if (setup.record.maxCost < caller.callCost)
    return head + systemName + " " + texts.Text(MessageId::kCostTooHigh);
  if (mailer.requestPolicy == 1 && !caller.listed)
    return head + " " + systemName + " " + texts.Text(MessageId::kNotListed);
  if (mailer.requestPolicy == 2) return head + systemName + texts.Text(MessageId::kNoRequestsAtAll);
  return std::nullopt;
}

}  // namespace

// The first test that matches decides, so a caller gets one reason even when several apply.
RefusalOutcome ApplyWholeRequestRefusals(const TaskSetup& setup, const MailerContext& mailer,
                                         const Caller& caller, const NodeState& node,
                                         const Limits& limits, Texts& texts, std::string& report) {
  // The speed window refuses now.
  if (!texts.refusal.empty()) return RefusalOutcome::Refused;
  if (std::optional<std::string> text =
          CostOrPolicyRefusal(setup, mailer, caller, node.systemName, texts)) {
    texts.refusal += *text;
    return RefusalOutcome::Refused;
  }
  // Calls per day.
  if (node.record.callsToday > limits.callsPerDay) {
    // The record has already counted the present call, so with a limit of 3 the third call passes
    // and the fourth stops here. This text goes straight into the report and the refusal text
    // stays empty; the separate outcome tells the two cases apart.
    report += texts.Text(MessageId::kDayLimitReached) + formats::NumText(limits.callsPerDay) +
              " calls" + kCrLf;
    return RefusalOutcome::CallsUsedUp;
  }
  // Minimum speed.
  if (int32_t{caller.cps} < int32_t{limits.minCps}) {
    texts.refusal += texts.Text(MessageId::kTooSlow);
    return RefusalOutcome::Refused;
  }
  return RefusalOutcome::Proceed;
}

bool MagicEntryFromLine(std::string line, std::string& entry) {
  size_t semicolon = line.find(';');
  if (semicolon != std::string::npos) line.resize(semicolon);
  // Tested after the comment is cut off, so a ">" behind the semicolon does not reject the line.
  // On rejection `entry` is left as it was.
  if (line.find('>') != std::string::npos) return false;
  entry = formats::CleanCutNulInPlace(line);
  return true;
}

void LoadMagicList(RunLog& log, const Caller& caller, const TaskSetup& setup,
                   RequestList& request) {
  // Cleared before the early return, so an unset name or an absent file leaves an empty list
  // instead of the previous one.
  request.magic.clear();
  std::string field = caller.secured ? setup.record.securedMagicList : setup.record.magicList;
  std::string name = platform::ToDosForm(formats::CleanCutNulInPlace(field));
  if (name.empty() || !FileExists(name)) return;
  platform::File f;
  OpenDataFile(log, name, shared::kTextReadShared, f);
  while (!f.Eof() && request.magic.size() < kMaxMagicEntries) {
    std::string entry;
    if (MagicEntryFromLine(f.LineInput(), entry)) request.magic.push_back(entry);
  }
  f.Close();
}

namespace {

// "%AREA=..." and "%PASSWORD=...": the line without its first `skip`
// characters, cut or padded to `width`; a leading "=" is removed.
std::string CommandValue(const std::string& line, size_t skip, size_t width) {
  // "%AREA=NEWS" with a skip of 6 leaves "NEWS". "%AREA =NEWS" leaves "=NEWS", and the step below
  // drops the "=".
  std::string v = line.size() > skip ? line.substr(skip) : std::string();
  v = formats::Fit(v, width);
  if (!v.empty() && v[0] == '=') v = formats::Fit(v.substr(1), width);
  return v;
}

// The %-commands that switch one of the caller's options.  False when
// `key` is none of them.
bool ApplySwitchCommand(const std::string& key, NodeState& node) {
  // Keys are the first four characters in upper case, so the forms with a leading minus keep just
  // two letters: "-%TIC" arrives as "-%TI". The FILES.BBS switch sets the run's flag together with
  // the record's, because the run's flag decides whether this call's sent-files list is offered.
  formats::NodeStatsRecord& r = node.record;
  if (key == "%NOM") r.noReportFlag = "Y";
  else if (key == "-%NO") r.noReportFlag = "N";
  else if (key == "-%TI") r.ticFlag = "N";
  else if (key == "-%BB") r.filesBbsFlag = node.runFilesBbsFlag = "N";
  else if (key == "%CRC") r.crcFlag = "Y";
  else if (key == "-%CR") r.crcFlag = "N";
  else if (key == "%TIC") r.ticFlag = "Y";
  else if (key == "%BBS") r.filesBbsFlag = node.runFilesBbsFlag = "Y";
  else return false;
  return true;
}

// %AREA and %PASSWORD: the TIC area and password, when the line gives a
// value after "=".  False when `key` is neither.
bool ApplyValueCommand(const std::string& key, const std::string& line,
                       formats::NodeStatsRecord& r) {
  // Without "=" the stored value stays, but the line still counts as a command and is not taken
  // for a file name.
  const bool valueGiven = line.find('=') != std::string::npos;
  if (key == "%ARE") {
    if (valueGiven) r.ticArea = CommandValue(line, 6, 12);
    return true;
  }
  if (key == "%PAS") {
    if (valueGiven) r.ticPassword = formats::UpperAscii(CommandValue(line, 10, 8));
    return true;
  }
  return false;
}

// %HELP: the help file is offered and named in the report.
void OfferHelpFile(const TaskSetup& setup, const Caller& caller, const MailerContext& mailer,
                   Outputs& out) {
  if (!setup.helpFilePath.empty())
    WriteResponseLine(caller, out, mailer.responsePrefix, setup.helpFilePath);
  out.report += "%HELP" + std::string(9, ' ') + setup.helpName + kCrLf;
}

// %HITLIST: the hit list is offered and named in the report when the task
// has it on.  True when it was.
bool OfferHitList(const TaskSetup& setup, const Caller& caller, const MailerContext& mailer,
                  Outputs& out) {
  // With the hit list off the request is not marked as handled, yet the line is still consumed and
  // does not become a name.
  if (setup.record.hitEnabled != 1) return false;
  std::string field = setup.record.hitListFile;
  std::string hit = platform::ToDosForm(formats::CleanCutNulInPlace(field));
  if (!hit.empty()) WriteResponseLine(caller, out, mailer.responsePrefix, hit);
  out.report += "HITLIST " + hit + kCrLf;
  return true;
}

// A name line: the name takes the next slot, upper case, without a
// password yet.  False when the list is full; the refusal says so.
bool AddRequestedName(const MailerContext& mailer, const std::string& line, Texts& texts,
                      RequestList& request) {
  // With a maximum of 20 the 21st name is refused. The false result ends the reading, so this text
  // is added once and later lines, commands included, are not looked at.
  if (request.count >= mailer.maxNames) {
    texts.refusal += std::string(kCrLf) + " " + texts.Text(MessageId::kCallLimitReached) +
                     formats::NumText(mailer.maxNames) + kCrLf;
    return false;
  }
  ++request.count;
  // Slots are numbered from 1, so the vector needs one element more than the count.
  if (static_cast<int>(request.names.size()) <= request.count)
    request.names.resize(request.count + 1);
  std::string copy = line;
  request.names[request.count].name = formats::UpperAscii(formats::CleanCutNulInPlace(copy));
  request.names[request.count].password.clear();
  return true;
}

}  // namespace

bool ApplyRequestLine(const TaskSetup& setup, const MailerContext& mailer, const Caller& caller,
                      NodeState& node, RequestList& request, Texts& texts, Outputs& out,
                      const std::string& line) {
  const std::string key = formats::UpperAscii(line.substr(0, 4));
  if (ApplySwitchCommand(key, node) || ApplyValueCommand(key, line, node.record)) {
    request.handled = true;
  } else if (key == "%HEL") {
    OfferHelpFile(setup, caller, mailer, out);
    request.handled = true;
  } else if (key == "%HIT") {
    if (OfferHitList(setup, caller, mailer, out)) request.handled = true;
  } else {
    return AddRequestedName(mailer, line, texts, request);
  }
  return true;
}

// The counter must be 0 on entry. It never passes `i`, so a swap moves back a name that was
// already examined. "A", "B !x", "C !y" becomes "B !x", "C !y", "A". Names without a mark may
// change their order.
void MovePasswordNamesToFront(RequestList& request) {
  for (int i = 1; i <= request.count; ++i) {
    if (request.names[i].name.find(" !") == std::string::npos) continue;
    ++request.passwordCounter;
    std::swap(request.names[i], request.names[request.passwordCounter]);
  }
}

void ReadRequestList(RunLog& log, const TaskSetup& setup, const MailerContext& mailer,
                     const Caller& caller, NodeState& node, RequestList& request, Texts& texts,
                     Outputs& out) {
  request.passwordCounter = 0;
  if (caller.requestListPath.empty() || !FileExists(caller.requestListPath)) {
    out.report += kCrLf + texts.Text(MessageId::kNoRequestList) + kCrLf;
  } else {
    platform::File f;
    OpenDataFile(log, caller.requestListPath, shared::kTextReadShared, f);
    while (!f.Eof()) {
      std::string line = formats::BlankControls(f.LineInput());
      // An empty line ends the list, even when more lines follow.
      if (line.empty()) break;
      if (!ApplyRequestLine(setup, mailer, caller, node, request, texts, out, line)) break;
    }
    f.Close();
  }
  MovePasswordNamesToFront(request);
  std::string pw = node.record.ticPassword;
  // The cleaning works in place, so it is given a copy. A blank password becomes "NOPW" in both
  // the record and this run.
  if (formats::CleanCutNulInPlace(pw).empty()) {
    node.record.ticPassword = "NOPW";
    node.runTicPassword = "NOPW";
  }
}

// Compares neighbours only, so equal names must stand next to each other to be found. `count` is a
// copy: the caller's total stays the same and the freed slots at the end become empty names.
void RemoveDuplicateNames(std::vector<RequestedName>& names, int count) {
  if (static_cast<int>(names.size()) <= count) names.resize(count + 1);
  // Running from the back keeps the shift from skipping a slot. With "A", "A", "B" and a count of
  // 3, slots 2 and 3 differ, then slot 1 equals slot 2, and the result is "A", "B", empty.
  for (int i = count - 1; i >= 1; --i) {
    if (names[i].name.empty() || names[i].name == names[i + 1].name) {
      // The name that stays keeps a password the one removed carried.
      if (!names[i].name.empty() && names[i + 1].password.empty())
        names[i + 1].password = names[i].password;
      // Closes the gap at `i`; the last slot would otherwise hold its name twice, so it is emptied
      // next.
      for (int j = i; j < count; ++j) names[j] = names[j + 1];
      names[count] = RequestedName{};
    }
  }
}

}  // namespace requests
