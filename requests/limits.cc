#include "requests/limits.h"

#include <cmath>
#include <optional>

#include "formats/address.h"
#include "formats/field.h"
#include "formats/text_lines.h"
#include "formats/text_rules.h"
#include "platform/file.h"
#include "platform/path.h"
#include "requests/data_file.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/session.h"
#include "requests/step.h"
#include "shared/open_specs.h"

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
  std::string address = formats::UpperAscii(caller.mainAddress);
  if (!known.loaded || known.address != address) {
    // Read once per call (a missing file holds nothing); a file that could
    // not be read whole is read again at the next candidate.
    known = {};
    ReceivedBefore fresh;
    fresh.address = address;
    platform::File f;
    if (FileExists(paths.rqPath)) OpenDataFile(log, paths.rqPath, shared::kTextReadShared, f);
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
        if (formats::UpperAscii(sent.address) == address)
          fresh.paths.insert(formats::UpperAscii(sent.path));
      });
    fresh.loaded = true;
    known = std::move(fresh);
  }
  return known.paths.count(formats::UpperAscii(fullPath)) != 0;
}

SpeedWindowOutcome EvaluateSpeedWindow(const std::vector<std::string>& lines,
                                       std::string_view timeNow, int32_t percentage) {
  SpeedWindowOutcome out;
  out.percentage = percentage;
  auto column = [](const std::string& line, size_t from, size_t width) {
    return from < line.size() ? line.substr(from, width) : std::string();
  };
  for (const std::string& line : lines) {
    std::string start = column(line, 0, 5);
    std::string end = column(line, 6, 5);
    if (!(timeNow > std::string_view(start) && timeNow < std::string_view(end))) continue;
    int32_t pct = formats::DecimalValue(column(line, 12, 3));
    if (pct == 0) {
      out.refused = true;
      break;
    }
    out.percentage = pct;
  }
  return out;
}

namespace {

// The speed window of the caller's speed (or the task's speed-window file):
// the percentage of the limits, or the refusal of a window at 0 %.
void ApplySpeedWindow(RunLog& log, const RunPaths& paths, const Invocation& run,
                      const Caller& caller, TaskSetup& setup, Limits& limits, Texts& texts) {
  std::string path = paths.homeDir + caller.speedText + ".df" + run.taskText;
  if (!FileExists(path)) {
    std::string name = setup.record.speedWindowFile;
    std::string clean = formats::CleanCutNulInPlace(name);
    setup.record.speedWindowFile = name;
    path = platform::ToDosForm(clean);
    if (path.empty() || !FileExists(path)) return;
  }
  SpeedWindowOutcome w =
      EvaluateSpeedWindow(ReadTextLines(log, path), NowTime(), limits.percentage);
  limits.percentage = w.percentage;
  if (w.refused) texts.refusal += kCrLf + texts.Text(MessageId::kSpeedWindowClosed) + kCrLf;
}

}  // namespace

void TakeSpeedLimits(StepContext& step, const Invocation& run, const RunPaths& paths,
                     const Caller& caller, TaskSetup& setup, Limits& limits, Texts& texts) {
  limits.minCps =
      formats::Clamp16(static_cast<int64_t>(std::nearbyint(setup.record.minimumSpeed / 10.0)));
  Step(step, [&] { ApplySpeedWindow(step.log, paths, run, caller, setup, limits, texts); });
}

int64_t ScaleLimit(int64_t value, int32_t percentage) {
  // value / 100 * percentage rounded down, in whole numbers: a binary
  // fraction would turn 29 at 100 % into 28.999... and so 28.
  int64_t product = value * int64_t{percentage};
  int64_t quotient = product / 100;
  if (product % 100 != 0 && product < 0) --quotient;
  return quotient;
}

// The task's limits at the percentage of the speed window.
void ScaleTaskLimits(const TaskSetup& setup, Limits& limits) {
  int32_t p = limits.percentage;
  limits.kbPerCall = formats::Clamp32(ScaleLimit(setup.record.kbPerCall, p));
  limits.kbPerDay = formats::Clamp32(ScaleLimit(setup.record.kbPerDay, p));
  limits.callsPerDay = formats::Clamp16(ScaleLimit(setup.record.callsPerDay, p));
  limits.minutesPerDay = formats::Clamp16(ScaleLimit(setup.record.minutesPerDay, p));
  limits.filesPerDay = formats::Clamp16(ScaleLimit(setup.record.filesPerDay, p));
  limits.filesPerCall = formats::Clamp16(ScaleLimit(setup.record.filesPerCall, p));
  limits.minutesPerCall = formats::Clamp32(ScaleLimit(limits.minutesPerCall, p));
}

namespace {

// What a file costs the caller.
struct FileCost {
  int32_t size = 0;
  int32_t kb = 0;
  int32_t minutes = 0;
  int32_t allowanceUnits = 0;
};

FileCost CostOf(int32_t size, const Caller& caller, const TaskSetup& setup) {
  return {size, KilobytesOf(size), MinutesOf(size, caller.cps),
          AllowanceUnits(size, setup.record.allowanceDivisor)};
}

bool AllowanceOn(const TaskSetup& setup) {
  return formats::UpperAscii(setup.record.allowanceCheck.substr(0, 1)) == "Y";
}

// The refusal text of the day's limits, or none when the file fits them.
std::optional<std::string> DayLimitRefusal(const Texts& texts, const Limits& limits,
                                           const formats::NodeStatsRecord& r,
                                           const FileCost& cost) {
  const std::string& reached = texts.Text(MessageId::kDayLimitReached);
  if (int64_t{r.filesToday} + 1 > limits.filesPerDay)
    return reached + formats::NumText(limits.filesPerDay) + "files";
  if (int64_t{r.kbToday} + cost.kb > limits.kbPerDay)
    return reached + formats::NumText(limits.kbPerDay) + "kB";
  if (int64_t{r.minutesToday} + cost.minutes > limits.minutesPerDay)
    return reached + formats::NumText(limits.minutesPerDay) + " min";
  return std::nullopt;
}

// The refusal text of the call's limits, or none when the file fits them.
std::optional<std::string> CallLimitRefusal(const Texts& texts, const Limits& limits,
                                            const CallTotals& totals, const FileCost& cost) {
  const std::string& reached = texts.Text(MessageId::kCallLimitReached);
  if (int64_t{totals.filesThisCall} + 1 > limits.filesPerCall)
    return reached + formats::NumText(limits.filesPerCall) + "files";
  if (int64_t{totals.kbThisCall} + cost.kb > limits.kbPerCall)
    return reached + formats::NumText(limits.kbPerCall) + "kB";
  return std::nullopt;
}

// The refusals of the allowance (for a file above the threshold, when the
// task tests it) and of the minutes left in this call.
std::optional<std::string> AllowanceOrTimeRefusal(const Texts& texts, const TaskSetup& setup,
                                                  const Limits& limits,
                                                  const formats::NodeStatsRecord& r,
                                                  const FileCost& cost) {
  if (AllowanceOn(setup) &&
      static_cast<double>(cost.size) / 1024.0 > setup.record.allowanceThreshold &&
      int64_t{r.allowance} - cost.allowanceUnits < 0)
    return texts.Text(MessageId::kAllowanceExceeded);
  if (int64_t{limits.minutesPerCall} - cost.minutes < 0)
    return texts.Text(MessageId::kTimePerCallExceeded) +
           formats::NumText(limits.minutesPerCallAtStart) + "min/call";
  return std::nullopt;
}

// The file is booked on the call, the day and the allowance.
void BookFile(const FileCost& cost, bool allowanceOn, Limits& limits, CallTotals& totals,
              formats::NodeStatsRecord& r) {
  totals.minutesThisCall = formats::Clamp16(int64_t{totals.minutesThisCall} + cost.minutes);
  r.minutesToday = formats::Clamp16(int64_t{r.minutesToday} + cost.minutes);
  limits.minutesPerCall = formats::Clamp32(int64_t{limits.minutesPerCall} - cost.minutes);
  r.kbToday = formats::Clamp32(int64_t{r.kbToday} + cost.kb);
  totals.kbThisCall = formats::Clamp32(int64_t{totals.kbThisCall} + cost.kb);
  r.filesToday = formats::Clamp16(int64_t{r.filesToday} + 1);
  if (allowanceOn) r.allowance = formats::Clamp16(int64_t{r.allowance} - cost.allowanceUnits);
  totals.filesThisCall = formats::Clamp16(int64_t{totals.filesThisCall} + 1);
}

}  // namespace

void CheckLimits(RequestSession& s, std::string_view fullPath, int32_t size) {
  s.search.refused = false;
  // Received before: sent again, not booked.  A log that cannot be read
  // (an error the handler resumes) holds nothing: the tests below apply.
  bool received = false;
  Step(s.step, [&] {
    received = AlreadyReceived(s.step.log, s.paths, s.caller, s.receivedBefore, fullPath);
  });
  if (received) {
    s.outputs.report += s.texts.Text(MessageId::kSentBefore) + kCrLf;
    return;
  }
  const FileCost cost = CostOf(size, s.caller, s.setup);
  std::optional<std::string> refusal = DayLimitRefusal(s.texts, s.limits, s.node.record, cost);
  if (!refusal) refusal = CallLimitRefusal(s.texts, s.limits, s.totals, cost);
  if (!refusal) refusal = AllowanceOrTimeRefusal(s.texts, s.setup, s.limits, s.node.record, cost);
  if (refusal) {
    s.outputs.report += *refusal + kCrLf;
    s.search.refused = true;
    return;
  }
  BookFile(cost, AllowanceOn(s.setup), s.limits, s.totals, s.node.record);
}

}  // namespace requests
