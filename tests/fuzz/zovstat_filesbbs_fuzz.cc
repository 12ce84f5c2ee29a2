// zovstat's rewrite of a FILES.BBS for DL: the input is a list of served
// names (one a line, up to the first NUL byte) and the FILES.BBS text after
// it.  The new text keeps every line, its first word and its end, changes
// nothing when no entry was raised, and is what the whole DL step writes to
// the list on a drive of its own, with no work file left beside it (checked
// for the inputs whose length is a multiple of four).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "statistics/download_counters.h"
#include "statistics/file_counts.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "zovstat_fuzz.h"

namespace {

using zovstatfuzz::Check;
using zovstatfuzz::Drive;

// The line ends of a text, and the first word of each of its lines.
std::string LineEnds(const std::string& text) {
  std::string ends;
  for (char c : text)
    if (c == '\r' || c == '\n') ends += c;
  return ends;
}

std::vector<std::string> FirstWords(const std::string& text) {
  std::vector<std::string> words(1);
  bool inWord = true;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      words.emplace_back();
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      inWord = false;
    } else if (inWord) {
      words.back() += c;
    }
  }
  return words;
}

// A served name as the count gives it: upper case, of the characters a DOS
// name may hold, at most twelve.
std::string ServedName(const std::string& raw) {
  static const std::string kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-$";
  std::string name;
  for (unsigned char c : raw.substr(0, 12)) name += kChars[c % kChars.size()];
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::TempDir& dir = Drive();
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::string head = nul == std::string::npos ? std::string() : input.substr(0, nul);
  std::string text = nul == std::string::npos ? input : input.substr(nul + 1);

  std::vector<statistics::FileCount> served;
  std::set<std::string> seen;
  for (size_t at = 0; at < head.size() && served.size() < 16;) {
    size_t end = std::min(head.find('\n', at), head.size());
    std::string name = ServedName(head.substr(at, end - at));
    if (!name.empty() && seen.insert(name).second)
      served.push_back({name, static_cast<int64_t>(1 + name.size() * 7 % 500)});
    at = end + 1;
  }

  bool changed = false;
  std::string out = statistics::UpdateFilesBbsText(text, served, changed);
  Check(changed || out == text);
  Check(LineEnds(out) == LineEnds(text));
  Check(FirstWords(out) == FirstWords(text));
  for (const auto& entry : served)
    Check(statistics::RaiseCounter(entry.path, entry.path.size(), entry.count).find(entry.path) ==
          0);

  // The whole step on the list of C:\AREA\, for one input in four: the list
  // is put in place on the disk, which is slow.
  if (size % 4 != 0) return 0;
  testsupport::WriteFileText(dir / "AREA/FILES.BBS", text);
  testsupport::WriteFileText(dir / "zovix.rq", "");
  for (const char* left : {"zovix.rqc", "zovix.rqj"}) std::remove((dir / left).c_str());
  statistics::ZovStat s;
  s.paths.homeDir = s.paths.workDir = "C:\\";
  s.paths.zovixRq = "C:\\zovix.rq";
  s.paths.servedBatch = "C:\\zovix.rqc";
  s.paths.servedJournal = "C:\\zovix.rqj";
  s.paths.countFile = "C:\\reqftmp1.zov";
  std::vector<statistics::FileCount> counted;
  for (const auto& entry : served) counted.push_back({"C:\\AREA\\" + entry.path, entry.count});
  try {
    statistics::ServedBatch batch = statistics::ServedBatch::Take(s.paths, s.log);
    statistics::UpdateDownloadCounters(s.task, s.paths, s.cdDrives, s.log, counted, batch);
    statistics::ServedBatch::Finish(s.paths, s.log);
  } catch (const platform::DosError&) {
    __builtin_trap();  // a list on a drive of its own is always written
  }
  Check(s.log.goneOnPast == 0);
  Check(testsupport::ReadFileText(dir / "AREA/FILES.BBS") == out);
  Check(!testsupport::FileExists(dir / "AREA/FILES.$$$"));
  return 0;
}
