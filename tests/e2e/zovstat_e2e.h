// Shared pieces of the zovstat end-to-end tests: a zovix installation whose
// calls fill ALLNODES.ZOV and zovix.rq, and zovstat run on it with the
// virtual clock.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/node_records.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/zovix_fixture.h"

namespace zovstate2e {

// Under CI a missing peer is a failure, elsewhere the test is skipped.
#define ZOVSTAT_REQUIRE(condition, what)                       \
  do {                                                         \
    if (!(condition)) {                                        \
      if (std::getenv("CI")) FAIL() << what << " is missing";  \
      GTEST_SKIP() << what << " is missing";                   \
    }                                                          \
  } while (0)

// A caller of the test network: FrontDoor letter words for zovix.
struct Caller {
  std::string address;   // "2:5020/2"
  std::string name;      // "John Smith"
};

inline const Caller kJohn{"2:5020/2", "John Smith"};
inline const Caller kJane{"2:5020/3", "Jane Doe"};
inline const Caller kBill{"2:5020/4", "Bill Gates"};

class ZovstatTest : public ::testing::Test {
 protected:
  ZovstatTest() {
    area = z.AddArea("PUB");
  }

  // One call: the caller requests the names (CR LF after each) at the time.
  testsupport::RunResult Call(const Caller& c, const std::string& names, const std::string& clock) {
    std::string word = c.name;
    for (char& ch : word)
      if (ch == ' ') ch = '_';
    z.Write("C:\\MAIL\\REQ.REQ", names);
    z.WriteConfig();
    z.WriteIndex();
    auto r = z.Run(ZOVIX_EXE,
                   {"A" + c.address, "B9600", "O" + word, "NBerlin", "RC:\\MAIL\\REQ.REQ",
                    "TC:\\MAIL\\RESP.RSP"},
                   z.Env(1, clock));
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return r;
  }

  // zovstat in C:\WORK with TEMP = C:\WORK\TMP.
  testsupport::RunResult Stat(const std::vector<std::string>& args, const std::string& clock,
                              std::map<std::string, std::string> extra = {}) {
    z.WriteConfig();
    auto env = z.Env(1, clock);
    env["TEMP"] = "C:\\WORK\\TMP";
    for (auto& [k, v] : extra) {
      if (v.empty()) env.erase(k);
      else env[k] = v;
    }
    testsupport::WriteFileText(Host("C:\\WORK\\TMP\\.keep"), "");
    return z.Run(ZOVSTAT_EXE, args, env);
  }

  std::string Host(const std::string& dos) const { return z.Host(dos); }
  std::string Read(const std::string& dos) const { return z.Read(dos); }
  bool Exists(const std::string& dos) const { return z.Exists(dos); }
  std::vector<formats::NodeStatsRecord> Nodes() const {
    return testsupport::ReadAllNodes(Host("C:\\ZOV\\allnodes.zov"));
  }
  void WriteNodes(const std::vector<formats::NodeStatsRecord>& records) const {
    testsupport::WriteAllNodes(Host("C:\\ZOV\\allnodes.zov"), records);
  }

  testsupport::ZovixInstall z{"zovstat-"};
  int area = 0;
};

// A node record with a name, an address and the three kilobyte counters.
inline formats::NodeStatsRecord Node(const std::string& name, const std::string& address,
                                     int32_t kbToday, int32_t kbMonth, int32_t kbTotal,
                                     const std::string& lastCall = "05-20-1995",
                                     const std::string& firstCall = "01-02-1995") {
  formats::NodeStatsRecord r;
  r.name = formats::Fit(name, 20);
  r.address = formats::Fit(address, 25);
  r.kbToday = kbToday;
  r.kbMonth = kbMonth;
  r.kbTotal = kbTotal;
  r.callsToday = kbToday != 0 ? 1 : 0;
  r.callsMonth = kbMonth != 0 ? 1 : 0;
  r.callsTotal = 1;
  r.filesToday = kbToday != 0 ? 1 : 0;
  r.filesMonth = kbMonth != 0 ? 2 : 0;
  r.filesTotal = 3;
  r.firstCallDate = firstCall;
  r.lastCallDate = lastCall;
  return r;
}

// The text without ANSI escape sequences (ESC [ ... letter).
inline std::string StripAnsi(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1B' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// The lines of a text split at CR LF (the last piece after the final CR LF
// is dropped when empty).
inline std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

}  // namespace zovstate2e
