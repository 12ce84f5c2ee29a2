#include "requests/reqlist.h"

#include "platform/path.h"
#include "requests/helpers.h"
#include "requests/session.h"

namespace requests {

RefusalOutcome ApplyWholeRequestRefusals(RequestSession& s) {
  // The speed window refuses now.
  if (!s.refusalText.empty()) return RefusalOutcome::Refused;
  // Call cost.
  if (s.setup.maxCost < s.callCost) {
    s.refusalText +=
        s.Text(MessageId::kRefusalHead) + s.systemName + " " + s.Text(MessageId::kCostTooHigh);
    return RefusalOutcome::Refused;
  }
  // Request policy of the mailer.
  if (s.requestPolicy == 1 && !s.listed) {
    s.refusalText +=
        s.Text(MessageId::kRefusalHead) + " " + s.systemName + " " + s.Text(MessageId::kNotListed);
    return RefusalOutcome::Refused;
  }
  if (s.requestPolicy == 2) {
    s.refusalText +=
        s.Text(MessageId::kRefusalHead) + s.systemName + s.Text(MessageId::kNoRequestsAtAll);
    return RefusalOutcome::Refused;
  }
  // Calls per day.
  if (s.node.callsToday > s.callsPerDay) {
    s.report += s.Text(MessageId::kDayLimitReached) + NumText(s.callsPerDay) + " calls" + kCrLf;
    return RefusalOutcome::CallsUsedUp;
  }
  // Minimum speed.
  if (int32_t{s.cps} < int32_t{s.minCps}) {
    s.refusalText += s.Text(MessageId::kTooSlow);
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

void LoadMagicList(RequestSession& s) {
  s.magic.clear();
  std::string field = s.secured ? s.setup.securedMagicList : s.setup.magicList;
  std::string name = platform::ToDosForm(CleanCutNulInPlace(field));
  if (name.empty() || !FileExists(name)) return;
  platform::File f;
  OpenDataFile(s, name, kReadLinesShared, f);
  while (!f.Eof() && s.magic.size() < kMaxMagicEntries) {
    std::string entry;
    if (MagicEntryFromLine(f.LineInput(), entry)) s.magic.push_back(entry);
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
  formats::NodeStatsRecord& r = s.node;
  auto command = [&] { s.handled = true; };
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
    if (!s.helpFilePath.empty()) WriteResponseLine(s, s.responsePrefix, s.helpFilePath);
    s.report += "%HELP" + std::string(9, ' ') + s.helpName + kCrLf;
    command();
  } else if (key == "%HIT") {
    if (s.setup.hitEnabled == 1) {
      std::string field = s.setup.hitListFile;
      std::string hit = platform::ToDosForm(CleanCutNulInPlace(field));
      if (!hit.empty()) WriteResponseLine(s, s.responsePrefix, hit);
      s.report += "HITLIST " + hit + kCrLf;
      command();
    }
  } else if (key == "-%TI") {
    r.ticFlag = "N";
    command();
  } else if (key == "-%BB") {
    r.filesBbsFlag = "N";
    s.runFilesBbsFlag = "N";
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
    s.runFilesBbsFlag = "Y";
    command();
  } else {
    // A name line.
    if (s.count >= s.maxNames) {
      s.refusalText += std::string(kCrLf) + " " + s.Text(MessageId::kCallLimitReached) +
                       NumText(s.maxNames) + kCrLf;
      return false;
    }
    ++s.count;
    if (static_cast<int>(s.names.size()) <= s.count) s.names.resize(s.count + 1);
    std::string copy = line;
    s.names[s.count].name = UpperAscii(CleanCutNulInPlace(copy));
    s.names[s.count].password.clear();
  }
  return true;
}

void MovePasswordNamesToFront(RequestSession& s) {
  for (int i = 1; i <= s.count; ++i) {
    if (s.names[i].name.find(" !") == std::string::npos) continue;
    ++s.passwordCounter;
    std::swap(s.names[i], s.names[s.passwordCounter]);
  }
}

void ReadRequestList(RequestSession& s) {
  s.passwordCounter = 0;
  if (s.requestListPath.empty() || !FileExists(s.requestListPath)) {
    s.report += kCrLf + s.Text(MessageId::kNoRequestList) + kCrLf;
  } else {
    platform::File f;
    OpenDataFile(s, s.requestListPath, kReadLinesShared, f);
    while (!f.Eof()) {
      std::string line = BlankControls(f.LineInput());
      if (line.empty()) break;
      if (!ApplyRequestLine(s, line)) break;
    }
    f.Close();
  }
  MovePasswordNamesToFront(s);
  std::string pw = s.node.ticPassword;
  if (CleanCutNulInPlace(pw).empty()) {
    s.node.ticPassword = "NOPW";
    s.runTicPassword = "NOPW";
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
