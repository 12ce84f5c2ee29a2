#include "requests/reqlist.h"

#include "platform/path.h"
#include "requests/helpers.h"
#include "requests/session.h"

namespace requests {

RefusalOutcome ApplyWholeRequestRefusals(RequestSession& s) {
  // The speed window refuses now.
  if (!s.texts.refusal.empty()) return RefusalOutcome::Refused;
  // Call cost.
  if (s.setup.record.maxCost < s.caller.callCost) {
    s.texts.refusal += s.texts.Text(MessageId::kRefusalHead) + s.node.systemName + " " +
                       s.texts.Text(MessageId::kCostTooHigh);
    return RefusalOutcome::Refused;
  }
  // Request policy of the mailer.
  if (s.mailer.requestPolicy == 1 && !s.caller.listed) {
    s.texts.refusal += s.texts.Text(MessageId::kRefusalHead) + " " + s.node.systemName + " " +
                       s.texts.Text(MessageId::kNotListed);
    return RefusalOutcome::Refused;
  }
  if (s.mailer.requestPolicy == 2) {
    s.texts.refusal += s.texts.Text(MessageId::kRefusalHead) + s.node.systemName +
                       s.texts.Text(MessageId::kNoRequestsAtAll);
    return RefusalOutcome::Refused;
  }
  // Calls per day.
  if (s.node.record.callsToday > s.limits.callsPerDay) {
    s.outputs.report += s.texts.Text(MessageId::kDayLimitReached) + NumText(s.limits.callsPerDay) +
                        " calls" + kCrLf;
    return RefusalOutcome::CallsUsedUp;
  }
  // Minimum speed.
  if (int32_t{s.caller.cps} < int32_t{s.limits.minCps}) {
    s.texts.refusal += s.texts.Text(MessageId::kTooSlow);
    return RefusalOutcome::Refused;
  }
  return RefusalOutcome::Proceed;
}

bool MagicEntryFromLine(std::string line, std::string& entry) {
  size_t semicolon = line.find(';');
  if (semicolon != std::string::npos) line.resize(semicolon);
  if (line.find('>') != std::string::npos) return false;
  entry = CleanCutNulInPlace(line);
  return true;
}

void LoadMagicList(RunLog& log, const Caller& caller, const TaskSetup& setup,
                   RequestList& request) {
  request.magic.clear();
  std::string field = caller.secured ? setup.record.securedMagicList : setup.record.magicList;
  std::string name = platform::ToDosForm(CleanCutNulInPlace(field));
  if (name.empty() || !FileExists(name)) return;
  platform::File f;
  OpenDataFile(log, name, kTextReadShared, f);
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
  std::string v = line.size() > skip ? line.substr(skip) : std::string();
  v = Fit(v, width);
  if (!v.empty() && v[0] == '=') v = Fit(v.substr(1), width);
  return v;
}

}  // namespace

bool ApplyRequestLine(RequestSession& s, const std::string& line) {
  std::string key = UpperAscii(line.substr(0, 4));
  formats::NodeStatsRecord& r = s.node.record;
  auto command = [&] { s.request.handled = true; };
  if (key == "%NOM") {
    r.noReportFlag = "Y";
    command();
  } else if (key == "-%NO") {
    r.noReportFlag = "N";
    command();
  } else if (key == "%ARE") {
    if (line.find('=') != std::string::npos) r.ticArea = CommandValue(line, 6, 12);
    command();
  } else if (key == "%HEL") {
    if (!s.setup.helpFilePath.empty())
      WriteResponseLine(s.caller, s.outputs, s.mailer.responsePrefix, s.setup.helpFilePath);
    s.outputs.report += "%HELP" + std::string(9, ' ') + s.setup.helpName + kCrLf;
    command();
  } else if (key == "%HIT") {
    if (s.setup.record.hitEnabled == 1) {
      std::string field = s.setup.record.hitListFile;
      std::string hit = platform::ToDosForm(CleanCutNulInPlace(field));
      if (!hit.empty()) WriteResponseLine(s.caller, s.outputs, s.mailer.responsePrefix, hit);
      s.outputs.report += "HITLIST " + hit + kCrLf;
      command();
    }
  } else if (key == "-%TI") {
    r.ticFlag = "N";
    command();
  } else if (key == "-%BB") {
    r.filesBbsFlag = "N";
    s.node.runFilesBbsFlag = "N";
    command();
  } else if (key == "%CRC") {
    r.crcFlag = "Y";
    command();
  } else if (key == "-%CR") {
    r.crcFlag = "N";
    command();
  } else if (key == "%TIC") {
    r.ticFlag = "Y";
    command();
  } else if (key == "%PAS") {
    if (line.find('=') != std::string::npos) r.ticPassword = UpperAscii(CommandValue(line, 10, 8));
    command();
  } else if (key == "%BBS") {
    r.filesBbsFlag = "Y";
    s.node.runFilesBbsFlag = "Y";
    command();
  } else {
    // A name line.
    if (s.request.count >= s.mailer.maxNames) {
      s.texts.refusal += std::string(kCrLf) + " " + s.texts.Text(MessageId::kCallLimitReached) +
                         NumText(s.mailer.maxNames) + kCrLf;
      return false;
    }
    ++s.request.count;
    if (static_cast<int>(s.request.names.size()) <= s.request.count)
      s.request.names.resize(s.request.count + 1);
    std::string copy = line;
    s.request.names[s.request.count].name = UpperAscii(CleanCutNulInPlace(copy));
    s.request.names[s.request.count].password.clear();
  }
  return true;
}

void MovePasswordNamesToFront(RequestList& request) {
  for (int i = 1; i <= request.count; ++i) {
    if (request.names[i].name.find(" !") == std::string::npos) continue;
    ++request.passwordCounter;
    std::swap(request.names[i], request.names[request.passwordCounter]);
  }
}

void ReadRequestList(RequestSession& s) {
  s.request.passwordCounter = 0;
  if (s.caller.requestListPath.empty() || !FileExists(s.caller.requestListPath)) {
    s.outputs.report += kCrLf + s.texts.Text(MessageId::kNoRequestList) + kCrLf;
  } else {
    platform::File f;
    OpenDataFile(s.log, s.caller.requestListPath, kTextReadShared, f);
    while (!f.Eof()) {
      std::string line = BlankControls(f.LineInput());
      if (line.empty()) break;
      if (!ApplyRequestLine(s, line)) break;
    }
    f.Close();
  }
  MovePasswordNamesToFront(s.request);
  std::string pw = s.node.record.ticPassword;
  if (CleanCutNulInPlace(pw).empty()) {
    s.node.record.ticPassword = "NOPW";
    s.node.runTicPassword = "NOPW";
  }
}

void RemoveDuplicateNames(std::vector<RequestedName>& names, int count) {
  if (static_cast<int>(names.size()) <= count) names.resize(count + 1);
  for (int i = count - 1; i >= 1; --i) {
    if (names[i].name.empty() || names[i].name == names[i + 1].name) {
      // The name that stays keeps a password the one removed carried.
      if (!names[i].name.empty() && names[i + 1].password.empty())
        names[i + 1].password = names[i].password;
      for (int j = i; j < count; ++j) names[j] = names[j + 1];
      names[count] = RequestedName{};
    }
  }
}

}  // namespace requests
