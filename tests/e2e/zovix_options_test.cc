// Magic names, %-commands, TIC files with CRC-32, the sent-files list, the
// help file, the keep-alive and the offline-request queue.
#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

// The time stamps run against the names: NEWS0201 is the newest, while NEWS0301 comes last by name
// and by order of adding. A choice by name or by last match would therefore pick the wrong file.
class ZovixMagic : public ZovixTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "NEWS0101.ZIP", "old", "NEWS0101.ZIP January", 790000000);
    z.AddFile(area, "NEWS0201.ZIP", "newest", "NEWS0201.ZIP February", 796000000);
    z.AddFile(area, "NEWS0301.ZIP", "middle", "NEWS0301.ZIP March", 793000000);
    z.AddFile(area, "A.ZIP", std::string(100, 'a'), "A.ZIP Ay");
    z.AddFile(area, "B.ZIP", std::string(200, 'b'), "B.ZIP Bee");
    // ALLFILES lists A.ZIP twice to show that a file is sent once, and GHOST points to a file that
    // does not exist.
    z.Write("C:\\ZOV\\MAGIC.LST",
            "; magic names of the system\r\n"
            "NEWS C:\\FILES\\PUB\\NEWS*.ZIP ; the newest newsletter\r\n"
            "ALLFILES C:\\FILES\\PUB\\A.ZIP C:\\FILES\\PUB\\B.ZIP C:\\FILES\\PUB\\A.ZIP\r\n"
            "GHOST C:\\FILES\\PUB\\NONE.ZIP\r\n"
            "SKIPPED > C:\\FILES\\PUB\\A.ZIP\r\n");
    z.Setup().MagicList("C:\\ZOV\\MAGIC.LST");
  }
};

TEST_F(ZovixMagic, NewestMatchAndEveryFileOnce) {
  Request("news\r\nALLFILES\r\nGHOST\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  // The older matches are reported ahead of the winner. The sizes are those of the contents
  // written in SetUp, so "newest" gives the 6 of NEWS0201.ZIP.
  EXPECT_NE(Report().find(Head() +
                          "NEWS0101.ZIP           is older, not sent\r\n"
                          "NEWS0301.ZIP           is older, not sent\r\n"
                          "NEWS0201.ZIP         6 February\r\n" +
                          Rule('-') + "A.ZIP              100 Ay\r\n" + Rule('-') +
                          "B.ZIP              200 Bee\r\n" + Rule('=')),
            std::string::npos)
      << Report();
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") +
                            HostLine("+", "FILES/PUB/NEWS0201.ZIP") +
                            HostLine("+", "FILES/PUB/A.ZIP") + HostLine("+", "FILES/PUB/B.ZIP"));
  std::string log = Log();
  // The best match so far is carried from one comparison to the next: 796000000 beats 790000000,
  // so NEWS0201 replaces NEWS0101, and then it holds against the 793000000 of NEWS0301.
  EXPECT_NE(log.find("- 10:00:00  comparing NEWS0101.ZIP to NEWS0201.ZIP\r\n"
                     "- 10:00:00  comparing NEWS0201.ZIP to NEWS0301.ZIP\r\n"
                     "- 10:00:00  John Smith requested the magic NEWS, got NEWS0201.ZIP\r\n"),
            std::string::npos)
      << log;
  // GHOST is a known magic name, so its lack of files is not logged as a name not found.
  EXPECT_EQ(log.find("not found"), std::string::npos);
}

TEST_F(ZovixMagic, OnlyAMagicNameWithoutFilesSearchesNothing) {
  Request("GHOST\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  // The "=" rule follows the head at once: a magic name that yields nothing leaves no line in the
  // report, not even "not found".
  EXPECT_NE(Report().find(Head() + Rule('=') + "\r\nLimits"), std::string::npos) << Report();
  EXPECT_EQ(Log().find("GHOST"), std::string::npos);
}

TEST_F(ZovixMagic, InvalidNamesAndNamesWithDates) {
  // Whatever follows the name on a line, here a date and a word, does not keep the file from being
  // found. The slash makes the second name invalid, and that complaint is reported ahead of A.ZIP
  // although it was requested after it.
  Request("A.ZIP 01-02-95 extra\r\nNO/GOOD.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find(Head() + "NO/GOOD.ZIP            is no valid file name\r\n" +
                          "A.ZIP              100 Ay\r\n"),
            std::string::npos)
      << Report();
}

// FILE1.ZIP serves the tests of the %-commands. BIG.ZIP is 8192 bytes long so that computing its
// CRC takes more than one block.
class ZovixOptions : public ZovixTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
    z.AddFile(area, "BIG.ZIP", std::string(8192, 'k'), "BIG.ZIP Eight kilobytes");
    z.Write("C:\\ZOV\\ZOVIX.HLP", "help text\r\n");
    z.Setup().HelpFile("C:\\ZOV\\ZOVIX.HLP");
  }
};

TEST_F(ZovixOptions, PercentCommandsTicFileAndSentFilesList) {
  Request("%TIC\r\n%CRC\r\n%BBS\r\n%AREA=MYAREA\r\n%PASSWORD=secret\r\nFILE1.ZIP\r\n%HELP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  // The TIC file is listed ahead of the file it describes, and FILES.BBS closes the list. Files
  // made for this call carry "-", while the help file and the requested file, which have to stay
  // on the system, carry "+".
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "ZOV/ZOVIX.HLP") +
                            HostLine("-", "ZOV/RQ000001.TIC") +
                            HostLine("+", "FILES/PUB/FILE1.ZIP") + HostLine("-", "ZOV/FILES.BBS"));
  // The comparison is byte for byte, so it also pins the bare CR after the From line and the
  // upper-case form of the password, which was requested as "secret".
  EXPECT_TRUE(testsupport::SameBytes(
      "Origin 2:5020/1\r\nFrom 2:5020/1\rTo John Smith, 2:5020/2\r\nFile FILE1.ZIP\r\n"
      "Desc First file\r\nCRC AF707A64\r\nCreated by Zovix v1.18\r\nPath 2:5020/1\r\n"
      "Seen-By 2:5020/1\r\nSeen-By 2:5020/2\r\nArea MYAREA\r\nPw SECRET\r\n\r\n",
      z.Read("C:\\ZOV\\RQ000001.TIC")));
  EXPECT_EQ(z.Read("C:\\ZOV\\FILES.BBS"), "FILE1.ZIP    First file\r\n");
  std::string report = Report();
  // %HELP is the last line of the request but is reported ahead of FILE1.ZIP, because commands are
  // handled before the search for files.
  EXPECT_NE(
      report.find(Head() + "%HELP         ZOVIX.HLP \r\nFILE1.ZIP          100 First file\r\n" +
                  Rule('=')),
      std::string::npos)
      << report;
  EXPECT_NE(report.find(Rule('_') + "TIC files come with your files.\r\n"
                                    "The FILES.BBS list of your files comes with them.\r\n"),
            std::string::npos)
      << report;
  // The password is still shown as empty in this report, although the TIC file and the caller's
  // record already hold it. The report of the second call shows SECRET.
  EXPECT_NE(report.find("                     FILES.BBS Yes  TIC-File Yes  CRC32 Yes \r\n"
                        "                     TIC-Areaname <MYAREA>  PW <>\r\n"),
            std::string::npos)
      << report;
  auto nodes = Nodes();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].ticFlag, "Y");
  EXPECT_EQ(nodes[0].filesBbsFlag, "Y");
  EXPECT_EQ(nodes[0].crcFlag, "Y");
  // The text fields of the record have a fixed width and are filled up with blanks, so the blanks
  // belong to the expected value.
  EXPECT_EQ(nodes[0].ticArea, "MYAREA      ");
  EXPECT_EQ(nodes[0].ticPassword, "SECRET  ");
  // The options hold for the next call; an existing TIC file is not overwritten.
  MailerSent();
  // The leftover file occupies number 1, so the second call has to write RQ000002.TIC and leave
  // this one as it is.
  z.Write("C:\\ZOV\\RQ000001.TIC", "left from before");
  Request("FILE1.ZIP\r\n-%CRC\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_EQ(z.Read("C:\\ZOV\\RQ000001.TIC"), "left from before");
  std::string tic = z.Read("C:\\ZOV\\RQ000002.TIC");
  // "-%CRC" switches the stored option off again. The Desc line is therefore followed directly by
  // "Created by", with no CRC line between them, while the area and the password are kept.
  EXPECT_NE(tic.find("Desc First file\r\nCreated by"), std::string::npos) << tic;
  EXPECT_NE(Report().find("TIC-Areaname <MYAREA>  PW <SECRET>"), std::string::npos);
}

TEST_F(ZovixOptions, NewCallerGetsTheHelpFileAndTheDefaults) {
  // The request holds no %-command, so the help file, the TIC file, its CRC and FILES.BBS can only
  // come from these defaults for new callers.
  z.Setup().SendHelpToNewCallers(true).NewCallerTic(true).NewCallerCrc(true).NewCallerFilesList(
      true);
  Request("BIG.ZIP\r\n");
  z.Write("C:\\COM1.OUT", "");
  // ZOVCOM1 turns the output of the serial port into a host file, which lets the test see what
  // would go out on the line.
  ASSERT_EQ(Run({}, {{"ZOVCOM1", Host("C:\\COM1.OUT")}}).exitCode, 0);
  // The help file comes first: it is listed when the caller's record is made.
  EXPECT_EQ(Response(), HostLine("+", "ZOV/ZOVIX.HLP") + HostLine("-", "WORK/11F6B34A.PKT") +
                            HostLine("-", "ZOV/RQ000001.TIC") + HostLine("+", "FILES/PUB/BIG.ZIP") +
                            HostLine("-", "ZOV/FILES.BBS"));
  EXPECT_NE(z.Read("C:\\ZOV\\RQ000001.TIC").find("CRC 879A8696\r\n"), std::string::npos);
  // Keep-alive interval 0: nothing on the line.
  EXPECT_EQ(z.Read("C:\\COM1.OUT"), "");
}

TEST_F(ZovixOptions, KeepAliveAtTheStartAndAfterEveryCrcBlock) {
  // TIC files and CRC are both switched on so that a CRC is computed over BIG.ZIP; its blocks are
  // what paces the later beats.
  z.Setup().KeepAliveSeconds(5).ComPort(0).NewCallerTic(true).NewCallerCrc(true);
  Request("BIG.ZIP\r\n");
  z.Write("C:\\COM1.OUT", "");
  ASSERT_EQ(Run({}, {{"ZOVCOM1", Host("C:\\COM1.OUT")}}).exitCode, 0);
  // The ten characters of "**EMSI_HBT", two NUL bytes and a CR make 13; without the length the
  // string would end at the first NUL.
  std::string beat("**EMSI_HBT\0\0\r", 13);
  // One beat comes at the start and two come from the 8192 bytes of BIG.ZIP, which fits blocks of
  // 4096 bytes.
  EXPECT_EQ(z.Read("C:\\COM1.OUT"), beat + beat + beat);
}

TEST_F(ZovixOptions, HelpCommandWithoutHelpFileWritesNoEmptyResponseLine) {
  z.Setup().HelpFile("");
  Request("%HELP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT"));
}

// Of the four names only FILE1.ZIP is in the index. README?.TXT brings in a wildcard, and
// CDONE.ZIP is the name that the volume test later supplies from a disc.
class ZovixOffline : public ZovixTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
    Request("FILE1.ZIP\r\nNOSUCH.ZIP\r\nREADME?.TXT\r\nCDONE.ZIP\r\n");
  }
};

TEST_F(ZovixOffline, ModeZeroTouchesNoQueue) {
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_FALSE(z.Exists("C:\\ZOV\\OFFL_URQ.1"));
}

TEST_F(ZovixOffline, ModeOneQueuesTheNamesNotFound) {
  z.Setup().OfflineMode(1);
  ASSERT_EQ(Run().exitCode, 0);
  // In the queue this follows a name filled up to 12 characters. The date is month, day, year. The
  // wildcard is queued as README*.TXT, because the "?" has become a "*".
  std::string who = "John Smith          2:5020/2                 05-20-1995\r\n";
  EXPECT_TRUE(
      testsupport::SameBytes("NOSUCH.ZIP  " + who + "README*.TXT " + who + "CDONE.ZIP   " + who,
                             z.Read("C:\\ZOV\\OFFL_URQ.1")));
  EXPECT_NE(Report().find("README*.TXT            not found\r\n" + Rule('-') + "CDONE.ZIP" +
                          std::string(14, ' ') + "not found\r\n" + Rule('-') +
                          "Not found names are queued as offline requests.\r\n" + Rule('=')),
            std::string::npos)
      << Report();
}

TEST_F(ZovixOffline, ModeTwoSearchesTheVolumeLists) {
  z.Setup().OfflineMode(2);
  std::string cd = z.Root() + "/CD";
  testsupport::WriteFileText(cd + "/PUB/CDONE.ZIP", "on the disc");
  // The text is 11 bytes long, which is the size the report shows for CDONE.ZIP.
  testsupport::WriteCdDir(z.Host("C:\\ZOV"), 1, {{"E:\\PUB\\"}});
  testsupport::WriteCdVol(z.Host("C:\\ZOV"), 1, {{"CDONE.ZIP", 1}});
  testsupport::WriteCdDir(z.Host("C:\\ZOV"), 3, {{"E:\\OTHER\\"}});
  testsupport::WriteCdVol(z.Host("C:\\ZOV"), 3, {{"OTHER.ZIP", 1}});
  // Volume 2 has a file list only: it is skipped.
  testsupport::WriteCdVol(z.Host("C:\\ZOV"), 2, {{"NOSUCH.ZIP", 1}});
  auto env = z.Env();
  // The E: drive of the volume lists is mapped to the CD directory and marked as a CD-ROM.
  env["ZOVDRIVES"] = "C:=" + z.Root() + ";E:=" + cd + ",cdrom";
  z.WriteConfig();
  z.WriteIndex();
  ASSERT_EQ(z.Run(ZOVIX_EXE, FdArgs(), env).exitCode, 0);
  std::string report = Report();
  // Each volume searched reports the names it does not hold.
  std::string missing = std::string("NOSUCH.ZIP             not found\r\n") + Rule('-') +
                        "README*.TXT            not found\r\n" + Rule('-');
  // CDONE.ZIP is found on volume 1, so volume 3 is searched for the two remaining names only. The
  // closing lines give the wildcard as README, without its extension.
  EXPECT_NE(report.find("Searching CD-ROM volume 1\r\n" + missing +
                        "CDONE.ZIP            11 no description\r\n" + Rule('-') +
                        "Searching CD-ROM volume 3\r\n" + missing +
                        "NOSUCH.ZIP was not found on any volume (task 1)\r\n\r\n"
                        "README was not found on any volume (task 1)\r\n\r\n" +
                        Rule('=')),
            std::string::npos)
      << report;
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/PUB/FILE1.ZIP") +
                            HostLine("+", "CD/PUB/CDONE.ZIP"));
  // The first pass and each volume searched log the names not found there.
  std::string log = Log();
  EXPECT_NE(log.find("? 10:00:00  CDONE.ZIP not found\r\n"
                     "? 10:00:00  NOSUCH.ZIP not found\r\n"
                     "? 10:00:00  README*.TXT not found\r\n"
                     "- 10:00:00  John Smith requested CDONE.ZIP\r\n"
                     "? 10:00:00  NOSUCH.ZIP not found\r\n"
                     "? 10:00:00  README*.TXT not found\r\n#"),
            std::string::npos)
      << log;
  // The queue gets each name of the first pass once.
  std::string queue = z.Read("C:\\ZOV\\OFFL_URQ.1");
  // The three are NOSUCH.ZIP, README*.TXT and CDONE.ZIP. The last stays queued although volume 1
  // supplied it, and the repeated misses on the volumes add no further lines.
  EXPECT_EQ(std::count(queue.begin(), queue.end(), '\n'), 3);
}

}  // namespace
}  // namespace zovixe2e
