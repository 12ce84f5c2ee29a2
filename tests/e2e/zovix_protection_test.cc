// Directory classes and request limits: password, zone, secured zone and
// secured inbound directories; per-call and per-day limits with and without
// continue-after-refusal.
#include "formats/password.h"
#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

using formats::DirectoryClass;

// There is no common setup: each test adds the protected areas it needs and passes the number that
// AddArea returns to AddFile. The inherited area stands for the public directory.
class ZovixProtection : public ZovixTest {};

TEST_F(ZovixProtection, PasswordDirectory) {
  // The configuration gets a verifier made from the password, not the password itself. The request
  // says "secret" in lower case and still matches.
  int sec =
      z.AddArea("SEC", DirectoryClass::PasswordSecured, formats::MakePasswordVerifier("SECRET"));
  z.AddFile(sec, "SEC.ZIP", std::string(300, 's'), "SEC.ZIP Secret file");
  Request("SEC.ZIP !secret\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find("SEC.ZIP            300 Secret file\r\n"), std::string::npos) << Report();
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/SEC/SEC.ZIP"));
}

TEST_F(ZovixProtection, WrongPasswordAlsoKeepsBackTheSameNameElsewhere) {
  int sec =
      z.AddArea("SEC", DirectoryClass::PasswordSecured, formats::MakePasswordVerifier("SECRET"));
  z.AddFile(sec, "SEC.ZIP", std::string(300, 's'), "SEC.ZIP Secret file");
  // The public copy would be served to anyone asking for it without a password. With a wrong one,
  // the whole name is held back.
  z.AddFile(area, "SEC.ZIP", std::string(30, 'p'), "SEC.ZIP Public copy");
  // The second name shows that a wrong password does not end the search: NOSUCH.ZIP is still
  // looked up and reported.
  Request("SEC.ZIP !wrong\r\nNOSUCH.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  // The rejected password is quoted in upper case, and no line for the public copy may stand
  // between it and the next name.
  EXPECT_NE(Report().find(Head() + "SEC.ZIP                wrong password 'WRONG'\r\n" + Rule('-') +
                          "NOSUCH.ZIP"),
            std::string::npos)
      << Report();
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT"));
  EXPECT_NE(Log().find("- 10:00:00  John Smith requested SEC.ZIP, wrong password\r\n"),
            std::string::npos);
}

// Only the twelfth name has the right password. If passwords were mixed up between names, or kept
// for the first ten only, S12.ZIP would be refused or one of the others served.
TEST_F(ZovixProtection, EveryNameKeepsItsOwnPasswordBeyondTen) {
  int sec =
      z.AddArea("SEC", DirectoryClass::PasswordSecured, formats::MakePasswordVerifier("PW12"));
  std::string req;
  for (int i = 1; i <= 12; ++i) {
    std::string name = "S" + std::to_string(i) + ".ZIP";
    z.AddFile(sec, name, "x");
    req += name + " !" + (i == 12 ? "pw12" : "bad") + "\r\n";
  }
  Request(req);
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/SEC/S12.ZIP"));
}

TEST_F(ZovixProtection, ZoneSpecificDirectories) {
  // The caller is 2:5020/2, so the entry "2:" lets the request through and "1:" does not.
  int two = z.AddArea("ZONE2", DirectoryClass::ZoneSpecific, "2:");
  int one = z.AddArea("ZONE1", DirectoryClass::ZoneSpecific, "1:");
  z.AddFile(two, "TWO.ZIP", "2");
  z.AddFile(one, "ONE.ZIP", "1");
  Request("TWO.ZIP\r\nONE.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find("ONE.ZIP                only for nodes of the zone\r\n"),
            std::string::npos)
      << Report();
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/ZONE2/TWO.ZIP"));
}

TEST_F(ZovixProtection, SecuredZoneAndSecuredInboundNeedASecuredSession) {
  // The entry is the caller's own full address, so in the first run it is the unsecured session
  // alone that keeps SZ.ZIP back.
  int szone = z.AddArea("SZONE", DirectoryClass::SecuredZoneSpecific, "2:5020/2");
  int sin = z.AddArea("SIN", DirectoryClass::SecuredInbound);
  z.AddFile(szone, "SZ.ZIP", "z");
  z.AddFile(sin, "SI.ZIP", "i");
  Request("SZ.ZIP\r\nSI.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find("SZ.ZIP                 only for secured nodes of the zone\r\n"),
            std::string::npos)
      << Report();
  EXPECT_NE(Report().find("SI.ZIP                 only in secured sessions\r\n"),
            std::string::npos);
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT"));
  // This plays the mailer's part between two calls. The second run is again expected to write
  // 11F6B34A.PKT, a name it would have to skip if the first packet were still waiting.
  MailerSent();
  // A run uses up its request file, so the second call needs a new one.
  Request("SZ.ZIP\r\nSI.ZIP\r\n");
  ASSERT_EQ(Run(FdArgs({"XSECURE"})).exitCode, 0);
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/SZONE/SZ.ZIP") +
                            HostLine("+", "FILES/SIN/SI.ZIP"));
  // XSECURE alone is enough for the session to count as listed as well.
  EXPECT_NE(Report().find("Session:             secured listed\r\n"), std::string::npos);
}

class ZovixLimits : public ZovixTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "A.ZIP", std::string(100, 'a'), "A.ZIP Ay");
    z.AddFile(area, "B.ZIP", std::string(200, 'b'), "B.ZIP Bee");
    // The sixth number is the files per call and the seventh the files per day. With 1 and 40,
    // A.ZIP is served and B.ZIP runs into the limit per call.
    z.Setup().Limits(10, 60, 120, 5000, 10000, 1, 40);
    Request("A.ZIP\r\nB.ZIP\r\nNOSUCH.ZIP\r\n");
  }
};

TEST_F(ZovixLimits, RefusalEndsTheSearch) {
  ASSERT_EQ(Run().exitCode, 0);
  // The refused file is still listed with its size and description, below the line that names the
  // limit.
  EXPECT_NE(Report().find(Head() + "A.ZIP              100 Ay\r\n" + Rule('-') +
                          "\r\nLimit per call reached: 1files\r\nB.ZIP              200 Bee\r\n" +
                          Rule('=')),
            std::string::npos)
      << Report();
  EXPECT_EQ(Report().find("NOSUCH"), std::string::npos);
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/PUB/A.ZIP"));
  // The sent-files list takes up only what was really served, so B.ZIP does not appear in it.
  EXPECT_EQ(z.Read("C:\\ZOV\\zovix.rq"), "2:5020/2 C:\\FILES\\PUB\\A.ZIP\r\n");
}

TEST_F(ZovixLimits, ContinueAfterRefusal) {
  z.Setup().ContinueAfterRefusal(true);
  ASSERT_EQ(Run().exitCode, 0);
  // The search now goes on to NOSUCH.ZIP, but B.ZIP stays refused and out of the response list.
  EXPECT_NE(
      Report().find("\r\nLimit per call reached: 1files\r\nB.ZIP              200 Bee\r\n\r\n" +
                    Rule('-') + "NOSUCH.ZIP             not found\r\n" + Rule('=')),
      std::string::npos)
      << Report();
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/PUB/A.ZIP"));
}

TEST_F(ZovixLimits, PerDayLimitsCountAcrossCalls) {
  // With 20 files per call and 1 per day, only the daily limit can stop the second call.
  z.Setup().Limits(10, 60, 120, 5000, 10000, 20, 1);
  Request("A.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  MailerSent();
  Request("B.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find("\r\nDaily limit reached: 1files\r\nB.ZIP"), std::string::npos)
      << Report();
  // Two of the ten calls are used, which leaves 8. The 100 bytes of A.ZIP are too few to change
  // the 10000 kB shown.
  EXPECT_NE(Report().find("Left today:" + N(10000) + " kB" + N(8) + " calls" + N(0) + " files"),
            std::string::npos);
}

TEST_F(ZovixLimits, SameFileTwiceInOneCall) {
  z.Setup().Limits(10, 60, 120, 5000, 10000, 20, 40);
  // A*.ZIP matches A.ZIP a second time. The repeat ends the search as a refusal does, so B.ZIP is
  // neither reported nor served, although the limits set above would allow it.
  Request("A.ZIP\r\nA*.ZIP\r\nB.ZIP\r\n");
  ASSERT_EQ(Run().exitCode, 0);
  EXPECT_NE(Report().find("A.ZIP                  already sent\r\n" + Rule('=')), std::string::npos)
      << Report();
  EXPECT_EQ(Response(), HostLine("-", "WORK/11F6B34A.PKT") + HostLine("+", "FILES/PUB/A.ZIP"));
}

}  // namespace
}  // namespace zovixe2e
