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
#include "support/peer_required.h"
#include "support/zovix_fixture.h"

namespace zovstate2e {

// A caller of the test network: FrontDoor letter words for zovix.
struct Caller {
  std::string address;  // "2:5020/2"
  std::string name;     // "John Smith"
};

inline const Caller kJohn{"2:5020/2", "John Smith"};
inline const Caller kJane{"2:5020/3", "Jane Doe"};
inline const Caller kBill{"2:5020/4", "Bill Gates"};

// Call runs zovix once and so adds to the caller records and the request log; Stat then runs
// zovstat on the same directories. Each takes its own clock, so a test can put days or months
// between runs. WriteNodes skips the calls and stores records directly.
class ZovstatTest : public ::testing::Test {
 protected:
  // Runs after the initialisers of z and area, so the installation exists and the 0 cannot
  // overwrite the area number.
  ZovstatTest() { area = z.AddArea("PUB"); }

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

  // zovstat in C:\WORK with TEMP = C:\WORK\TMP: how it is run, and its run.
  testsupport::RunOptions StatOptions(const std::vector<std::string>& args,
                                      const std::string& clock,
                                      std::map<std::string, std::string> extra = {}) {
    z.WriteConfig();
    auto env = z.Env(1, clock);
    env["TEMP"] = "C:\\WORK\\TMP";
    // An empty value takes the variable out: {"TEMP", ""} runs zovstat without TEMP. A value with
    // text replaces or adds one.
    for (auto& [k, v] : extra) {
      if (v.empty()) env.erase(k);
      else env[k] = v;
    }
    testsupport::WriteFileText(Host("C:\\WORK\\TMP\\.keep"), "");
    testsupport::RunOptions o;
    o.args = args;
    o.env = env;
    o.workDir = Host("C:\\WORK");
    return o;
  }
  testsupport::RunResult Stat(const std::vector<std::string>& args, const std::string& clock,
                              std::map<std::string, std::string> extra = {}) {
    return testsupport::RunProgram(ZOVSTAT_EXE, StatOptions(args, clock, std::move(extra)));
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
  // Calls and files follow the kilobytes: with 0 today, 50 this month and 700 in total, calls
  // become 0, 1, 1 and files 0, 2, 3. Their totals are fixed, whatever kbTotal is.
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
      // The scan stops on the closing letter and the loop's own ++i steps over it: in ESC[37mZ it
      // halts at m, and Z is looked at next. A sequence with no letter swallows the rest of the
      // text.
      i += 2;
      while (i < text.size() &&
             !((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')))
        ++i;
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
    // With a, CR LF, CR LF, b the result is a, an empty line and b. With a, CR LF it is only a,
    // because pos then equals the size. A lone CR or LF stays in its line.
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

// The pieces of the ANSI bulletins, composed here from their layout so that
// the tests compare whole files.
namespace ansi {
// The codes are bytes of code page 437, not Unicode: 196 is a horizontal line. The cast keeps the
// byte the same where char is signed.
inline std::string Ch(int code, size_t n = 1) { return std::string(n, static_cast<char>(code)); }
inline const std::string kEsc = "\x1B";
// B resets all attributes and sets bright white on blue; K only turns the background black. Both
// are built from kEsc, so they must stay below it.
inline const std::string B = kEsc + "[0;1;37;44m";
inline const std::string K = kEsc + "[40m";
inline std::string Col(int n) { return kEsc + "[" + std::to_string(n) + "m"; }
inline const std::string kBanner = " ZOVIX file-request statistics";
inline const std::string kShadow = Ch(176, 2);
inline std::string Start() { return "\x05\r\n\r\n" + kEsc + "[2J\r\n"; }
// Two corners and 62 line characters make 64 columns. The shadow starts one row lower, so there is
// none here.
inline std::string Top() { return B + Ch(218) + Ch(196, 62) + Ch(191) + K; }
// t is the junction: 194 opens the columns below the title, 197 crosses them below the heads. The
// inner width is 62 in both layouts: 8 + 1 + 53 for files, 8 + 1 + 31 + 1 + 21 for requesters.
inline std::string Sep(bool files, int t) {
  return files ? B + Ch(195) + Ch(196, 8) + Ch(t) + Ch(196, 53) + Ch(180) + kShadow + K
               : B + Ch(195) + Ch(196, 8) + Ch(t) + Ch(196, 31) + Ch(t) + Ch(196, 21) + Ch(180) +
                     kShadow + K;
}
inline std::string Columns(bool files) {
  std::string head =
      B + Ch(179) + "    " + Col(36) + " N" + Ch(167) + Col(37) + " " + Ch(179) + Col(36);
  return files ? head + " Filename         times requested                    " + Col(37) +
                     Ch(179) + kShadow + K
               : head + " Name" + std::string(25, ' ') + Col(37) + " " + Ch(179) + Col(36) +
                     " Kilobytes requested " + Col(37) + Ch(179) + kShadow + K;
}
inline std::string Bottom(bool files) {
  return files ? B + Ch(192) + Ch(196, 8) + Ch(193) + Ch(196, 53) + Ch(217) + kShadow + K
               : B + Ch(192) + Ch(196, 8) + Ch(193) + Ch(196, 31) + Ch(193) + Ch(196, 21) +
                     Ch(217) + kShadow + K;
}
// Four blanks and 62 shade cells end in column 66, the same column as the two shadow cells after
// the 64 of each framed row.
inline std::string ShadowLine() { return K + "    " + B + Ch(176, 62) + K; }
inline std::string RowStart() { return B + Ch(179) + Col(32) + "   " + Col(31) + " "; }
inline std::string CellBorder() { return Col(37) + Ch(179) + Col(37); }
inline std::string NameEnd() { return Col(32) + " " + Col(37) + Ch(179) + Col(32) + " " + Col(35); }
inline std::string RowEnd() { return Col(32) + " " + Col(37) + "       " + Ch(179) + kShadow + K; }
// The cells must fill the widths of Sep: 4 + 1 + 2 + 1 = 8, 30 + 1 = 31 and 1 + 8 + 4 + 8 = 21.
// Colour changes take no column, but a comparison of whole files sees them, so their order counts
// too.
inline std::string RequesterRow(int rank, const std::string& name, long kb) {
  return RowStart() + " " + formats::FitRight(std::to_string(rank), 2) + " " + CellBorder() +
         formats::Fit(name, 30) + NameEnd() + formats::FitRight(" " + std::to_string(kb), 8) +
         " kB " + RowEnd();
}
inline std::string EmptyRequesterRow() {
  return RowStart() + "    " + CellBorder() + std::string(30, ' ') + NameEnd() +
         std::string(12, ' ') + RowEnd();
}
inline std::string FilesRow(int rank, const std::string& name, long count) {
  // A count of 0 leaves the cell blank instead of showing 0; both forms are 8 wide.
  std::string c =
      count > 0 ? formats::FitRight(" " + std::to_string(count), 8) : std::string(8, ' ');
  // The second cell is 1 + 20 + 3 + 8 + 13 + 8 = 53 wide. The rank has three places here, two in
  // RequesterRow.
  return RowStart() + formats::FitRight(std::to_string(rank), 3) + " " + CellBorder() + " " +
         formats::Fit(name, 20) + "   " + c + std::string(13, ' ') + RowEnd();
}
// A whole ANSI bulletin from its title lines (joined by CR LF) and rows.
inline std::string File(bool files, const std::string& title,
                        const std::vector<std::string>& rows) {
  // The title must bring its own frame, colours and shadow; only the CR LF after it is added here,
  // as after each row.
  std::string t = Start() + Top() + "\r\n" + title + "\r\n" + Sep(files, 194) + "\r\n" +
                  Columns(files) + "\r\n" + Sep(files, 197) + "\r\n";
  for (const auto& r : rows) t += r + "\r\n";
  return t + Bottom(files) + "\r\n" + ShadowLine() + "\r\n";
}
}  // namespace ansi

}  // namespace zovstate2e
