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

bool AlreadyReceived(RunLog& log, const RunPaths& paths, const Caller& caller,
                     ReceivedBefore& known, std::string_view fullPath) {
  std::string address = UpperAscii(caller.mainAddress);
  if (!known.loaded || known.address != address) {
    // Read once per call (a missing file holds nothing); a file that could
    // not be read whole is read again at the next candidate.
    known = {};
    ReceivedBefore fresh;
    fresh.address = address;
    platform::File f;
    if (FileExists(paths.rqPath)) OpenDataFile(log, paths.rqPath, kTextReadShared, f);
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
  s.search.refused = false;
  // Received before: sent again, not booked.
  if (AlreadyReceived(s.log, s.paths, s.caller, s.receivedBefore, fullPath)) {
    s.outputs.report += s.texts.Text(MessageId::kSentBefore) + kCrLf;
    return;
  }
  formats::NodeStatsRecord& r = s.node.record;
  int32_t kb = KilobytesOf(size);
  int32_t minutes = MinutesOf(size, s.caller.cps);
  auto refuse = [&](const std::string& text) {
    s.outputs.report += text + kCrLf;
    s.search.refused = true;
  };
  // Per day.
  if (int64_t{r.filesToday} + 1 > s.limits.filesPerDay)
    return refuse(s.texts.Text(MessageId::kDayLimitReached) + NumText(s.limits.filesPerDay) +
                  "files");
  if (int64_t{r.kbToday} + kb > s.limits.kbPerDay)
    return refuse(s.texts.Text(MessageId::kDayLimitReached) + NumText(s.limits.kbPerDay) + "kB");
  if (int64_t{r.minutesToday} + minutes > s.limits.minutesPerDay)
    return refuse(s.texts.Text(MessageId::kDayLimitReached) + NumText(s.limits.minutesPerDay) +
                  " min");
  // Per call.
  if (int64_t{s.totals.filesThisCall} + 1 > s.limits.filesPerCall)
    return refuse(s.texts.Text(MessageId::kCallLimitReached) + NumText(s.limits.filesPerCall) +
                  "files");
  if (int64_t{s.totals.kbThisCall} + kb > s.limits.kbPerCall)
    return refuse(s.texts.Text(MessageId::kCallLimitReached) + NumText(s.limits.kbPerCall) + "kB");
  // Allowance.
  bool allowanceOn = UpperAscii(s.setup.record.allowanceCheck.substr(0, 1)) == "Y";
  int32_t units = AllowanceUnits(size, s.setup.record.allowanceDivisor);
  if (allowanceOn && static_cast<double>(size) / 1024.0 > s.setup.record.allowanceThreshold &&
      int64_t{r.allowance} - units < 0)
    return refuse(s.texts.Text(MessageId::kAllowanceExceeded));
  // Minutes left in this call.
  if (int64_t{s.limits.minutesPerCall} - minutes < 0)
    return refuse(s.texts.Text(MessageId::kTimePerCallExceeded) +
                  NumText(s.limits.minutesPerCallAtStart) + "min/call");
  // Booking.
  s.totals.minutesThisCall = Clamp16(int64_t{s.totals.minutesThisCall} + minutes);
  r.minutesToday = Clamp16(int64_t{r.minutesToday} + minutes);
  s.limits.minutesPerCall = Clamp32(int64_t{s.limits.minutesPerCall} - minutes);
  r.kbToday = Clamp32(int64_t{r.kbToday} + kb);
  s.totals.kbThisCall = Clamp32(int64_t{s.totals.kbThisCall} + kb);
  r.filesToday = Clamp16(int64_t{r.filesToday} + 1);
  if (allowanceOn) r.allowance = Clamp16(int64_t{r.allowance} - units);
  s.totals.filesThisCall = Clamp16(int64_t{s.totals.filesThisCall} + 1);
}

}  // namespace requests
