// zovix started by FrontDoor for a call with a request list: the report
// packet, the response list, the log, zovix.rq and the caller's record,
// byte for byte.
#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

// Feeds request lists to the program and compares what it leaves behind: report, response list,
// logs and the caller's statistics. SetUp fills one area with files that are described,
// undescribed or only indexed, while Bytes and ExpectedNode build the expected binary data. Where
// a test makes two calls, the records left by the first are input to the second, so the order of
// the steps matters. Other tests check runs that end early or lack a setup.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// The caller's record as it must stand in ALLNODES.ZOV.
std::string ExpectedNode(int calls, int kb, int files, const std::string& ticPw = "NOPW    ") {
  // The record is 219 bytes and starts as zeros, so bytes that are not set below must be zero in
  // the real file too. Calls, kilobytes and files are stored three times, at 45, 55 and 65, with
  // the same values because the tests using this make all their calls on one day.
  std::string r(219, '\0');
  // Overwrites in place, so the length stays 219 as long as the text ends inside the record. The
  // texts carry their own padding: the name fills bytes 0 to 19 and the address 20 to 44.
  auto text = [&](size_t at, const std::string& t) { r.replace(at, t.size(), t); };
  // Low byte first: 5 becomes 05 00. w32 writes its low word first as well, so 5000 (hex 1388)
  // becomes 88 13 00 00.
  auto w16 = [&](size_t at, int v) {
    r[at] = static_cast<char>(v & 0xFF);
    r[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto w32 = [&](size_t at, int v) {
    w16(at, v & 0xFFFF);
    w16(at + 2, (v >> 16) & 0xFFFF);
  };
  text(0, "John Smith          ");
  text(20, "2:5020/2                 ");
  w16(45, calls);
  w32(47, kb);
  w16(53, files);
  w16(55, calls);
  w32(57, kb);
  w16(63, files);
  w16(65, calls);
  w32(67, kb);
  w16(73, files);
  text(75, "05-20-1995");
  text(88, "REQUEST     ");
  text(100, "N");
  w16(105, 20);
  w16(107, 5);
  text(109, "05-20-1995");
  text(119, ticPw);
  return r;
}

class ZovixServed : public ZovixTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "README.TXT", std::string(3000, 'r'), "README.TXT [3] Read me first");
    z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
    z.AddFile(area, "FILE2.ZIP", std::string(2000, 'b'));
    // FILE10.ZIP must stay out of the results for FILE?.ZIP, because the question mark stands for
    // one character only. GONE.ZIP is in the index without a file behind it.
    z.AddFile(area, "FILE10.ZIP", std::string(10, 'c'));
    z.AddIndexOnly(area, "GONE.ZIP");
  }
};

TEST_F(ZovixServed, ReportResponseListLogAndRecords) {
  // Each name takes another path: an exact hit, a pattern with a date that finds FILE1.ZIP and
  // FILE2.ZIP, an indexed file missing on disk, an unknown name, and a name with eleven characters
  // before the dot where DOS allows eight.
  Request("README.TXT\r\nFILE?.ZIP 01-01-95\r\nGONE.ZIP\r\nNOSUCH.ZIP\r\nTOOLONGNAME.ZIP\r\n");
  auto r = Run();
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // The packet: header, packed message header, control lines, report.
  std::string header =
      Bytes({0x01, 0x00, 0x02, 0x00, 0xcb, 0x07, 0x04, 0x00, 0x14, 0x00, 0x0a, 0x00,
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x9c, 0x13, 0x9c, 0x13,
             0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
             0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x71, 0x00, 0x01, 0x02, 0x00,
             0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x71, 0x00}) +
      Bytes({0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x9c, 0x13, 0x9c, 0x13, 0x81, 0x01, 0x00, 0x00}) +
      std::string("20 May 95  10:00:00\0John Smith\0Sysop Name\0Your request-result 2:5020/1 :\0",
                  73) +
      "\x01INTL 2:5020/2 2:5020/1 \r\n\x01MSGID: 2:5020/1 1ea39120\r\n\x01PID: Zovix v1.18\r\n\r\n";
  // The invalid name is reported ahead of the results, though it was requested last. The three
  // files sum to 3000 + 100 + 2000 = 5100 bytes and appear as 5 kB. "Left today" is the daily
  // limit less today's use, so 10 calls less this one leave 9. The closing zeros end the message
  // text and then the packet.
  std::string report =
      Head() + "TOOLONGNAME.ZIP        is no valid file name\r\n" +
      "README.TXT        3000 Read me first\r\n" + Rule('-') +
      "FILE1.ZIP          100 First file\r\n" + Rule('-') +
      "FILE2.ZIP         2000 no description\r\n" + Rule('-') + "GONE.ZIP is not on disk\r\n" +
      Rule('-') + "NOSUCH.ZIP             not found\r\n" + Rule('=') + "\r\n" +
      "Limits    :" + N(10) + " calls" + N(60) + " min" + N(20) + " files" + N(5000) +
      " kB per call\r\n" + "This call :" + N(0) + " min" + N(3) + " files" + N(5) + " kB\r\n" +
      "Today     :" + N(1) + " calls" + N(0) + " min" + N(3) + " files" + N(5) + " kB\r\n" +
      "In total  :" + N(1) + " calls" + N(0) + " min" + N(3) + " files" + N(5) +
      " kB since 05-20-1995\r\n" + "Left today:" + N(9995) + " kB" + N(9) + " calls" + N(37) +
      " files" + N(120) + " min\r\n" + Rule('_') + "\r\n" +
      "Sysop Sysop Name of Test System (2:5020/1)\r\n" + "\r\n" +
      "Session:             unsecured unlisted\r\n" +
      "                     FILES.BBS No  TIC-File No  CRC32 No \r\n" +
      "                     TIC-Areaname <REQUEST>  PW <NOPW>\r\n" + Rule('_') + "\r\n" +
      "\r\n\r\n--- Zovix v1.18 (2:5020/1)\r\n\r\n" + "\r\n\r\n" + std::string(3, '\0');
  EXPECT_TRUE(testsupport::SameBytes(header + report, Packet()));

  // The packet made for this call is marked "-" and the files of the area "+". GONE.ZIP,
  // NOSUCH.ZIP and the invalid name get no line, since there is nothing to send for them.
  EXPECT_TRUE(testsupport::SameBytes(
      HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/PUB/README.TXT") +
          HostLine("+", "FILES/PUB/FILE1.ZIP") + HostLine("+", "FILES/PUB/FILE2.ZIP"),
      Response()));
  // GONE.ZIP is logged as requested but not counted, so the totals say 3 files. NOSUCH.ZIP gets
  // two lines, and the invalid name does not show up in the log at all.
  EXPECT_TRUE(testsupport::SameBytes(
      "\r\n----------  Saturday, 20th May 1995, Zovix v1.18on @1\r\n"
      "+ 10:00:00  working on filerequest \r\n"
      "- 10:00:00  John Smith requested README.TXT\r\n"
      "- 10:00:00  John Smith requested FILE1.ZIP\r\n"
      "- 10:00:00  John Smith requested FILE2.ZIP\r\n"
      "- 10:00:00  John Smith requested GONE.ZIP\r\n"
      "- 10:00:00  John Smith requested NOSUCH.ZIP, not found\r\n"
      "? 10:00:00  NOSUCH.ZIP not found\r\n"
      "# 10:00:00  John Smith, 2:5020/2 got 3 file(s) with 5 kb this call\r\n"
      "# 10:00:00  John Smith, 2:5020/2 got 3 file(s) with 5 kb today\r\n"
      "- 10:00:00  ready, have fun !\r\n",
      Log()));
  // Only files really handed out are listed here, each with the caller's address. zovstat later
  // counts requests from these lines, so an extra entry would distort its bulletins.
  EXPECT_TRUE(testsupport::SameBytes(
      "2:5020/2 C:\\FILES\\PUB\\README.TXT\r\n2:5020/2 C:\\FILES\\PUB\\FILE1.ZIP\r\n"
      "2:5020/2 C:\\FILES\\PUB\\FILE2.ZIP\r\n",
      z.Read("C:\\ZOV\\zovix.rq")));
  EXPECT_TRUE(testsupport::SameBytes(ExpectedNode(1, 5, 3), z.Read("C:\\ZOV\\allnodes.zov")));

  // The hand-over files and the semaphore are gone; the first log stays empty.
  EXPECT_FALSE(z.Exists("C:\\MAIL\\REQ.REQ"));
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
  EXPECT_EQ(z.Read("C:\\WORK\\zovix.err"), "");
  EXPECT_FALSE(z.Exists("C:\\ZOV\\FILES.BBS"));  // the empty sent-files list is deleted
  EXPECT_EQ(r.out, "");                          // under a mailer nothing is drawn
}

TEST_F(ZovixServed, SecondCallTheSameDayCountsOnAndKnowsTheFilesSentBefore) {
  Request("FILE1.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  MailerSent();
  Request("FILE1.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  // A repeated file is still offered with its usual line; the notice is put directly before it.
  EXPECT_NE(Report().find("FILE1.ZIP          100 First file\r\n"), std::string::npos);
  EXPECT_NE(Report().find("You received this file before.\r\nFILE1.ZIP"), std::string::npos)
      << Report();
  auto nodes = Nodes();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].callsToday, 2);
  EXPECT_EQ(nodes[0].callsTotal, 2);
  EXPECT_EQ(nodes[0].filesToday, 1);  // the repeat is not booked
  EXPECT_EQ(nodes[0].filesTotal, 1);
  // The list gets a line for each delivery, so it holds FILE1.ZIP twice while the caller's record
  // counts it once.
  EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"),
            "2:5020/2 C:\\FILES\\PUB\\FILE1.ZIP\r\n2:5020/2 C:\\FILES\\PUB\\FILE1.ZIP\r\n");
}

TEST_F(ZovixServed, NextDayResetsTheDayCounters) {
  Request("FILE1.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  MailerSent();
  Request("FILE2.ZIP\r\n");
  // The second call comes on the same day and month one year later, so the day counters only
  // restart if the year is compared too. The totals go on to 2, while today's figures hold just
  // FILE2.ZIP with its 2000 bytes as 2 kB.
  auto r = Run({}, {{"ZOVCLOCK", "1996-05-20 10:00:00"}});
  ASSERT_EQ(r.exitCode, 0);
  auto nodes = Nodes();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].callsToday, 1);
  EXPECT_EQ(nodes[0].filesToday, 1);
  EXPECT_EQ(nodes[0].kbToday, 2);
  EXPECT_EQ(nodes[0].callsTotal, 2);
  EXPECT_EQ(nodes[0].filesTotal, 2);
  EXPECT_EQ(std::string(nodes[0].lastCallDate), "05-20-1996");
}

TEST_F(ZovixServed, UsageScreenWithoutWords) {
  auto r = Run({"/?"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "Zovix v1.18\n\n the external requestprocessor for FrontDoor 2.12, FD 2.20 \n"
            "                                   InterMail >= 2.26, McMail\n"
            "                                   and any mailer supporting SRIF\n\n"
            " For detailed info please refer to the documentation in the packet\n"
            " ZOVIXxxx.ARJ \n\n");
  EXPECT_FALSE(z.Exists("C:\\ZOV\\allnodes.zov"));
}

TEST_F(ZovixServed, TaskWithoutRecordEndsWith255) {
  // The setup now describes task 2, but the run asks for task 1. The program must give up before
  // it answers the request, yet still clear the semaphore directory.
  z.Setup().Task(2);
  Request("FILE1.ZIP\r\n");
  auto r = Run();
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.out.find("No record for task 1 found !"), std::string::npos);
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
  EXPECT_EQ(Response(), "");
  EXPECT_EQ(z.Read("C:\\WORK\\zovix.err"), "");
  EXPECT_FALSE(z.Exists("C:\\ZOV\\ZOVIX.LOG"));
}

TEST_F(ZovixServed, MissingSetupZovIsLoggedAndTheRunGoesOn) {
  Request("FILE1.ZIP\r\n");
  z.WriteConfig();
  // The setup is deleted after the configuration has been written, so the program starts normally
  // and fails only on reading SETUP.ZOV.
  std::remove(Host("C:\\ZOV\\SETUP.ZOV").c_str());
  z.WriteIndex();
  auto r = z.Run(ZOVIX_EXE, FdArgs(), z.Env());
  EXPECT_EQ(r.exitCode, 0);
  std::string err = z.Read("C:\\WORK\\zovix.err");
  EXPECT_NE(
      err.find("? 10:00:00  error in definitions in configfile\r\n? 10:00:00  error# 202\r\n"),
      std::string::npos)
      << err;
  // All limits are 0: the call is over the calls per day.
  EXPECT_NE(Report().find("Daily limit reached: 0 calls\r\n"), std::string::npos) << Report();
}

TEST_F(ZovixServed, FilesPerNameStopAtTwenty) {
  ZovixInstall& i = z;
  for (int k = 0; k < 25; ++k) i.AddFile(area, "M" + std::to_string(100 + k) + ".ZIP", "x");
  // Raises the file limits to 50 and 100. With the usual 20 files per call, that limit could end
  // the list at the same point and hide the limit per name. M100.ZIP to M124.ZIP give 25 matches,
  // five more than may be listed.
  z.Setup().Limits(10, 60, 120, 5000, 10000, 50, 100);
  Request("M*.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  std::string rsp = Response();
  size_t lines = std::count(rsp.begin(), rsp.end(), '\n');
  EXPECT_EQ(lines, 21u);  // the report and 20 files
  EXPECT_NE(Report().find(std::string(23, ' ') + "More files match, the list is cut.\r\n"),
            std::string::npos);
}

// The caller's record found behind others whose addresses or names are
// close to the caller's: only it is counted, in its place.
TEST_F(ZovixServed, TheCallersRecordIsFoundBehindOthers) {
  // This first call makes the program write a genuine record for the caller, which is then moved
  // behind the invented ones.
  Request("README.TXT\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  std::vector<formats::NodeStatsRecord> records;
  // Near misses for "2:5020/2" and John Smith: a longer node number, a longer zone, the same
  // address under another name, a point address and an empty address. Matching on a prefix, on
  // part of the text or on one field alone would pick one of them.
  for (const char* address : {"2:5020/20", "12:5020/2", "2:5020/2", "2:5020/2.1", ""}) {
    formats::NodeStatsRecord other;
    other.name = std::string(address) == "2:5020/2" ? "Jane Smith" : "John Smith";
    other.address = address;
    other.callsToday = 7;
    records.push_back(other);
  }
  records.push_back(testsupport::ReadAllNodes(Host("C:\\ZOV\\allnodes.zov")).at(0));
  testsupport::WriteAllNodes(Host("C:\\ZOV\\allnodes.zov"), records);
  std::string before = z.Read("C:\\ZOV\\allnodes.zov");
  // With the list of sent files emptied, README.TXT counts as new again and is booked. The record
  // therefore ends at 2 calls, 2 files and 6 kB.
  z.Write("C:\\ZOV\\zovix.rq", "");
  Request("README.TXT\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  std::string after = z.Read("C:\\ZOV\\allnodes.zov");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, 5 * 219), before.substr(0, 5 * 219));
  // The caller's record is the sixth, so it starts at 5 * 219 = 1095. The unchanged file size
  // shows that it was updated in place and not appended once more.
  EXPECT_TRUE(testsupport::SameBytes(ExpectedNode(2, 6, 2), after.substr(5 * 219)));
}

}  // namespace
}  // namespace zovixe2e
