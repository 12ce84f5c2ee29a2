// The hand-over of the other mailers: McMail keyword file, SRIF (as binkd
// writes it), InterMail's shared list, FrontDoor's remote-info file; the
// sysop copy and packet names that never overwrite a waiting packet.
#include <sys/stat.h>

#include <functional>
#include <memory>

#include "support/full_disk.h"
#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

// Gives each test one file on offer, a request for it and a McMail installation beside the
// FrontDoor one. Tests that call z.Run themselves write the configuration and the index first,
// after their changes to the setup.
class ZovixMailers : public ZovixTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
    Request("FILE1.ZIP\r\n");
    for (const char* d : {"MCM", "MCM/SEMA", "MCM/IN", "MCM/SECIN", "IM"})
      testsupport::WriteFileText(Host("C:\\" + std::string(d) + "\\.keep"), "");
    // MCMAIL1.CFG carries the number of task 1, so task 2 finds no file. The sysop name differs
    // from the "Sysop Name" seen in other reports, which shows where a report took it from.
    testsupport::McMailCfgBuilder()
        .Comment(" McMail of task 1")
        .Semaphore("\\MCM\\SEMA")
        .Inbound("IN")
        .Sysop("Mc Sysop")
        .Aka("2:5020/1@fidonet")
        .Aka("1:1/1")
        .Write(Host("C:\\MCM\\MCMAIL1.CFG"));
  }
  std::map<std::string, std::string> McmEnv() {
    auto e = z.Env();
    e.erase("FD");
    e["MCM"] = "C:\\MCM";
    return e;
  }
};

TEST_F(ZovixMailers, McMailKeywordFile) {
  z.WriteConfig();
  z.WriteIndex();
  z.Write("C:\\MCM\\SEMA\\ZOVSTAT.4", "");
  auto r = z.Run(ZOVIX_EXE, FdArgs(), McmEnv());
  ASSERT_EQ(r.exitCode, 0);
  // The semaphore directory of the McMail file is used: ZOVSTAT.4 makes busy.
  EXPECT_NE(Report().find("Busy on task 4"), std::string::npos) << Report();
  // The length is given because a plain literal would end at its first NUL: 11 bytes for John
  // Smith, 9 for Mc Sysop and 31 for the subject, each with its NUL, make 51.
  EXPECT_NE(
      Packet().find(std::string("John Smith\0Mc Sysop\0Your request-result 2:5020/1 :\0", 51)),
      std::string::npos);
}

// Without the mailer's configuration of the task the request cannot be
// answered: the error goes to zovix.err and to standard error, the run goes
// through its finish and ends with 255, which the binkd wrapper passes on.
TEST_F(ZovixMailers, MissingMailerConfigurationEndsWith255) {
  struct Case {
    const char* what;
    std::string mailerVar, mailerDir, file;
  } cases[] = {
      {"McMail", "MCM", "C:\\MCM", "C:\\MCM\\MCMAIL2.CFG"},
      {"FrontDoor", "FD", "C:\\FD", "C:\\FD\\setup.fd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    z.Setup().Task(2);
    z.WriteConfig();
    z.WriteIndex();
    // Both files are removed after WriteConfig and in each pass: SETUP.FD must be absent when
    // zovix runs, and a zovix.err left by the first case would spoil the exact comparison in the
    // second.
    std::remove(Host("C:\\FD\\SETUP.FD").c_str());
    std::remove(Host("C:\\WORK\\zovix.err").c_str());
    auto e = z.Env(2);
    e.erase("FD");
    e[c.mailerVar] = c.mailerDir;
    auto r = z.Run(ZOVIX_EXE, FdArgs(), e);
    const std::string line = "? 10:00:00  FILE: " + c.file + " does not exist";
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, "zovix: " + line + "\n");
    EXPECT_EQ(z.Read("C:\\WORK\\zovix.err"), line + "\r\n");
    EXPECT_FALSE(z.Exists("C:\\MAIL\\RESP.RSP"));
    EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
  }
}

TEST_F(ZovixMailers, SrifFileAsBinkdWritesIt) {
  z.WriteConfig();
  z.WriteIndex();
  std::string req = Host("C:\\MAIL\\7d8d6f3c.req");
  testsupport::WriteFileText(req, "file1.zip\n");
  std::string rsp = Host("C:\\MAIL\\response-list.of-the-session");
  // Both lists are named by host paths, not DOS ones, and the SRIF lines end in a bare LF.
  z.Write(
      "C:\\MCM\\SRIF.$1",
      "Sysop Node Two Sysop\nAKA 2:5020/2@fidonet\nBaud 115200\nTime -1\n"
      "RequestList " +
          req + "\nResponseList " + rsp +
          "\nRemoteStatus PROTECTED\nSystemStatus LISTED\nCallerID 127.0.0.1\nSessionType OTHER\n");
  auto r = z.Run(ZOVIX_EXE, {"SRIF", z.Host("C:\\MCM\\SRIF.$1")}, McmEnv());
  ASSERT_EQ(r.exitCode, 0);
  // The response list is created under exactly the name the mailer reads.
  EXPECT_EQ(testsupport::ReadFileText(rsp),
            HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/PUB/FILE1.ZIP"));
  EXPECT_FALSE(testsupport::FileExists(req));
  // The domain is cut from the AKA, and the place after the comma is empty because the SRIF names
  // no location.
  EXPECT_NE(Report().find("Dear Node Two Sysop (2:5020/2, ),"), std::string::npos) << Report();
  EXPECT_NE(Report().find("Session:             secured listed"), std::string::npos);
}

TEST_F(ZovixMailers, NoMailerVariableTakesSrifFromTheCurrentDirectory) {
  z.WriteConfig();
  z.WriteIndex();
  // The argument is the bare word SRIF, so zovix has to find SRIF.$1 in C:\WORK by itself.
  z.Write("C:\\WORK\\SRIF.$1",
          "Sysop John Smith\nAKA 2:5020/2\nRequestList C:\\MAIL\\REQ.REQ\n"
          "ResponseList C:\\MAIL\\RESP.RSP\n");
  auto e = z.Env();
  e.erase("FD");
  auto r = z.Run(ZOVIX_EXE, {"SRIF"}, e);
  ASSERT_EQ(r.exitCode, 0);
  // Without a mailer the response prefix is empty and the own address unknown;
  // the semaphore lies in the current directory.
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("", "FILES/PUB/FILE1.ZIP"));
  EXPECT_NE(Report().find("--- Zovix v1.18 (0:0/0)"), std::string::npos) << Report();
  EXPECT_FALSE(z.Exists("C:\\WORK\\ZOVIX.1"));
}

TEST_F(ZovixMailers, InterMailSharedListIsCopiedFirst) {
  z.WriteConfig();
  z.WriteIndex();
  z.Fd().Write(Host("C:\\IM\\FD.SYS"));
  z.Write("C:\\MAIL\\IMREQ.001", "FILE1.ZIP\r\n");
  auto e = z.Env();
  e.erase("FD");
  e["IM"] = "C:\\IM";
  // F names the one file that is both request and response list, so there is no R or T word. The
  // request must be copied before the answer overwrites it, and that copy is gone at the end. With
  // FrontDoor the F word names the remote-info file.
  auto r = z.Run(ZOVIX_EXE, {"A2:5020/2", "OJOHN_SMITH", "FC:\\MAIL\\IMREQ.001", "M30"}, e);
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(z.Read("C:\\MAIL\\IMREQ.001"),
            HostLine("-", "WORK/11F6B34A.PKT") + HostLine("", "FILES/PUB/FILE1.ZIP"));
  EXPECT_FALSE(z.Exists("C:\\WORK\\IMREQNO1.001"));
}

TEST_F(ZovixMailers, RemoteInfoFileOfFrontDoor) {
  z.Write("C:\\MAIL\\REMOTE.DAT", testsupport::RemoteInfoBuilder()
                                      .Name("jane doe")
                                      .Location("Hamburg")
                                      .Address(1, 2, 5020, 2, 0)
                                      .Bytes());
  ASSERT_EQ(Run(FdArgs({"FC:\\MAIL\\REMOTE.DAT"})).exitCode, 0);
  EXPECT_NE(Report().find("Dear Jane Doe (2:5020/2.0, Hamburg),"), std::string::npos) << Report();
  EXPECT_FALSE(z.Exists("C:\\MAIL\\REMOTE.DAT"));
  ASSERT_EQ(Nodes().size(), 1u);
  // The name field is 20 wide and filled with blanks, so they belong to the expected value.
  EXPECT_EQ(Nodes()[0].name, "Jane Doe            ");
}

TEST_F(ZovixMailers, SysopCopyInTheInboundAndWaitingPacketsStay) {
  z.Setup().SysopCopy(true);
  // The report finds 11 taken and moves to 12; the copy would then be 13, finds that name in the
  // inbound and becomes 14.
  z.Write("C:\\WORK\\11F6B34A.PKT", "waiting report");
  z.Write("C:\\FD\\IN\\13F6B34A.PKT", "untossed copy");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_EQ(z.Read("C:\\WORK\\11F6B34A.PKT"), "waiting report");
  EXPECT_EQ(z.Read("C:\\FD\\IN\\13F6B34A.PKT"), "untossed copy");
  EXPECT_EQ(Response(), HostLine("-", "WORK/12F6B34A.PKT") + HostLine("+", "FILES/PUB/FILE1.ZIP"));
  std::string report = Body(Packet("C:\\WORK\\12F6B34A.PKT"));
  std::string copy = Packet("C:\\FD\\IN\\14F6B34A.PKT");
  EXPECT_NE(copy.find(std::string("Sysop Name\0Zovix v1.18\0Your request-result 2:5020/1 :\0", 54)),
            std::string::npos);
  EXPECT_NE(copy.find("\x01INTL 2:5020/1 2:5020/1 \r\n"), std::string::npos);
  EXPECT_EQ(Body(copy),
            "Report copy for Sysop Name\r\n " + std::string(75, '_') + "\r\n\r\n" + report);
}

// An inbound that cannot take the sysop's copy costs the copy only: the
// caller's report stays offered and the request is served.
TEST_F(ZovixMailers, SysopCopyThatCannotBeMadeLeavesTheReport) {
  struct Case {
    const char* what;
    // Gets the environment because two cases may change it. It runs before WriteConfig, because
    // the read-only case also changes the inbound in the FrontDoor setup.
    std::function<void(std::map<std::string, std::string>&)> inbound;
  };
  std::unique_ptr<testsupport::FullDisk> full;
  const Case cases[] = {
      {"inbound missing", [&](auto&) { ::rmdir(Host("C:\\FD\\IN").c_str()); }},
      {"inbound read-only",
       [&](auto& env) {
         z.Fd().InboundDir("I:\\IN\\");
         env["ZOVDRIVES"] += ";I:=" + Host("C:\\FD") + ",readonly";
       }},
      {"inbound full",
       [&](auto& env) {
         full = std::make_unique<testsupport::FullDisk>(Host("C:\\FD\\IN"));
         full->Fill();
         if (!full->Hook().empty()) env["ZOVFAIL"] = full->Hook();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    z.Setup().SysopCopy(true);
    // Undoes the previous case: the inbound path is set back and the directory made again. Where
    // it still exists mkdir just fails, which does not matter.
    z.Fd().InboundDir("C:\\FD\\IN\\");
    ::mkdir(Host("C:\\FD\\IN").c_str(), 0755);
    // An old log would let the canceled line of an earlier case satisfy the check below.
    std::remove(Host("C:\\ZOV\\ZOVIX.LOG").c_str());
    Request("FILE1.ZIP\r\n");
    auto env = z.Env();
    c.inbound(env);
    z.WriteConfig();
    z.WriteIndex();
    auto r = z.Run(ZOVIX_EXE, FdArgs(), env);
    full.reset();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Response(),
              HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/PUB/FILE1.ZIP"));
    EXPECT_NE(Report().find("FILE1.ZIP"), std::string::npos) << Report();
    // The start of the path is left out, since it is I:\IN in one case and C:\FD\IN in the others.
    EXPECT_NE(Log().find("\\IN\\12F6B34A.PKT canceled.\r\n"), std::string::npos) << Log();
    EXPECT_FALSE(z.Exists("C:\\FD\\IN\\12F6B34A.PKT"));
    // The next pass expects 11F6B34A.PKT again, and a packet still waiting in C:\WORK would push
    // the number to 12.
    MailerSent();
  }
}

TEST_F(ZovixMailers, AddressThatDoesNotFitCancelsThePacket) {
  // 40000 is above 32767, the largest signed 16-bit number. The packet is dropped, but the run
  // still ends with 0 and the list offers the file without a line for a report.
  ASSERT_EQ(
      Run({"A2:5020/40000", "OJOHN_SMITH", "RC:\\MAIL\\REQ.REQ", "TC:\\MAIL\\RESP.RSP"}).exitCode,
      0);
  EXPECT_FALSE(z.Exists("C:\\WORK\\11F6B34A.PKT"));
  EXPECT_EQ(Response(), HostLine("+", "FILES/PUB/FILE1.ZIP"));
  EXPECT_NE(Log().find("? 10:00:00  error in addressing-scheme\r\n"
                       "? 10:00:00  AKA not valid !, C:\\WORK\\11F6B34A.PKT canceled.\r\n"),
            std::string::npos)
      << Log();
}

}  // namespace
}  // namespace zovixe2e
