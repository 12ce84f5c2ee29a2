// zovindex end to end: the offline-request service, the sysop's review, the
// purge of old file attaches and netmail requests, on an installation that
// zovix works on too (FrontDoor, data directory C:\ZOV, netmail directory
// C:\FD\NETMAIL, hold directory C:\HOLD, the disc in a simulated CD-ROM
// drive), with Debian's crashwrite and crashmail as the node's tosser.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "formats/node_records.h"
#include "formats/stored_message.h"
#include "support/crashmail.h"
#include "support/files.h"
#include "support/full_disk.h"
#include "support/hexdiff.h"
#include "support/kill_points.h"
#include "support/peer_required.h"
#include "support/zovix_fixture.h"

namespace {

using testsupport::ReadFileText;
using testsupport::WriteFileText;

// Runs zovix, zovindex and the crashmail tools on one temporary installation and checks the
// messages, hold files, queue lists, statistics and semaphores they leave. A request enters the
// list OFFL_URQ.N through zovix, through the netmail scan or by a direct write; a later zovindex
// run serves it, answers by netmail and rewrites the list. A test that needs the disc calls
// RegisterDisc before it queues anything. Runs get a fixed clock, which makes ages, dates and log
// times exact. MessageImage builds messages both as expected output and as input.
constexpr const char* kCrashmail = "/usr/bin/crashmail";
constexpr const char* kCrashwrite = "/usr/bin/crashwrite";
constexpr const char* kQueueDay = "1995-05-20 10:00:00";    // zovix queues
constexpr const char* kServiceDay = "1995-05-21 10:00:00";  // zovindex serves
// The middle of a queue line: the name in 20 columns and the address in 25. The file name in 12
// columns goes before it and the date after it.
const std::string kWho = "John Smith          2:5020/2                 ";

// A stored message as this system writes it, placed byte by byte.
struct MessageImage {
  // A text must fit its field: 36 bytes each for from and to, 72 for the subject. A longer one
  // would run into the field behind it; what is left of a field stays NUL.
  std::string from, to, subject, date;
  int destNode = 0, origNode = 0, origNet = 0, destNet = 0, destZone = 0, origZone = 0;
  int attrLow = 0, attrHigh = 0;
  std::string text;  // control lines and text, without the NUL and CR LF

  std::string Bytes() const {
    std::string b(190, '\0');
    // Replacing as many bytes as are written keeps the length at 190, so the fixed offsets below
    // stay right in any order of calls.
    auto put = [&](size_t at, const std::string& s) { b.replace(at, s.size(), s); };
    // Writes the low byte first: 5020 is 0x139C and is stored as 9C 13.
    auto word = [&](size_t at, int v) {
      b[at] = static_cast<char>(v & 0xFF);
      b[at + 1] = static_cast<char>(v >> 8);
    };
    put(0, from);
    put(36, to);
    put(72, subject);
    put(144, date);
    word(166, destNode);
    word(168, origNode);
    word(172, origNet);
    word(174, destNet);
    word(176, destZone);
    word(178, origZone);
    b[186] = static_cast<char>(attrLow);
    b[187] = static_cast<char>(attrHigh);
    return b + text + std::string(1, '\0') + "\r\n";
  }
};

// The control lines of a netmail from the own address 2:5020/1.
std::string Control(const std::string& to, const std::string& serial) {
  return "\x01INTL " + to + " 2:5020/1 \r\x01MSGID: 2:5020/1 " + serial +
         "\r\x01PID: ZOV_Index v1.18\r";
}

// The fixture gives every test an installation with the offline mode on, an age limit of 30 days
// and a disc that the index does not know yet.
class OfflineE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // The .keep files are there to create the directories. They are taken off the disc again so
    // that they do not count among its files; the one in the netmail directory stays, and
    // NetmailNames leaves it out.
    for (const char* d : {"HOLD", "TMP", "FD/NETMAIL", "DISC/PUB", "DISC/DOCS"})
      testsupport::WriteFileText(z.Root() + "/" + d + "/.keep", "");
    std::remove((z.Root() + "/DISC/PUB/.keep").c_str());
    std::remove((z.Root() + "/DISC/DOCS/.keep").c_str());
    WriteFileText(Disc("PUB/FILE1.ZIP"), std::string(1536, 'f'));
    WriteFileText(Disc("DOCS/README.TXT"), std::string(511, 'r'));
    WriteFileText(Disc("VOLUME.ID"), "disc one");
    // Two CD-ROM drives are set up so that a test can move the disc from E: to F: between runs.
    z.Setup().OfflineMode(1).HoldDir("C:\\HOLD").AgeLimitDays(30).CdDrive(0, "E:").CdDrive(1, "F:");
    z.AddFile(z.AddArea("PUB"), "HD.ZIP", "on the hard disk", "HD.ZIP hard disk file");
    z.WriteConfig();
    z.WriteIndex();
  }

  std::string Disc(const std::string& rel) const { return z.Root() + "/DISC/" + rel; }
  std::string Host(const std::string& dos) const { return z.Host(dos); }
  std::string Netmail(int n) const {
    return ReadFileText(Host("C:\\FD\\NETMAIL\\" + std::to_string(n) + ".msg"));
  }
  std::vector<std::string> NetmailNames() const {
    std::vector<std::string> out;
    for (const std::string& n : testsupport::ListDir(Host("C:\\FD\\NETMAIL")))
      if (n != ".keep") out.push_back(n);
    return out;
  }

  // The disc is in drive `letter` (E: or F:); the other drive is empty.
  std::map<std::string, std::string> Env(char letter, const std::string& clock) const {
    // Starts from the environment for task 1 and then replaces the drive map. The drive without
    // the disc points at NODISC, a directory that no test creates.
    auto e = z.Env(1, clock);
    std::string empty = z.Root() + "/NODISC";
    std::string disc = z.Root() + "/DISC";
    e["ZOVDRIVES"] = "C:=" + z.Root() + ";E:=" + (letter == 'E' ? disc : empty) +
                     ",cdrom;F:=" + (letter == 'F' ? disc : empty) + ",cdrom";
    e["TMP"] = "C:\\TMP";
    e["ZOVSCREEN"] = "none";
    return e;
  }
  testsupport::RunResult Index(const std::vector<std::string>& args, const std::string& clock,
                               char letter = 'E',
                               const std::map<std::string, std::string>& extra = {}) {
    // The extra values are put in last, so they win over the usual ones; the review test sets TASK
    // to 2 this way. The exit code is checked here, so callers may ignore the result.
    auto e = Env(letter, clock);
    for (const auto& [k, v] : extra) e[k] = v;
    testsupport::RunResult r = z.Run(ZOVINDEX_EXE, args, e);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return r;
  }
  // The disc is registered; the index in force was built while it was out.
  void RegisterDisc() {
    Index({"/CDIMPORT"}, kQueueDay);
    ASSERT_TRUE(z.Exists("C:\\ZOV\\CD_VOL1.ZOV"));
    // The import run builds an index that includes the files of the disc. Writing the index again
    // without them makes zovix queue a request for FILE1.ZIP instead of finding it.
    z.WriteIndex();
  }
  // A caller asks zovix for the names.
  void Request(const std::string& names) {
    z.Write("C:\\MAIL\\REQ.REQ", names);
    testsupport::RunResult r = z.Run(ZOVIX_EXE,
                                     {"A2:5020/2", "B9600", "OJOHN_SMITH", "NBerlin",
                                      "RC:\\MAIL\\REQ.REQ", "TC:\\MAIL\\RESP.RSP"},
                                     Env('E', kQueueDay));
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  std::string Queue(int task = 1) const {
    return z.Read("C:\\ZOV\\OFFL_URQ." + std::to_string(task));
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::string text = z.Read("C:\\ZOV\\ZOVIX.LOG");
    size_t start = 0;
    // Splits at CR LF and goes on two bytes behind it. Text after the last CR LF is not returned.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  // The lines of the last run.
  std::vector<std::string> RunLogLines() const {
    std::vector<std::string> lines = LogLines();
    // zovix and zovindex append to the same log, so the search runs backwards to the last banner
    // line. A log without a banner is returned whole.
    for (size_t i = lines.size(); i-- > 0;)
      if (lines[i].rfind("----------  ", 0) == 0)
        return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
    return lines;
  }
  // Compares complete lines, time included, so a message logged a second later does not count.
  bool Logged(const std::string& line) const {
    for (const std::string& l : RunLogLines())
      if (l == line) return true;
    return false;
  }

  testsupport::ZovixInstall z{"zovindex-offline-"};
};

MessageImage Notice(const std::string& text, const std::string& serial) {
  MessageImage m;
  m.from = "ZOV_Index v1.18";
  m.to = "John Smith";
  m.subject = "Offline answer to your request";
  m.date = std::string("21 May 95  10:00:00", 19);
  m.destNode = 2, m.origNode = 1, m.origNet = 5020, m.destNet = 5020, m.destZone = 2,
  m.origZone = 2;
  // These flags mark an own notice. The attach messages below use 0x91, which is the same low byte
  // with the bit 0x10 for the file added.
  m.attrLow = 0x81, m.attrHigh = 0x01;
  m.text = Control("2:5020/2", serial) + text;
  return m;
}

std::string NotFoundText(const std::string& name) {
  // The text is compared byte for byte, with its double space before 30 and its mixed line ends.
  // The date is the day the request was queued, not the day of the service, and 30 is the age
  // limit from SetUp.
  return "\r\nDear John Smith,\r\nSorry, I just worked on your request for " + name +
         " offline, but i couldn't find it.\r\n\r\nYou requested " + name +
         " on 05-20-1995, remember, that I will kill this request  30 days after it's coming "
         "in.\r\n\r\n\r\n Your's, ZOV_Index v1.18\r\n\r\r";
}

TEST_F(OfflineE2e, ZovixQueuesAndTheServiceServesFromTheDriveTheDiscIsInNow) {
  RegisterDisc();
  Request("FILE1.ZIP\r\nNOSUCH.ZIP\r\n");
  ASSERT_EQ(Queue(),
            "FILE1.ZIP   " + kWho + "05-20-1995\r\nNOSUCH.ZIP  " + kWho + "05-20-1995\r\n");
  // The statistics are read after the request and before the service, so that the differences
  // below belong to the service alone.
  std::vector<formats::NodeStatsRecord> before =
      testsupport::ReadAllNodes(Host("C:\\ZOV\\allnodes.zov"));
  ASSERT_EQ(before.size(), 1u);

  // Imported in E:, the disc is in F: now.
  Index({"/OFFLINEONLY"}, kServiceDay, 'F');

  EXPECT_EQ(ReadFileText(Host("C:\\HOLD\\FILE1.ZIP")), std::string(1536, 'f'));
  // Numbering starts at 2 here. The messages come in the order of the queue: the notice and the
  // attach for FILE1.ZIP, the notice for NOSUCH.ZIP, then the summary for the sysop. Their serials
  // rise by one from message to message.
  EXPECT_EQ(NetmailNames(), (std::vector<std::string>{"2.msg", "3.msg", "4.msg", "5.msg"}));
  MessageImage found = Notice(
      "\r\nDear John Smith,\r\nGreat, I found FILE1.ZIP and placed it on hold for you.\r\n\r\n"
      " Your's, ZOV_Index v1.18\r\n\x01"
      "FREQ ZOV_Index v1.18 offline\r\n\x01"
      "FLAGS DIR\r\r",
      "1ea517c0");
  EXPECT_TRUE(testsupport::SameBytes(found.Bytes(), Netmail(2)));
  // The attach is a second message beside the notice, with the host path of the held file as its
  // subject. The literal is split after the escape because the F of FLAGS would be read as another
  // hex digit.
  MessageImage attach = Notice(
      "\x01"
      "FLAGS DIR KFS\r\r",
      "1ea517c1");
  attach.subject = z.Root() + "/HOLD/FILE1.ZIP";
  attach.attrLow = 0x91;
  EXPECT_TRUE(testsupport::SameBytes(attach.Bytes(), Netmail(3)));
  EXPECT_TRUE(
      testsupport::SameBytes(Notice(NotFoundText("NOSUCH.ZIP"), "1ea517c2").Bytes(), Netmail(4)));
  MessageImage summary = Notice("NOSUCH.ZIP  " + kWho + "05-20-1995\r", "1ea517c3");
  summary.to = "Sysop Name";
  summary.subject = "There are offline-requests left";
  summary.destNode = 1;
  // Notice writes control lines addressed to the caller, so they are built again for the own
  // address. The queue line in the body ends with a bare CR.
  summary.text = Control("2:5020/1", "1ea517c3") + "NOSUCH.ZIP  " + kWho + "05-20-1995\r";
  EXPECT_TRUE(testsupport::SameBytes(summary.Bytes(), Netmail(5)));

  // The request that was not found stays, since it is one day old and the limit is 30 days.
  EXPECT_EQ(Queue(), "NOSUCH.ZIP  " + kWho + "05-20-1995\r\n");
  std::vector<formats::NodeStatsRecord> after =
      testsupport::ReadAllNodes(Host("C:\\ZOV\\allnodes.zov"));
  ASSERT_EQ(after.size(), 1u);
  // Serving counts as one call and adds the size in KB, but the number of files is left as it was.
  EXPECT_EQ(after[0].callsToday, before[0].callsToday + 1);
  EXPECT_EQ(after[0].callsMonth, before[0].callsMonth + 1);
  EXPECT_EQ(after[0].callsTotal, before[0].callsTotal + 1);
  EXPECT_EQ(after[0].kbToday, before[0].kbToday + 2);  // (1536 + 512) div 1024
  EXPECT_EQ(after[0].kbMonth, before[0].kbMonth + 2);
  EXPECT_EQ(after[0].kbTotal, before[0].kbTotal + 2);
  EXPECT_EQ(after[0].filesTotal, before[0].filesTotal);
  EXPECT_TRUE(Logged("- 10:00:00  servicing offline-requests"));
  EXPECT_TRUE(Logged("- 10:00:00  notifying left requests to sysop"));
  EXPECT_TRUE(z.Exists("C:\\FD\\SEMA\\FDRESCAN.NOW"));
  EXPECT_TRUE(z.Exists("C:\\FD\\SEMA\\FMRESCAN.NOW"));
  // The work file of the queue must be gone once the list has been replaced.
  EXPECT_FALSE(z.Exists("C:\\ZOV\\$$$$OFFL.ZOV"));
  // /OFFLINEONLY: no index build, no netmail scan.
  EXPECT_FALSE(Logged("- 10:00:00  checking netmailrequests"));
}

// crashmail for the node 2:5020/1 with the caller 2:5020/2 as its link.
std::string CrashmailPrefs(const std::string& dir, const std::string& netmail) {
  testsupport::CrashmailNode node;
  // The own address matches the one the notices are sent from, and the caller is the only link, so
  // what crashmail exports goes to 2:5020/2.
  node.aka = "2:5020/1";
  node.sysop = "Sysop Name";
  node.netmail = netmail;
  node.links = {"2:5020/2"};
  return testsupport::CrashmailPrefs(dir, node);
}

testsupport::RunResult Crashmail(const std::string& dir, const std::vector<std::string>& args) {
  testsupport::RunOptions o;
  o.args = args;
  o.workDir = dir;
  o.timeoutSeconds = 60;
  testsupport::RunResult r = testsupport::RunProgram(kCrashmail, o);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  return r;
}

TEST_F(OfflineE2e, CrashmailExportsTheNoticesAndAttachesTheHoldFile) {
  ZOV_REQUIRE_PROGRAM(kCrashmail);
  RegisterDisc();
  Request("FILE1.ZIP\r\nNOSUCH.ZIP\r\n");
  Index({"/OFFLINEONLY"}, kServiceDay);
  // The tosser packs a copy of the netmail directory (SCAN marks what it sent).
  std::string cm = z.Root() + "/CM";
  // stoi reads the number and stops at the dot, so 2.msg gives 2. crashmail works on these copies
  // and leaves the messages of the installation alone.
  for (const std::string& n : NetmailNames())
    WriteFileText(cm + "/netmail/" + n, Netmail(std::stoi(n)));
  Crashmail(cm, {"SETTINGS", CrashmailPrefs(cm, cm + "/netmail"), "SCAN"});
  std::string log = ReadFileText(cm + "/crashmail.log");
  // Message 5 is the summary for the sysop at the own node, so no export to the caller is looked
  // for.
  for (int n : {2, 3, 4})
    EXPECT_NE(log.find("Exporting message #" + std::to_string(n) +
                       " from \"ZOV_Index v1.18\" to \"John Smith\" at 2:5020/2"),
              std::string::npos)
        << log;
  // The packets for the caller hold the notices; a flow file names the
  // attached file, which crashmail sends from its own copy of the hold file.
  std::string packets, flowLines;
  for (const std::string& n : testsupport::ListDir(cm + "/outb")) {
    std::string text = ReadFileText(cm + "/outb/" + n);
    // Takes the last four characters, or the whole name if it is shorter. A flow file such as
    // 139c0002.flo ends in lo and a packet for the node in ut.
    std::string ext = n.size() > 4 ? n.substr(n.size() - 4) : n;
    bool flow = ext.size() == 4 && ext.substr(2) == "lo";
    bool packet = ext == ".pkt" || (ext.size() == 4 && ext.substr(2) == "ut");
    if (packet) packets += text;
    if (flow) flowLines += text;
    // Flow files and packets of the ut kind are named after the node: 5020 is 139c in hex and node
    // 2 is 0002. A .pkt file is left out of this check.
    if (flow || (packet && ext != ".pkt")) {
      EXPECT_EQ(n.substr(0, 8), "139c0002") << n;  // 5020/2
    }
  }
  EXPECT_NE(packets.find("Great, I found FILE1.ZIP and placed it on hold for you."),
            std::string::npos);
  EXPECT_NE(packets.find("Sorry, I just worked on your request for NOSUCH.ZIP offline"),
            std::string::npos);
  size_t at = flowLines.find("FILE1.ZIP");
  ASSERT_NE(at, std::string::npos) << flowLines;
  // Cuts out the line that names FILE1.ZIP: first everything behind it goes, then the lines before
  // it. The path starts at the first slash, which drops any mark in front, and a closing CR is
  // removed.
  std::string line = flowLines.substr(0, flowLines.find('\n', at));
  line = line.substr(line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1);
  std::string path = line.substr(line.find('/'));
  if (!path.empty() && path.back() == '\r') path.pop_back();
  EXPECT_EQ(ReadFileText(path), ReadFileText(Host("C:\\HOLD\\FILE1.ZIP"))) << line;
}

TEST_F(OfflineE2e, NetmailRequestTossedByCrashmailIsQueued) {
  ZOV_REQUIRE_PROGRAM(kCrashmail);
  ZOV_REQUIRE_PROGRAM(kCrashwrite);
  std::string cm = z.Root() + "/CM";
  WriteFileText(cm + "/w/.keep", "");
  // The body mixes file names with other text. The expected queue has both names, including the
  // one behind the dashes, and nothing for the line hello world.
  WriteFileText(cm + "/request.txt", "FILE1.ZIP\n---\nhello world\nREADME.TXT\n");
  testsupport::RunOptions o;
  // The arguments are pairs of a keyword and its value. The sender is a point, so the queue must
  // keep the .3 of the address.
  o.args = {"DIR",       cm + "/w",           "FROMNAME",    "Joe Sysop",
            "FROMADDR",  "2:5020/2.3",        "TONAME",      "ZOVIX",
            "TOADDR",    "2:5020/1",          "SUBJECT",     "Request",
            "TEXT",      cm + "/request.txt", "PKTFROMADDR", "2:5020/2.3",
            "PKTTOADDR", "2:5020/1"};
  o.workDir = cm;
  ASSERT_EQ(testsupport::RunProgram(kCrashwrite, o).exitCode, 0);
  std::string prefs = CrashmailPrefs(cm, Host("C:\\FD\\NETMAIL"));
  // Passes on names of eight characters with .pkt, which leaves out the .keep file that created
  // the directory.
  for (const std::string& n : testsupport::ListDir(cm + "/w"))
    if (n.size() == 12 && n.substr(8) == ".pkt")
      WriteFileText(cm + "/inb/" + n, ReadFileText(cm + "/w/" + n));
  Crashmail(cm, {"SETTINGS", prefs, "TOSS"});
  ASSERT_EQ(NetmailNames().size(), 1u) << ReadFileText(cm + "/crashmail.log");

  Index({}, "1995-05-22 10:00:00");
  // The date is the day of this run, taken from its clock, and not the date of the message, which
  // crashwrite wrote at the time of the test.
  EXPECT_EQ(Queue(),
            "FILE1.ZIP   Joe Sysop           2:5020/2.3               05-22-1995\r\n"
            "README.TXT  Joe Sysop           2:5020/2.3               05-22-1995\r\n");
  // A request that has been queued is removed from the netmail directory, or the next run would
  // queue it again.
  EXPECT_EQ(NetmailNames(), std::vector<std::string>{});
  EXPECT_TRUE(z.Exists("C:\\FD\\SEMA\\FDRESCAN.NOW"));
  EXPECT_TRUE(z.Exists("C:\\FD\\SEMA\\FMRESCAN.NOW"));
  // The scan semaphore of task 1 must not outlast the scan, while the two rescan requests above
  // are meant to stay for the mailer.
  EXPECT_FALSE(z.Exists("C:\\FD\\SEMA\\FDSCAN.1"));
  EXPECT_TRUE(Logged("- 10:00:00  checking and purging old fileattaches"));
  EXPECT_TRUE(Logged("- 10:00:00  checking netmailrequests"));
}

TEST_F(OfflineE2e, OldRequestsAgeOutListsOfTwoTasksAndTheSysopSummary) {
  RegisterDisc();
  const std::string joe = "Joe Old             2:5020/9                 ";
  // OLD.ZIP is past the limit: 11 days of April and 21 of May make 32. The blank line and the line
  // without an address do not come back in the rewritten list.
  z.Write("C:\\ZOV\\OFFL_URQ.1", "OLD.ZIP     " + joe +
                                     "04-19-1995\r\n"  // 32 days
                                     "RECENT.ZIP  " +
                                     joe +
                                     "04-22-1995\r\n"  // 30 days: stays
                                     "\r\n"
                                     "NOADDR.ZIP  Nobody\r\n");
  z.Write("C:\\ZOV\\OFFL_URQ.2", "README.TXT  " + joe + "05-01-1995\r\n");
  Index({"/OFFLINE"}, kServiceDay);
  // An aged request gets a last notice, message 2, and leaves the list, while the younger one gets
  // its notice and stays.
  EXPECT_EQ(Queue(1), "RECENT.ZIP  " + joe + "04-22-1995\r\n");
  EXPECT_FALSE(z.Exists("C:\\ZOV\\OFFL_URQ.2"));  // served: the list is gone
  EXPECT_EQ(ReadFileText(Host("C:\\HOLD\\README.TXT")), std::string(511, 'r'));
  // Notices for OLD and RECENT, found notice and attach for README, summary.
  ASSERT_EQ(NetmailNames().size(), 5u);
  EXPECT_NE(Netmail(2).find("Sorry, I just worked on your request for OLD.ZIP offline"),
            std::string::npos);
  EXPECT_NE(Netmail(3).find("Sorry, I just worked on your request for RECENT.ZIP offline"),
            std::string::npos);
  EXPECT_NE(Netmail(4).find("Great, I found README.TXT"), std::string::npos);
  std::string attached = z.Root() + "/HOLD/README.TXT";
  // The comparison takes in the NUL behind the path, so a longer subject that only begins with it
  // would fail.
  EXPECT_EQ(Netmail(5).substr(72, attached.size() + 1), attached + std::string(1, '\0'));
  EXPECT_NE(Netmail(6).find("There are offline-requests left"), std::string::npos);
  EXPECT_NE(Netmail(6).find("\rRECENT.ZIP  " + joe + "04-22-1995\r"), std::string::npos);
  EXPECT_TRUE(
      Logged("? 10:00:00  C:\\ZOV\\OFFL_URQ.1: NOADDR.ZIP has no requester address, "
             "the request is dropped"));
  // The index is built after /OFFLINE.
  EXPECT_TRUE(Logged("- 10:00:00  checking netmailrequests"));

  // A list whose only line is too old: one notice, the list is gone, no summary.
  for (const std::string& n : NetmailNames()) std::remove(Host("C:\\FD\\NETMAIL\\" + n).c_str());
  z.Write("C:\\ZOV\\OFFL_URQ.1", "OLD.ZIP     " + joe + "04-19-1995\r\n");
  Index({"/OFFLINEONLY"}, kServiceDay);
  EXPECT_FALSE(z.Exists("C:\\ZOV\\OFFL_URQ.1"));
  // The messages were removed first, so numbering begins at 2 again and one name in the list means
  // one message.
  EXPECT_EQ(NetmailNames(), std::vector<std::string>{"2.msg"});
}

TEST_F(OfflineE2e, ACopyThatFailsKeepsTheRequestQueued) {
  RegisterDisc();
  const std::string line = "FILE1.ZIP   " + kWho + "05-20-1995\r\n";
  z.Write("C:\\ZOV\\OFFL_URQ.1", line);
  std::remove((z.Root() + "/HOLD/.keep").c_str());
  ASSERT_EQ(rmdir((z.Root() + "/HOLD").c_str()), 0);
  testsupport::RunResult r = z.Run(ZOVINDEX_EXE, {"/OFFLINEONLY"}, Env('E', kServiceDay));
  // The run goes on, and ends with the number of the copy's failure.
  EXPECT_EQ(r.exitCode, 76);
  EXPECT_EQ(r.err.rfind("zovindex: error 76 (path not found) on C:\\HOLD\\FILE1.ZIP", 0), 0u)
      << r.err;
  EXPECT_EQ(Queue(), line);
  EXPECT_TRUE(
      Logged("? 10:00:00  E:\\PUB\\FILE1.ZIP not copied to C:\\HOLD\\FILE1.ZIP, "
             "the request stays queued"))
      << z.Read("C:\\ZOV\\ZOVIX.LOG");
  // No notice, no attach; the sysop hears of the line still waiting.
  ASSERT_EQ(NetmailNames(), std::vector<std::string>{"2.msg"});
  EXPECT_NE(Netmail(2).find("There are offline-requests left"), std::string::npos);
}

TEST_F(OfflineE2e, ReviewKeepsWhatTheSysopAnswersYesInTheRunningTasksList) {
  // This is a copy, so giving it task number 2 leaves the record of task 1 as it is. Both records
  // go into the setup, since the review runs as task 2.
  testsupport::SetupZovBuilder task2 = z.Setup();
  task2.Task(2);
  testsupport::WriteSetupZov(Host("C:\\ZOV\\SETUP.ZOV"),
                             std::vector<testsupport::SetupZovBuilder>{z.Setup(), task2});
  const std::string a = "A.ZIP       " + kWho + "05-20-1995";
  const std::string b = "B.ZIP       " + kWho + "05-20-1995";
  const std::string c = "C.ZIP       " + kWho + "05-20-1995";
  const std::string d = "D.ZIP       " + kWho + "05-20-1995";
  // The blank line must not use up an answer: the key script has four answers for the four
  // requests of both lists.
  z.Write("C:\\ZOV\\OFFL_URQ.1", a + "\r\n\r\n" + b + "\r\n");
  z.Write("C:\\ZOV\\OFFL_URQ.2", c + "\r\n" + d + "\r\n");
  z.Write("C:\\ZOV\\$$$TEMP.ZOV", "left by an earlier review\r\n");
  // A: yes; B: no; C: no key within 15 seconds; D: yes.
  Index({"/DELREQ"}, kServiceDay, 'E', {{"TASK", "2"}, {"ZOVKEYS", "yn{idle 16}Y"}});
  // The review reads the lists of both tasks but writes what is kept to the list of the running
  // task. A.ZIP moves from list 1 to list 2, and list 1 is removed.
  EXPECT_FALSE(z.Exists("C:\\ZOV\\OFFL_URQ.1"));
  EXPECT_EQ(Queue(2), a + "\r\n" + d + "\r\n");
  // The file left by an earlier review held a line that must not turn up in the new list, and it
  // is gone after the run.
  EXPECT_FALSE(z.Exists("C:\\ZOV\\$$$TEMP.ZOV"));
  // The index is still built, the 15 seconds went by on the virtual clock.
  EXPECT_TRUE(Logged("- 10:00:15  checking netmailrequests") ||
              Logged("- 10:00:16  checking netmailrequests"));

  // /OFFLINEONLY with /DELREQ: the service only.
  Index({"/OFFLINEONLY", "/DELREQ"}, kServiceDay, 'E', {{"TASK", "2"}, {"ZOVKEYS", "nn"}});
  // Had the review run, the two answers of no would have emptied the list. Both requests stay
  // because they are not found and are only one day old.
  EXPECT_EQ(Queue(2), a + "\r\n" + d + "\r\n");
}

// Writes an own netmail the way the service does, dated `date`.
std::string OwnAttach(const std::string& subject, const std::string& date, bool local) {
  MessageImage m = Notice(
      "\x01"
      "FLAGS DIR KFS\r\r",
      "1");
  m.subject = subject;
  m.date = date;
  m.attrLow = 0x91;
  // This bit marks a message written on this system. Without it an attach is taken as mail from
  // outside, whatever name it bears.
  m.attrHigh = local ? 0x01 : 0x00;
  return m.Bytes();
}

TEST_F(OfflineE2e, PurgeAtTheAgeLimitAndOneDayPast) {
  const std::string hold = z.Root() + "/HOLD/";
  WriteFileText(hold + "FILE1.ZIP", "held");
  WriteFileText(hold + "FORGED.ZIP", "held too");
  WriteFileText(hold + "OTHER.ZIP", "not named");
  const std::string may1 = std::string("01 May 95  10:00:00", 19);
  z.Write("C:\\FD\\NETMAIL\\2.msg", OwnAttach(hold + "FILE1.ZIP", may1, true));
  MessageImage notice = Notice(NotFoundText("X.ZIP"), "2");
  notice.date = may1;
  z.Write("C:\\FD\\NETMAIL\\3.msg", notice.Bytes());
  // Arrived from outside under the program's name: never purged.
  z.Write("C:\\FD\\NETMAIL\\4.msg", OwnAttach(hold + "FORGED.ZIP", may1, false));
  // An own attach naming files outside the hold directory and a wildcard.
  z.Write("C:\\FD\\NETMAIL\\5.msg",
          OwnAttach(z.Root() + "/ZOV/SETUP.ZOV " + hold + "*.ZIP", may1, true));
  // An own attach whose file cannot be deleted.
  WriteFileText(hold + "LOCKED.ZIP", "read-only");
  chmod((hold + "LOCKED.ZIP").c_str(), 0444);
  z.Write("C:\\FD\\NETMAIL\\1.msg", OwnAttach(hold + "LOCKED.ZIP", may1, true));

  // 1 May to 31 May: 30 days, at the limit.
  Index({}, "1995-05-31 10:00:00");
  EXPECT_EQ(NetmailNames(),
            (std::vector<std::string>{"1.msg", "2.msg", "3.msg", "4.msg", "5.msg"}));
  EXPECT_TRUE(Logged("- 10:00:00  checking and purging old fileattaches"));
  // One day past it.  The message whose file cannot be deleted stays, with
  // its error line, and the walk goes on; the run ends with the error.
  testsupport::RunResult past = z.Run(ZOVINDEX_EXE, {}, Env('E', "1995-06-01 10:00:00"));
  EXPECT_EQ(past.exitCode, 75);
  EXPECT_EQ(past.err.rfind("zovindex: error 75 (file-access-error) on C:\\HOLD\\LOCKED.ZIP", 0), 0u)
      << past.err;
  EXPECT_EQ(NetmailNames(), (std::vector<std::string>{"1.msg", "4.msg"}));
  EXPECT_TRUE(Logged("? 10:00:00  file-access-error (C:\\FD\\NETMAIL\\1.MSG)"))
      << z.Read("C:\\ZOV\\ZOVIX.LOG");
  EXPECT_FALSE(Logged("? 10:00:00  skipping old fileattaches"));
  EXPECT_FALSE(testsupport::FileExists(hold + "FILE1.ZIP"));
  EXPECT_TRUE(testsupport::FileExists(hold + "FORGED.ZIP"));
  EXPECT_TRUE(testsupport::FileExists(hold + "OTHER.ZIP"));
  EXPECT_TRUE(z.Exists("C:\\ZOV\\SETUP.ZOV"));

  // Offline support off: no purge, the skip line, the request scan still runs.
  z.Setup().OfflineMode(0);
  z.WriteConfig();
  Index({}, "1995-08-01 10:00:00");
  EXPECT_EQ(NetmailNames(), (std::vector<std::string>{"1.msg", "4.msg"}));
  std::vector<std::string> log = LogLines();
  auto skip = std::find(log.begin(), log.end(), "? 10:00:00  skipping old fileattaches");
  ASSERT_NE(skip, log.end());
  ASSERT_NE(skip + 1, log.end());
  EXPECT_EQ(*(skip + 1), "- 10:00:00  checking netmailrequests");
}

TEST_F(OfflineE2e, AnotherMailersScanIsWaitedForTenSecondsNotTheSystemsOwnFiles) {
  // With the offline mode off there is no purge, so the netmail scan is what meets the semaphore.
  z.Setup().OfflineMode(0);
  z.WriteConfig();
  MessageImage request;
  request.from = "Joe Sysop";
  request.to = "ZOVIX";
  request.subject = "Request";
  request.date = std::string("20 May 95  10:00:00", 19);
  request.destNode = 1, request.origNode = 2, request.origNet = 5020, request.destNet = 5020;
  request.destZone = 2, request.origZone = 2, request.attrLow = 0x01;
  request.text = "FILE1.ZIP\r";
  z.Write("C:\\FD\\NETMAIL\\7.msg", request.Bytes());
  z.Write("C:\\FD\\SEMA\\FDSCAN.5", "");  // FrontDoor of task 5 scans
  Index({}, kServiceDay);
  std::vector<std::string> waits;
  for (const std::string& line : LogLines())
    if (line.find("is scanning MSGs") != std::string::npos) waits.push_back(line);
  // One wait per second, from 10:00:00 to 10:00:09. After the tenth the scan is given up, but the
  // run still ends with exit code 0.
  ASSERT_EQ(waits.size(), 10u);
  EXPECT_EQ(waits[0], "? 10:00:00  FD is scanning MSGs, waiting one sec,  1");
  EXPECT_EQ(waits[9], "? 10:00:09  FD is scanning MSGs, waiting one sec,  10");
  EXPECT_EQ(NetmailNames(), std::vector<std::string>{"7.msg"});  // the scan gave up
  EXPECT_FALSE(z.Exists("C:\\ZOV\\OFFL_URQ.1"));
  // A scan that was given up must not leave a semaphore of its own, which would hold up other
  // mailers.
  EXPECT_FALSE(z.Exists("C:\\FD\\SEMA\\FDSCAN.1"));

  // The system's own files never make it wait: a scan semaphore an
  // interrupted run left and McMail's rescan request.
  std::remove(Host("C:\\FD\\SEMA\\FDSCAN.5").c_str());
  z.Write("C:\\FD\\SEMA\\FDSCAN.1", "ZOVINDEX netmail scan\r\n");
  z.Write("C:\\FD\\SEMA\\MCMSCAN.ALL", "");
  // The log still has the ten waits of the first run, so the check starts at the lines added after
  // this point.
  size_t before = LogLines().size();
  Index({}, kServiceDay);
  std::vector<std::string> log = LogLines();
  for (size_t i = before; i < log.size(); ++i)
    EXPECT_EQ(log[i].find("is scanning MSGs"), std::string::npos) << log[i];
  EXPECT_EQ(NetmailNames(), std::vector<std::string>{});
  EXPECT_EQ(Queue(), "FILE1.ZIP   Joe Sysop           2:5020/2                 05-21-1995\r\n");
  EXPECT_FALSE(z.Exists("C:\\FD\\SEMA\\FDSCAN.1"));
}

// Starts zovindex and kills it after `delay`; returns once it is gone.
void RunAndKill(const std::string& workDir, const std::map<std::string, std::string>& env,
                const std::vector<std::string>& args, std::chrono::microseconds delay) {
  // argv points into these strings, so the vector is filled completely before the pointers are
  // taken; growing it later could move them. The same holds for envStore below.
  std::vector<std::string> store = {ZOVINDEX_EXE};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  // execve passes on just this list, so the program inherits nothing from the environment of the
  // test.
  std::vector<std::string> envStore = {"TZ=UTC"};
  for (const auto& [k, v] : env) envStore.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The child leaves with _exit so that it neither flushes output buffered by the test process
    // nor runs its exit handlers.
    if (chdir(workDir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  std::this_thread::sleep_for(delay);
  // A program that has already ended stays a zombie until waitpid, so the signal then does no
  // harm. After waitpid it can no longer change a file.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST_F(OfflineE2e, AServiceKilledAtAnyMomentLeavesTheQueueWhole) {
  RegisterDisc();
  std::string queue;
  // Odd lines can be served and even lines cannot, so 75 of the 150 remain. The list is long so
  // that the kill has a chance to strike in the middle of the work.
  for (int i = 0; i < 150; ++i)
    queue += (i % 2 ? "FILE1.ZIP   " : "NOSUCH.ZIP  ") + kWho + "05-20-1995\r\n";
  std::string served;
  for (int i = 0; i < 75; ++i) served += "NOSUCH.ZIP  " + kWho + "05-20-1995\r\n";
  // The queue is written anew for each delay, and the delays spread the kill from the start of the
  // program to well into its work or past its end.
  for (int delayUs : {2000, 8000, 20000, 40000, 80000}) {
    z.Write("C:\\ZOV\\OFFL_URQ.1", queue);
    RunAndKill(Host("C:\\WORK"), Env('E', kServiceDay), {"/OFFLINEONLY"},
               std::chrono::microseconds(delayUs));
    std::string after = Queue();
    // The list must be the complete old one or the complete new one. A shortened or mixed list
    // would mean that it is rewritten in place and not replaced in one step.
    EXPECT_TRUE(after == queue || after == served)
        << delayUs << " us: " << after.size() << " bytes";
  }
  // A later run serves what is left.
  Index({"/OFFLINEONLY"}, kServiceDay);
  // Whichever of the two lists the last kill left, serving it gives the same result. The run also
  // clears away a work file that a killed run may have left.
  EXPECT_EQ(Queue(), served);
  EXPECT_FALSE(z.Exists("C:\\ZOV\\$$$$OFFL.ZOV"));
}

// ---------------------------------------------------------------- nothing lost

// A netmail request as a tosser leaves it, from Joe Sysop at 2:5020/2.
MessageImage RequestMessage(const std::string& lines, const std::string& from = "Joe Sysop") {
  MessageImage request;
  request.from = from;
  request.to = "ZOVIX";
  request.subject = "Request";
  request.date = std::string("20 May 95  10:00:00", 19);
  request.destNode = 1, request.origNode = 2, request.origNet = 5020, request.destNet = 5020;
  request.destZone = 2, request.origZone = 2, request.attrLow = 0x01;
  request.text = lines;
  return request;
}

// The MSGID serial of a stored message ("" when it has none).
std::string SerialOf(const std::string& message) {
  const std::string tag = "\x01MSGID: 2:5020/1 ";
  size_t at = message.find(tag);
  if (at == std::string::npos) return {};
  at += tag.size();
  return message.substr(at, message.find('\r', at) - at);
}

class OfflineSafetyE2e : public OfflineE2e {
 protected:
  std::string Dir(const std::string& dos) const { return Host(dos); }
  // The messages of the netmail directory, each whole: a header, control
  // lines with an MSGID, the NUL and CR LF that end it.
  std::vector<std::string> WholeMessages() const {
    std::vector<std::string> out;
    for (const std::string& n : NetmailNames()) {
      if (n.rfind(".", 0) == 0) continue;
      std::string m = Netmail(std::stoi(n));
      EXPECT_GT(m.size(), 193u) << n;
      EXPECT_EQ(m.substr(m.size() < 3 ? 0 : m.size() - 3), std::string("\0\r\n", 3)) << n;
      EXPECT_NE(SerialOf(m), "") << n;
      out.push_back(m);
    }
    return out;
  }
  // The hidden work files left in a directory.
  std::vector<std::string> HiddenFiles(const std::string& dos) const {
    std::vector<std::string> out;
    for (const std::string& n : testsupport::ListDir(Host(dos)))
      if (n.rfind(".zov-new-", 0) == 0) out.push_back(n);
    return out;
  }
  // A scan semaphore of this system is never empty or torn.
  void ExpectNoTornScanSemaphore(const std::string& when) const {
    for (const std::string& n : testsupport::ListDir(Host("C:\\FD\\SEMA")))
      if (n.rfind("FDSCAN.", 0) == 0) {
        EXPECT_EQ(ReadFileText(Host("C:\\FD\\SEMA\\" + n)), "ZOVINDEX netmail scan\r\n")
            << when << ": " << n;
      }
  }
  void ClearDir(const std::string& dos) const {
    for (const std::string& n : testsupport::ListDir(Host(dos)))
      if (n != ".keep") std::remove(Host(dos + "\\" + n).c_str());
  }
  testsupport::RunOptions Options(const std::vector<std::string>& args,
                                  const std::string& clock) const {
    testsupport::RunOptions o;
    o.args = args;
    o.env = Env('E', clock);
    o.workDir = Host("C:\\WORK");
    return o;
  }
  // The MSGID serials of all messages with how often each occurs.
  std::map<std::string, int> Serials() const {
    std::map<std::string, int> seen;
    for (const std::string& m : WholeMessages()) ++seen[SerialOf(m)];
    return seen;
  }
  static int Repeats(const std::map<std::string, int>& serials) {
    int repeats = 0;
    for (const auto& [serial, n] : serials) repeats += n - 1;
    return repeats;
  }
};

const std::vector<std::string> kKillCalls = {"openat",    "write",    "pwrite64", "link",
                                             "linkat",    "unlink",   "unlinkat", "rename",
                                             "renameat2", "ftruncate"};

TEST_F(OfflineSafetyE2e, AScanKilledAtAnyCallLosesNoRequestAndBlocksNoLaterScan) {
  ZOV_REQUIRE_STRACE();
  const std::string hold = z.Root() + "/HOLD/";
  const std::string queued =
      "FILE1.ZIP   Joe Sysop           2:5020/2                 05-21-1995\r\n"
      "README.TXT  Joe Sysop           2:5020/2                 05-21-1995\r\n";
  auto prepare = [&] {
    ClearDir("C:\\FD\\NETMAIL");
    ClearDir("C:\\FD\\SEMA");
    std::remove(Host("C:\\ZOV\\OFFL_URQ.1").c_str());
    WriteFileText(hold + "OLD.ZIP", "held");
    z.Write("C:\\FD\\NETMAIL\\2.msg",
            OwnAttach(hold + "OLD.ZIP", std::string("01 Apr 95  10:00:00", 19), true));
    z.Write("C:\\FD\\NETMAIL\\7.msg", RequestMessage("FILE1.ZIP\rREADME.TXT\r").Bytes());
  };
  prepare();
  const testsupport::RunOptions run = Options({}, kServiceDay);
  std::vector<testsupport::KillPoint> points = testsupport::CountKillPointsBetween(
      ZOVINDEX_EXE, run, kKillCalls, "checking and purging", "comparing");
  ASSERT_GT(points.size(), 10u);
  ASSERT_EQ(Queue(), queued);  // the clean run
  for (const testsupport::KillPoint& point : points) {
    const std::string at = testsupport::Describe(point);
    prepare();
    testsupport::RunResult killed = testsupport::RunKilledAt(ZOVINDEX_EXE, run, point);
    EXPECT_EQ(killed.exitCode, 137) << at;
    ExpectNoTornScanSemaphore(at);
    EXPECT_EQ(queued.substr(0, Queue().size()), Queue()) << at;  // whole lines, in order
    // The next run scans as if nothing had happened: every name queued
    // once, the messages gone, no work file left behind.
    testsupport::RunResult again = z.Run(ZOVINDEX_EXE, {}, Env('E', kServiceDay));
    EXPECT_EQ(again.exitCode, 0) << at;
    EXPECT_EQ(Queue(), queued) << at;
    EXPECT_EQ(NetmailNames(), std::vector<std::string>{}) << at;
    EXPECT_FALSE(testsupport::FileExists(hold + "OLD.ZIP")) << at;
    EXPECT_FALSE(z.Exists("C:\\FD\\SEMA\\FDSCAN.1")) << at;
    EXPECT_EQ(HiddenFiles("C:\\FD\\SEMA"), std::vector<std::string>{}) << at;
    EXPECT_EQ(HiddenFiles("C:\\FD\\NETMAIL"), std::vector<std::string>{}) << at;
    EXPECT_FALSE(Logged("? 10:00:00  FD is scanning MSGs, waiting one sec,  1")) << at;
  }
}

TEST_F(OfflineSafetyE2e, AServiceKilledAtAnyCallLosesNothingAndTearsNoMessage) {
  ZOV_REQUIRE_STRACE();
  RegisterDisc();
  const std::string found = "FILE1.ZIP   " + kWho + "05-20-1995\r\n";
  const std::string left = "NOSUCH.ZIP  " + kWho + "05-20-1995\r\n";
  auto prepare = [&] {
    ClearDir("C:\\FD\\NETMAIL");
    ClearDir("C:\\FD\\SEMA");
    std::remove(Host("C:\\ZOV\\MSGID.ZOV").c_str());
    std::remove(Host("C:\\HOLD\\FILE1.ZIP").c_str());
    z.Write("C:\\ZOV\\OFFL_URQ.1", found + left);
  };
  prepare();
  const testsupport::RunOptions run = Options({"/OFFLINEONLY"}, kServiceDay);
  std::vector<testsupport::KillPoint> points = testsupport::CountKillPointsBetween(
      ZOVINDEX_EXE, run, kKillCalls, "servicing offline-requests", "no such line");
  ASSERT_GT(points.size(), 10u);
  ASSERT_EQ(Queue(), left);
  int hiddenLeft = 0;
  for (const testsupport::KillPoint& point : points) {
    const std::string at = testsupport::Describe(point);
    prepare();
    testsupport::RunResult killed = testsupport::RunKilledAt(ZOVINDEX_EXE, run, point);
    EXPECT_EQ(killed.exitCode, 137) << at;
    EXPECT_TRUE(Queue() == found + left || Queue() == left) << at << ": " << Queue();
    WholeMessages();
    hiddenLeft += static_cast<int>(HiddenFiles("C:\\FD\\NETMAIL").size());
    // The next run: the file on hold with its attach, the notice, the
    // summary; a notice or attach may go out twice, but no MSGID repeats.
    Index({"/OFFLINEONLY"}, kServiceDay);
    EXPECT_EQ(Queue(), left) << at;
    EXPECT_EQ(ReadFileText(Host("C:\\HOLD\\FILE1.ZIP")), std::string(1536, 'f')) << at;
    int attaches = 0, notices = 0, summaries = 0;
    for (const std::string& m : WholeMessages()) {
      attaches += m.substr(72, 72).find("HOLD/FILE1.ZIP") != std::string::npos;
      notices += m.find("request for NOSUCH.ZIP offline") != std::string::npos;
      summaries += m.find("There are offline-requests left") != std::string::npos;
    }
    EXPECT_GE(attaches, 1) << at;
    EXPECT_GE(notices, 1) << at;
    EXPECT_GE(summaries, 1) << at;
    EXPECT_EQ(Repeats(Serials()), 0) << at;
    EXPECT_EQ(HiddenFiles("C:\\FD\\NETMAIL"), std::vector<std::string>{}) << at;
  }
  EXPECT_GT(hiddenLeft, 0);  // some kills did leave one; the next run took it away
}

// One hold file serves every requester of a name: a new copy for a later
// requester must never leave an earlier one's attach without a whole file.
TEST_F(OfflineSafetyE2e, AHoldCopyKilledAtAnyCallLeavesAWholeFileForTheEarlierAttach) {
  ZOV_REQUIRE_STRACE();
  RegisterDisc();
  const std::string hold = z.Root() + "/HOLD/";
  const std::string oldCopy(700, 'o'), newCopy(1536, 'f');
  const std::string queued = "FILE1.ZIP   " + kWho + "05-20-1995\r\n";
  const std::string earlier =
      OwnAttach(hold + "FILE1.ZIP", std::string("20 May 95  10:00:00", 19), true);
  auto prepare = [&] {
    ClearDir("C:\\FD\\NETMAIL");
    ClearDir("C:\\FD\\SEMA");
    ClearDir("C:\\HOLD");
    std::remove(Host("C:\\ZOV\\MSGID.ZOV").c_str());
    WriteFileText(hold + "FILE1.ZIP", oldCopy);
    z.Write("C:\\FD\\NETMAIL\\2.msg", earlier);
    z.Write("C:\\ZOV\\OFFL_URQ.1", queued);
  };
  prepare();
  const testsupport::RunOptions run = Options({"/OFFLINEONLY"}, kServiceDay);
  std::vector<testsupport::KillPoint> points = testsupport::CountKillPointsBetween(
      ZOVINDEX_EXE, run, kKillCalls, "servicing offline-requests", "no such line");
  ASSERT_GT(points.size(), 10u);
  ASSERT_EQ(ReadFileText(hold + "FILE1.ZIP"), newCopy);  // the clean run
  for (const testsupport::KillPoint& point : points) {
    const std::string at = testsupport::Describe(point);
    prepare();
    testsupport::RunResult killed = testsupport::RunKilledAt(ZOVINDEX_EXE, run, point);
    EXPECT_EQ(killed.exitCode, 137) << at;
    const std::string held = ReadFileText(hold + "FILE1.ZIP");
    EXPECT_TRUE(held == oldCopy || held == newCopy) << at << ": " << held.size() << " bytes";
    // The next run puts the new copy in place and leaves no work file.
    Index({"/OFFLINEONLY"}, kServiceDay);
    EXPECT_EQ(ReadFileText(hold + "FILE1.ZIP"), newCopy) << at;
    EXPECT_EQ(z.Read("C:\\FD\\NETMAIL\\2.msg"), earlier) << at;
    EXPECT_EQ(HiddenFiles("C:\\HOLD"), std::vector<std::string>{}) << at;
  }
}

// A hold directory on a full disk: the copy on hold stays as it was, the
// request stays queued, and the run says the failure and ends with it.
TEST_F(OfflineSafetyE2e, AFullHoldDirectoryKeepsTheHeldFileAndEndsTheRunWithDiskFull) {
  RegisterDisc();
  const std::string hold = Host("C:\\HOLD");
  std::remove((hold + "/.keep").c_str());
  const std::string queued = "FILE1.ZIP   " + kWho + "05-20-1995\r\n";
  z.Write("C:\\ZOV\\OFFL_URQ.1", queued);
  testsupport::FullDisk disk(hold);
  WriteFileText(hold + "/FILE1.ZIP", "held for another");
  disk.Fill();
  std::map<std::string, std::string> env = Env('E', kServiceDay);
  if (!disk.Hook().empty()) env["ZOVFAIL"] = disk.Hook();
  testsupport::RunResult r = z.Run(ZOVINDEX_EXE, {"/OFFLINEONLY"}, env);
  EXPECT_EQ(r.exitCode, 61);
  EXPECT_EQ(r.err.rfind("zovindex: error 61 (disk full) on C:\\HOLD\\FILE1.ZIP", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(Logged("? 10:00:00  disk full (C:\\HOLD\\FILE1.ZIP)"))
      << z.Read("C:\\ZOV\\ZOVIX.LOG");
  EXPECT_EQ(ReadFileText(hold + "/FILE1.ZIP"), "held for another");
  EXPECT_EQ(HiddenFiles("C:\\HOLD"), std::vector<std::string>{});
  EXPECT_EQ(Queue(), queued);
}

// A scan that cannot queue a request (its list on a full disk) leaves the
// message for the next run, and the run ends with the failure's number.
TEST_F(OfflineSafetyE2e, AFullDiskAtTheQueueKeepsTheRequestAndEndsTheRunWithDiskFull) {
  const std::string full = z.Root() + "/FULL";
  ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
  const std::string request = RequestMessage("FILE1.ZIP\r").Bytes();
  z.Write("C:\\FD\\NETMAIL\\7.msg", request);
  {
    testsupport::FullDisk disk(full);
    WriteFileText(full + "/OFFL_URQ.1", "");
    disk.Fill();
    // The task's list lies on the full disk, the rest of the home does not.
    ASSERT_EQ(symlink((full + "/OFFL_URQ.1").c_str(), Host("C:\\ZOV\\OFFL_URQ.1").c_str()), 0);
    std::map<std::string, std::string> env = Env('E', kServiceDay);
    if (!disk.Hook().empty()) env["ZOVFAIL"] = disk.Hook();
    testsupport::RunResult r = z.Run(ZOVINDEX_EXE, {}, env);
    EXPECT_EQ(r.exitCode, 61);
    EXPECT_EQ(r.err.rfind("zovindex: error 61 (disk full) on C:\\ZOV\\OFFL_URQ.1", 0), 0u) << r.err;
    EXPECT_EQ(Queue(), "");
    EXPECT_EQ(z.Read("C:\\FD\\NETMAIL\\7.msg"), request);
    std::remove(Host("C:\\ZOV\\OFFL_URQ.1").c_str());
  }
  // With room again the request is queued and its message goes.
  Index({}, kServiceDay);
  EXPECT_EQ(Queue(), "FILE1.ZIP   Joe Sysop           2:5020/2                 05-21-1995\r\n");
  EXPECT_EQ(NetmailNames(), std::vector<std::string>{});
}

TEST_F(OfflineSafetyE2e, OneForgedRequestQueuesAtMostTheFilesPerCallAndNoNameTwice) {
  RegisterDisc();
  std::string names;
  for (int i = 0; i < 1700; ++i) names += "F" + std::to_string(10000 + i) + ".ZIP\r";
  z.Write("C:\\FD\\NETMAIL\\7.msg", RequestMessage(names).Bytes());
  Index({}, kServiceDay);
  auto queueLines = [&] {
    std::string q = Queue();
    return static_cast<int>(std::count(q.begin(), q.end(), '\n'));
  };
  EXPECT_EQ(queueLines(), 20);  // the task's files per call
  EXPECT_EQ(Queue().substr(0, 12), "F10000.ZIP  ");
  EXPECT_TRUE(
      Logged("? 10:00:00  netmail request of Joe Sysop at 2:5020/2: 1680 names left out "
             "(queued already, or more than 20 per request)"))
      << z.Read("C:\\ZOV\\ZOVIX.LOG");
  // The same names again: those queued for him already are left out.
  z.Write("C:\\FD\\NETMAIL\\8.msg", RequestMessage("F10000.ZIP\rF10019.ZIP\rNEW.ZIP\r").Bytes());
  Index({}, kServiceDay);
  EXPECT_EQ(queueLines(), 21);
  EXPECT_TRUE(
      Logged("? 10:00:00  netmail request of Joe Sysop at 2:5020/2: 2 names left out "
             "(queued already, or more than 20 per request)"));
  // Each later service sends one notice per queued line, not 1,700.
  Index({"/OFFLINEONLY"}, kServiceDay);
  int notices = 0;
  for (const std::string& m : WholeMessages())
    notices += m.find("offline, but i couldn't find it.") != std::string::npos;
  EXPECT_EQ(notices, 21);
}

TEST_F(OfflineSafetyE2e, TheSysopSummaryGoesOutWhenTheNoticesUsedUpTheNumbers) {
  RegisterDisc();
  for (int n = 100; n <= 10000; n += 100)
    z.Write("C:\\FD\\NETMAIL\\" + std::to_string(n) + ".msg", "x");
  for (int n = 10001; n <= 10098; ++n)
    z.Write("C:\\FD\\NETMAIL\\" + std::to_string(n) + ".msg", "x");
  std::string queue;
  for (const char* name : {"A.ZIP       ", "B.ZIP       ", "C.ZIP       "})
    queue += name + kWho + "05-20-1995\r\n";
  z.Write("C:\\ZOV\\OFFL_URQ.1", queue);
  Index({"/OFFLINEONLY"}, kServiceDay);
  EXPECT_NE(Netmail(10099).find("request for A.ZIP offline"), std::string::npos);
  EXPECT_NE(Netmail(10100).find("There are offline-requests left"), std::string::npos);
  int refused = 0;
  for (const std::string& line : RunLogLines())
    refused += line.find("no free message number") != std::string::npos;
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(Queue(), queue);
}

TEST_F(OfflineSafetyE2e, ThePurgeKeepsAHoldFileAnotherAttachNamesAndAttachesOfALaterYear) {
  const std::string hold = z.Root() + "/HOLD/";
  WriteFileText(hold + "FILE1.ZIP", "held for two");
  WriteFileText(hold + "NEXT.ZIP", "dated ahead");
  z.Write("C:\\FD\\NETMAIL\\2.msg",
          OwnAttach(hold + "FILE1.ZIP", std::string("01 Apr 95  10:00:00", 19), true));
  z.Write("C:\\FD\\NETMAIL\\3.msg",
          OwnAttach(hold + "FILE1.ZIP", std::string("20 May 95  10:00:00", 19), true));
  z.Write("C:\\FD\\NETMAIL\\4.msg",
          OwnAttach(hold + "NEXT.ZIP", std::string("20 May 96  10:00:00", 19), true));
  Index({}, kServiceDay);
  EXPECT_EQ(NetmailNames(), (std::vector<std::string>{"3.msg", "4.msg"}));
  EXPECT_TRUE(testsupport::FileExists(hold + "FILE1.ZIP"));
  EXPECT_TRUE(testsupport::FileExists(hold + "NEXT.ZIP"));
  // Once the last attach of the file is purged, the file goes with it; the
  // attach of a later year is still in the future.
  Index({}, "1995-06-25 10:00:00");
  EXPECT_EQ(NetmailNames(), std::vector<std::string>{"4.msg"});
  EXPECT_FALSE(testsupport::FileExists(hold + "FILE1.ZIP"));
  EXPECT_TRUE(testsupport::FileExists(hold + "NEXT.ZIP"));
}

TEST_F(OfflineSafetyE2e, NoMsgidRepeatsAcrossRunsAndProgramsAndAPauseGivesTheTimesSerial) {
  RegisterDisc();
  std::string queue;
  for (int i = 0; i < 40; ++i)
    queue += "N" + std::to_string(1000 + i) + ".ZIP   " + kWho + "05-20-1995\r\n";
  z.Write("C:\\ZOV\\OFFL_URQ.1", queue);
  Index({"/OFFLINEONLY"}, kServiceDay);
  Index({"/OFFLINEONLY"}, "1995-05-21 10:00:05");
  std::map<std::string, int> serials = Serials();
  EXPECT_EQ(serials.size(), 82u);
  EXPECT_EQ(Repeats(serials), 0);
  EXPECT_EQ(z.Read("C:\\ZOV\\MSGID.ZOV"), serials.rbegin()->first + "\r\n");
  // zovix at the same moment takes the serial after them.
  z.Write("C:\\MAIL\\REQ.REQ", "HD.ZIP\r\n");
  testsupport::RunResult r = z.Run(
      ZOVIX_EXE,
      {"A2:5020/2", "B9600", "OJOHN_SMITH", "NBerlin", "RC:\\MAIL\\REQ.REQ", "TC:\\MAIL\\RESP.RSP"},
      Env('E', "1995-05-21 10:00:05"));
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const uint32_t last = static_cast<uint32_t>(std::stoul(serials.rbegin()->first, nullptr, 16));
  char next[16];
  std::snprintf(next, sizeof next, "%x", last + 1);
  EXPECT_EQ(z.Read("C:\\ZOV\\MSGID.ZOV"), std::string(next) + "\r\n");
  // An hour later the serials are the time's own again: 5 141 39605.
  for (const std::string& n : NetmailNames()) std::remove(Host("C:\\FD\\NETMAIL\\" + n).c_str());
  Index({"/OFFLINEONLY"}, "1995-05-21 11:00:05");
  EXPECT_EQ(SerialOf(Netmail(2)), "1ea525d5");
}

TEST_F(OfflineSafetyE2e, AFullDiskAtTheScanSemaphoreSkipsTheScanAndTheNextRunScans) {
  std::string sema = Host("C:\\FD\\SEMA");
  ClearDir("C:\\FD\\SEMA");
  std::remove((sema + "/.keep").c_str());
  z.Write("C:\\FD\\NETMAIL\\7.msg", RequestMessage("FILE1.ZIP\r").Bytes());
  {
    testsupport::FullDisk disk(sema);
    disk.Fill();
    std::map<std::string, std::string> full;
    if (!disk.Hook().empty()) full["ZOVFAIL"] = disk.Hook();
    Index({}, kServiceDay, 'E', full);
    EXPECT_TRUE(
        Logged("? 10:00:00  C:\\FD\\SEMA\\FDSCAN.1 could not be written (disk full), "
               "netmail scan skipped"))
        << z.Read("C:\\ZOV\\ZOVIX.LOG");
    EXPECT_FALSE(z.Exists("C:\\FD\\SEMA\\FDSCAN.1"));
    EXPECT_EQ(HiddenFiles("C:\\FD\\SEMA"), std::vector<std::string>{});
    EXPECT_EQ(NetmailNames(), std::vector<std::string>{"7.msg"});
  }
  Index({}, kServiceDay);
  EXPECT_EQ(Queue(), "FILE1.ZIP   Joe Sysop           2:5020/2                 05-21-1995\r\n");
  EXPECT_EQ(NetmailNames(), std::vector<std::string>{});
}

}  // namespace
