// The admission of a candidate file: the protection of its directory, a
// second request, the limits, the per-name maximum, a file not on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/index_records.h"
#include "formats/node_records.h"
#include "formats/password.h"
#include "requests/admit.h"
#include "requests/session.h"
#include "support/zovix_session.h"

namespace requests {
namespace {

using formats::DirectoryClass;

// A candidate of the index: the file `name` in the directory given.
Candidate CandidateIn(const std::string& dir, DirectoryClass cls, const std::string& text,
                      const std::string& name) {
  Candidate c;
  c.directory = formats::DirectoryRecord::Make(dir, 1, cls, text);
  c.resultName = name;
  return c;
}

TEST(ZoneClasses, TestedSlotsAndTexts) {
  MailerContext mailer;
  Caller caller;
  mailer.ownAkaCount = 2;
  caller.addresses[1] = "1:234/5";
  caller.addresses[2] = "2:246/1";
  EXPECT_TRUE(ZoneClassPasses(mailer, caller, 2, ""));
  EXPECT_TRUE(ZoneClassPasses(mailer, caller, 2, "2"));
  EXPECT_TRUE(ZoneClassPasses(mailer, caller, 2, "2:246"));
  EXPECT_FALSE(ZoneClassPasses(mailer, caller, 2, "3:"));
  EXPECT_TRUE(ZoneClassPasses(mailer, caller, 3, "2:246/1"));
  EXPECT_FALSE(ZoneClassPasses(mailer, caller, 3, "2:246"));
  mailer.ownAkaCount = 1;
  EXPECT_FALSE(ZoneClassPasses(mailer, caller, 2, "2"));
}

// The admission leaves the requested name and its password as they are,
// whether it sends the file or refuses it.
TEST(AdmitFile, TheRequestedNameStaysAsItIs) {
  const RequestedName requested{"X.ZIP", "SECRET"};
  struct Case {
    const char* what;
    DirectoryClass directoryClass;
    size_t admitted;
  } cases[] = {
      {"sent", DirectoryClass::Unrestricted, 1},
      {"password refused", DirectoryClass::PasswordSecured, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ZovixSession call;
    call.z.AddFile(call.area, "X.ZIP", std::string(1000, 'x'));
    call.Prepare();
    RequestedName name = requested;
    Candidate candidate = CandidateIn("C:\\FILES\\PUB", c.directoryClass, "", "X.ZIP");
    EXPECT_EQ(AdmitFile(call.s, name, candidate), AdmitResult::Ended);
    EXPECT_EQ(name.name, requested.name);
    EXPECT_EQ(name.password, requested.password);
    EXPECT_EQ(call.s.totals.admittedPaths.size(), c.admitted);
    EXPECT_NE(call.s.outputs.report.find("X.ZIP"), std::string::npos);
  }
}

// The protection of a file's directory: a password directory wants the
// password given with the name, a secured-inbound directory a secured
// session, a zone directory a caller in its zone.  A file it keeps back is
// not listed, and its notice goes to the report and the log.
TEST(AdmitFile, TheProtectionOfTheDirectory) {
  const std::string verifier = formats::MakePasswordVerifier("SECRET");
  struct Case {
    const char* what;
    DirectoryClass cls;
    std::string text, password;
    std::vector<std::string> words;
    std::string notice;  // empty when the file is sent
  } cases[] = {
      {"unrestricted", DirectoryClass::Unrestricted, "", "", {}, ""},
      {"the right password", DirectoryClass::PasswordSecured, verifier, "SECRET", {}, ""},
      {"a wrong password",
       DirectoryClass::PasswordSecured,
       verifier,
       "WRONG",
       {},
       "wrong password 'WRONG'"},
      {"secured inbound, unsecured",
       DirectoryClass::SecuredInbound,
       "",
       "",
       {},
       "only in secured sessions"},
      {"secured inbound, secured", DirectoryClass::SecuredInbound, "", "", {"XSECURE"}, ""},
      {"the caller's zone", DirectoryClass::ZoneSpecific, "2:", "", {}, ""},
      {"another zone", DirectoryClass::ZoneSpecific, "1:", "", {}, "only for nodes of the zone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ZovixSession call;
    const int area = call.z.AddArea("SEC", c.cls, c.text);
    call.z.AddFile(area, "FILE.ZIP", "protected");
    call.Prepare(c.words);
    const RequestedName requested{"FILE.ZIP", c.password};
    Candidate candidate = CandidateIn("C:\\FILES\\SEC", c.cls, c.text, "FILE.ZIP");
    EXPECT_EQ(AdmitFile(call.s, requested, candidate), AdmitResult::Ended);
    const bool sent = call.Response().find("FILE.ZIP") != std::string::npos;
    EXPECT_EQ(sent, c.notice.empty()) << call.Response();
    if (c.notice.empty()) continue;
    EXPECT_NE(call.s.outputs.report.find("FILE.ZIP               " + c.notice), std::string::npos)
        << call.s.outputs.report;
    EXPECT_NE(call.Log().find("John Smith requested FILE.ZIP, "), std::string::npos) << call.Log();
    EXPECT_TRUE(call.s.search.noticeWritten);
  }
}

// A file asked for twice in one call, and a file beyond the call's limits,
// are refused: the refusal ends the search of the names unless the task
// goes on after one.  A refused file is not listed and not booked.
TEST(AdmitFile, ARefusalEndsTheSearchUnlessTheTaskGoesOn) {
  for (bool twice : {true, false}) {
    for (bool goOn : {false, true}) {
      SCOPED_TRACE(std::string(twice ? "twice" : "limits") + (goOn ? ", goes on" : ", ends"));
      testsupport::ZovixSession call;
      call.z.AddFile(call.area, "FILE.ZIP", std::string(2000, 'f'));
      call.z.Setup().ContinueAfterRefusal(goOn);
      if (!twice) call.z.Setup().Limits(10, 60, 120, 1, 10000, 20, 40);
      call.Prepare();
      const RequestedName requested{"FILE.ZIP", ""};
      Candidate first = CandidateIn("C:\\FILES\\PUB", DirectoryClass::Unrestricted, "", "FILE.ZIP");
      Candidate second = first;
      if (twice) {
        EXPECT_EQ(AdmitFile(call.s, requested, first), AdmitResult::Ended);
      }
      const CallTotals before = call.s.totals;
      const formats::NodeStatsRecord recordBefore = call.s.node.record;
      EXPECT_EQ(AdmitFile(call.s, requested, second),
                goOn ? AdmitResult::Refused : AdmitResult::EndSearch);
      EXPECT_TRUE(call.s.search.refused);
      EXPECT_EQ(call.s.totals.filesThisCall, before.filesThisCall);
      EXPECT_EQ(call.s.totals.kbThisCall, before.kbThisCall);
      EXPECT_EQ(call.s.node.record.filesToday, recordBefore.filesToday);
      const std::string response = call.Response();
      EXPECT_EQ(response.find("FILE.ZIP") != std::string::npos, twice) << response;
      if (twice) {
        EXPECT_EQ(response.find("FILE.ZIP"), response.rfind("FILE.ZIP")) << response;
      }
      const std::string& report = call.s.outputs.report;
      EXPECT_NE(report.find(twice ? "already sent" : "Limit per call reached: 1kB"),
                std::string::npos)
          << report;
    }
  }
}

// A file the limits refused was not sent: asked for again in the call, it
// meets the limits again and is not taken for one already sent.
TEST(AdmitFile, AFileRefusedByTheLimitsIsNotTakenForSent) {
  testsupport::ZovixSession call;
  call.z.AddFile(call.area, "FILE.ZIP", std::string(2000, 'f'));
  call.z.Setup().ContinueAfterRefusal(true).Limits(10, 60, 120, 1, 10000, 20, 40);
  call.Prepare();
  const RequestedName requested{"FILE.ZIP", ""};
  for (int ask = 1; ask <= 2; ++ask) {
    SCOPED_TRACE("asked " + std::to_string(ask));
    Candidate c = CandidateIn("C:\\FILES\\PUB", DirectoryClass::Unrestricted, "", "FILE.ZIP");
    EXPECT_EQ(AdmitFile(call.s, requested, c), AdmitResult::Refused);
  }
  EXPECT_TRUE(call.s.totals.admittedPaths.empty());
  const std::string& report = call.s.outputs.report;
  EXPECT_EQ(report.find("already sent"), std::string::npos) << report;
  EXPECT_NE(report.find("Limit per call reached: 1kB"), report.rfind("Limit per call reached: 1kB"))
      << report;
}

// A requested name gets at most its maximum of files; a file of the index
// that is not on the disk is reported.
TEST(AdmitFile, ThePerNameMaximumAndAFileNotOnDisk) {
  testsupport::ZovixSession call;
  call.z.AddFile(call.area, "A.ZIP", "a");
  call.z.AddFile(call.area, "B.ZIP", "b");
  call.z.AddIndexOnly(call.area, "GONE.ZIP");
  call.Prepare();
  call.s.mailer.maxMatchesPerName = 1;
  const RequestedName requested{"*.ZIP", ""};
  auto admit = [&](const std::string& name) {
    Candidate c = CandidateIn("C:\\FILES\\PUB", DirectoryClass::Unrestricted, "", name);
    return AdmitFile(call.s, requested, c);
  };
  EXPECT_EQ(admit("GONE.ZIP"), AdmitResult::Ended);
  EXPECT_NE(call.s.outputs.report.find("GONE.ZIP is not on disk"), std::string::npos)
      << call.s.outputs.report;
  EXPECT_EQ(admit("A.ZIP"), AdmitResult::Ended);
  EXPECT_EQ(admit("B.ZIP"), AdmitResult::TooMany);
  EXPECT_TRUE(call.s.search.tooMany);
  EXPECT_NE(call.Response().find("A.ZIP"), std::string::npos);
  EXPECT_EQ(call.Response().find("B.ZIP"), std::string::npos);
}

}  // namespace
}  // namespace requests
