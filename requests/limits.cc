#include "requests/limits.h"

#include <cmath>

#include "formats/field.h"
#include "formats/text_lines.h"
#include "platform/file.h"
#include "requests/helpers.h"
#include "requests/session.h"

namespace requests {

int32_t KilobytesOf(int32_t size) {
  return static_cast<int32_t>(std::floor((static_cast<double>(size) + 512.0) / 1024.0));
}

int32_t MinutesOf(int32_t size, int16_t cps) {
  int32_t rate = cps > 0 ? cps : 30;
  return static_cast<int32_t>(std::floor(static_cast<double>(size) / (rate * 60.0) + 0.5));
}

int32_t AllowanceUnits(int32_t size, int16_t divisor) {
  double k = std::floor(static_cast<double>(size) / 1024.0 + 0.5);
  int32_t d = divisor == 0 ? 30000 : divisor;
  return static_cast<int32_t>(std::floor(k / d + 0.5));
}

bool AlreadyReceived(RequestSession& s, std::string_view fullPath) {
  std::string address = UpperAscii(s.callerMainAddress);
  RequestSession::ReceivedBefore& known = s.receivedBefore;
  if (!known.loaded || known.address != address) {
    // Read once per call (a missing file holds nothing); a file that could
    // not be read whole is read again at the next candidate.
    known = {};
    RequestSession::ReceivedBefore fresh;
    fresh.address = address;
    platform::File f;
    if (FileExists(s.rqPath)) OpenDataFile(s, s.rqPath, kReadLinesShared, f);
    if (f.IsOpen())
      f.ForEachTextLine([&](std::string_view line) {
        // Other callers' lines (most of them) are passed over by their first
        // bytes, before they are taken apart.
        if (line.size() < address.size() ||
            (line.size() > address.size() && line[address.size()] != ' '))
          return;
        for (size_t i = 0; i < address.size(); ++i) {
          char c = line[i];
          if (formats::UpperAsciiChar(c) != address[i]) return;
        }
        formats::SentFileLine sent = formats::SentFileLine::Parse(line);
        if (UpperAscii(sent.address) == address) fresh.paths.insert(UpperAscii(sent.path));
      });
    fresh.loaded = true;
    known = std::move(fresh);
  }
  return known.paths.count(UpperAscii(fullPath)) != 0;
}

void CheckLimits(RequestSession& s, std::string_view fullPath, int32_t size) {
  s.refused = false;
  // Received before: sent again, not booked.
  if (AlreadyReceived(s, fullPath)) {
    s.report += s.Text(MessageId::kSentBefore) + kCrLf;
    return;
  }
  formats::NodeStatsRecord& r = s.node;
  int32_t kb = KilobytesOf(size);
  int32_t minutes = MinutesOf(size, s.cps);
  auto refuse = [&](const std::string& text) {
    s.report += text + kCrLf;
    s.refused = true;
  };
  // Per day.
  if (int64_t{r.filesToday} + 1 > s.filesPerDay)
    return refuse(s.Text(MessageId::kDayLimitReached) + NumText(s.filesPerDay) + "files");
  if (int64_t{r.kbToday} + kb > s.kbPerDay)
    return refuse(s.Text(MessageId::kDayLimitReached) + NumText(s.kbPerDay) + "kB");
  if (int64_t{r.minutesToday} + minutes > s.minutesPerDay)
    return refuse(s.Text(MessageId::kDayLimitReached) + NumText(s.minutesPerDay) + " min");
  // Per call.
  if (int64_t{s.filesThisCall} + 1 > s.filesPerCall)
    return refuse(s.Text(MessageId::kCallLimitReached) + NumText(s.filesPerCall) + "files");
  if (int64_t{s.kbThisCall} + kb > s.kbPerCall)
    return refuse(s.Text(MessageId::kCallLimitReached) + NumText(s.kbPerCall) + "kB");
  // Allowance.
  bool allowanceOn = UpperAscii(s.setup.allowanceCheck.substr(0, 1)) == "Y";
  int32_t units = AllowanceUnits(size, s.setup.allowanceDivisor);
  if (allowanceOn && static_cast<double>(size) / 1024.0 > s.setup.allowanceThreshold &&
      int64_t{r.allowance} - units < 0)
    return refuse(s.Text(MessageId::kAllowanceExceeded));
  // Minutes left in this call.
  if (int64_t{s.minutesPerCall} - minutes < 0)
    return refuse(s.Text(MessageId::kTimePerCallExceeded) + NumText(s.minutesPerCallAtStart) +
                  "min/call");
  // Booking.
  s.minutesThisCall = Clamp16(int64_t{s.minutesThisCall} + minutes);
  r.minutesToday = Clamp16(int64_t{r.minutesToday} + minutes);
  s.minutesPerCall = Clamp32(int64_t{s.minutesPerCall} - minutes);
  r.kbToday = Clamp32(int64_t{r.kbToday} + kb);
  s.kbThisCall = Clamp32(int64_t{s.kbThisCall} + kb);
  r.filesToday = Clamp16(int64_t{r.filesToday} + 1);
  if (allowanceOn) r.allowance = Clamp16(int64_t{r.allowance} - units);
  s.filesThisCall = Clamp16(int64_t{s.filesThisCall} + 1);
}

}  // namespace requests
