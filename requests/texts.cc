#include "requests/texts.h"

#include <array>
#include <cmath>
#include <span>

#include "formats/address.h"
#include "platform/dir.h"
#include "platform/path.h"
#include "requests/helpers.h"
#include "requests/session.h"

namespace requests {

namespace {

enum Prep : unsigned {
  kRaw = 0,
  kClean = 1,
  kBlanks = 2,       // a blank before and after
  kLineBefore = 4,
  kLineAfter = 8,
  kBar = 16,         // "|" becomes CR
};

struct TextSlot {
  int position;
  int length;
  unsigned prep;
};

constexpr TextSlot kSlots[] = {
    {1, 10, kClean | kBlanks},
    {11, 10, kClean | kBlanks},
    {21, 20, kRaw},
    {41, 60, kClean},
    {101, 40, kClean},
    {141, 30, kClean},
    {171, 40, kClean},
    {211, 70, kClean},
    {281, 50, kClean},
    {331, 40, kClean},
    {371, 50, kClean},
    {421, 60, kClean},
    {481, 170, kClean | kLineBefore | kLineAfter | kBar},
    {651, 90, kClean | kLineBefore | kLineAfter | kBar},
    {741, 30, kClean},
    {771, 100, kClean | kLineAfter | kBar},
    {871, 50, kClean},
    {921, 80, kClean | kLineBefore | kLineAfter | kBar},
    {1001, 50, kClean | kLineAfter},
    {1051, 60, kClean | kLineAfter},
    {1111, 70, kClean | kLineBefore | kLineAfter},
    {1181, 50, kClean | kLineBefore},
    {1231, 80, kClean | kLineBefore | kLineAfter},
    {1311, 70, kClean | kLineBefore},
    {1381, 70, kClean | kLineBefore},
    {1451, 80, kClean | kLineAfter},
    {1531, 40, kClean},
    {1571, 80, kClean},
    {1651, 50, kClean},
    {1701, 20, kClean},
    {1721, 20, kRaw},
    {1741, 20, kRaw},
    {1761, 20, kRaw},
    {1781, 20, kRaw},
    {1801, 20, kRaw},
    {1821, 20, kRaw},
    {1841, 20, kRaw},
    {1861, 14, kClean},
    {1881, 14, kClean},
    {1901, 19, kClean},
    {1921, 19, kClean},
    {1941, 25, kClean | kLineBefore | kLineAfter},
    {1971, 10, kClean},
    {1981, 40, kClean},
    {2021, 70, kClean | kLineAfter},
    {2092, 69, kClean},
    {2161, 60, kClean},
};

}  // namespace

std::vector<MessageTextSlot> MessageTextSlots() {
  std::vector<MessageTextSlot> slots;
  for (const TextSlot& slot : kSlots) slots.push_back({slot.position, slot.length, slot.prep == kRaw});
  return slots;
}

int MessageTextLength(int position) {
  for (const TextSlot& slot : kSlots)
    if (slot.position == position) return slot.length;
  return 0;
}

std::map<int, std::string> PrepareMessageTexts(std::string_view block, const TextContext& c) {
  std::map<int, std::string> texts;
  for (const TextSlot& slot : kSlots) {
    size_t from = static_cast<size_t>(slot.position - 1);
    std::string t = from < block.size() ? std::string(block.substr(from, slot.length)) : "";
    if (slot.prep & kClean) t = CleanCutNulInPlace(t);
    if (slot.prep & kBlanks) t = " " + t + " ";
    if (slot.prep & kLineBefore) t = kCrLf + t;
    if (slot.prep & kLineAfter) t += kCrLf;
    if (slot.prep & kBar)
      for (char& ch : t)
        if (ch == '|') ch = '\r';
    texts[slot.position] = t;
  }
  texts[421] += " " + c.ownSysop;
  ReplaceAll(texts[921], "@DATE@", c.longDate);
  ReplaceAll(texts[921], "@TIME@", c.timeNow);
  texts[1451] = texts[921] + " " + texts[1451];
  ReplaceFirst(texts[2021], "@MAXCOST@", NumText(c.maxCost));
  ReplaceFirst(texts[2021], "|", kCrLf);
  return texts;
}

void GetTemplateLine(std::string& line, std::string_view record, int n) {
  size_t from = static_cast<size_t>(n * 76 - 76);
  std::string raw = from < record.size() ? std::string(record.substr(from, 76)) : "";
  raw = TrimRight(raw);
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
  int lines = number == 7 ? 1 : 4;
  for (int n = 1; n <= lines; ++n) {
    std::string line;
    GetTemplateLine(line, record, n);
    if (!line.empty() && line[0] == '\x01') continue;
    text += line + kCrLf;
  }
  return text;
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

std::vector<std::string> ReadAllLines(RequestSession& s, const std::string& path) {
  std::vector<std::string> lines;
  platform::File f;
  OpenDataFile(s, path, 5, f);
  while (!f.Eof()) lines.push_back(f.LineInput());
  f.Close();
  return lines;
}

}  // namespace

void LoadTextsAndTemplates(RequestSession& s) {
  // 1. messages.zov: 2221 bytes read as one block.
  Step(s, [&] {
    std::string path = s.homeDir + "messages.zov";
    s.texts.clear();
    if (!FileExists(path)) return;
    platform::File f;
    OpenDataFile(s, path, 2, f);
    std::string block(kMessageBlockSize, '\0');
    size_t got = f.ReadAt(1, std::span<uint8_t>(reinterpret_cast<uint8_t*>(block.data()), block.size()));
    f.Close();
    if (got < block.size()) throw platform::DosError(platform::kInputPastEnd, path);
    TextContext c;
    c.ownSysop = s.sysopName;
    c.longDate = s.longDate;
    c.timeNow = NowTime();
    c.maxCost = s.setup.maxCost;
    s.texts = PrepareMessageTexts(block, c);
  });
  // The status-screen line: label, secured text, blank, listed text.
  s.sessionLine = s.Text(1841) + s.Text(1841 + 20 * (s.secured + 1)) + " " +
                  s.Text(1881 + 20 * (s.listed + 1));
  // 2. Own addresses used and the minimum speed.
  s.ownAkaCount = s.setup.ownAkaCount == 0 ? 1 : s.setup.ownAkaCount;
  s.maxAddresses = s.ownAkaCount;
  s.minCps = Clamp16(static_cast<int64_t>(std::nearbyint(s.setup.minimumSpeed / 10.0)));
  // 3. TEMPLATE.ZOV, records 1 to 10.
  Step(s, [&] {
    platform::File f;
    OpenDataFile(s, s.homeDir + "TEMPLATE.ZOV", 4, f, kTemplateRecordSize);
    std::array<uint8_t, kTemplateRecordSize> buffer{};
    for (int k = 1; k <= kTemplateCount; ++k) {
      buffer.fill(0);
      f.Get(k, buffer);
      std::string record(reinterpret_cast<const char*>(buffer.data()), buffer.size());
      s.templates[k] = TemplateText(record, k);
    }
    ReplaceFirst(s.templates[7], "@TASK@", s.taskText);
    f.Close();
  });
  // 4. The report trailer.
  Step(s, [&] {
    std::string name = s.setup.trailerFile;
    std::string clean = CleanCutNulInPlace(name);
    s.setup.trailerFile = name;
    clean = platform::ToDosForm(clean);
    s.trailerText.clear();
    if (clean.empty() || !FileExists(clean)) return;
    for (const std::string& line : ReadAllLines(s, clean)) s.trailerText += line + kCrLf;
  });
  // 5. The speed window.
  Step(s, [&] {
    std::string path = s.homeDir + s.speedText + ".df" + s.taskText;
    if (!FileExists(path)) {
      std::string name = s.setup.speedWindowFile;
      std::string clean = CleanCutNulInPlace(name);
      s.setup.speedWindowFile = name;
      path = platform::ToDosForm(clean);
      if (path.empty() || !FileExists(path)) return;
    }
    SpeedWindowOutcome w = EvaluateSpeedWindow(ReadAllLines(s, path), NowTime(), s.percentage);
    s.percentage = w.percentage;
    if (w.refused) s.refusalText += kCrLf + s.Text(651) + kCrLf;
  });
}

}  // namespace requests
