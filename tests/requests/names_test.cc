// The requested names made ready for the search: passwords split off, magic
// names expanded to their files, invalid and repeated names dropped.
#include "requests/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "requests/reqlist.h"
#include "requests/session.h"
#include "support/zovix_session.h"

namespace requests {
namespace {

TEST(SplitNameAndPassword, ThePasswordAfterTheMarkAndTheNameUpToItsBlank) {
  struct Case {
    std::string given, name, password;
  } cases[] = {
      {"file.zip !secret", "FILE.ZIP", "SECRET"},
      {"FILE.ZIP", "FILE.ZIP", ""},
      {"A.ZIP B.ZIP", "A.ZIP", ""},
      {"x.zip !averyveryverylongpassword", "X.ZIP", "AVERYVERYVERYLONGPAS"},
  };
  for (const Case& c : cases) {
    std::string name = c.given, password;
    SplitNameAndPassword(name, password);
    EXPECT_EQ(name, c.name) << c.given;
    EXPECT_EQ(password, c.password) << c.given;
  }
}

// The call's request list read and its names made ready, as the run does;
// `report` gets what the names add to the report.
NamesOutcome Resolve(testsupport::ZovixSession& call, const std::string& list,
                     std::string& report) {
  call.Request(list);
  call.Prepare();
  RequestSession& s = call.s;
  LoadMagicList(s.step.log, s.caller, s.setup, s.request);
  ReadRequestList(s.step.log, s.setup, s.mailer, s.caller, s.node, s.request, s.texts, s.outputs);
  const size_t before = s.outputs.report.size();
  const NamesOutcome outcome = ResolveRequestedNames(s);
  report = s.outputs.report.substr(before);
  return outcome;
}

std::vector<std::string> Names(const RequestList& request) {
  std::vector<std::string> names;
  for (int slot = 1; slot <= request.count; ++slot) names.push_back(request.names[slot].name);
  return names;
}

// A name that is no DOS file name is reported and dropped; a name repeated
// next to itself goes; the password stays with its name.
TEST(ResolveRequestedNames, InvalidAndRepeatedNamesGo) {
  testsupport::ZovixSession call;
  std::string report;
  EXPECT_EQ(Resolve(call, "a.zip\r\na.zip\r\ntoolongname.zip\r\nb.zip !pw\r\n", report),
            NamesOutcome::Search);
  EXPECT_EQ(Names(call.s.request), (std::vector<std::string>{"B.ZIP", "A.ZIP", "", ""}));
  EXPECT_EQ(call.s.request.names[1].password, "PW");
  EXPECT_EQ(report, "TOOLONGNAME.ZIP        is no valid file name\r\n");
}

// An empty request list leaves nothing to search.
TEST(ResolveRequestedNames, AnEmptyListLeavesNothingToSearch) {
  testsupport::ZovixSession call;
  std::string report;
  EXPECT_EQ(Resolve(call, "", report), NamesOutcome::NoSearch);
}

// A magic name stands for the newest file its item matches, which goes to
// the response list; an older match is reported.  The magic entry is used
// once: the same name asked again is an ordinary name.
TEST(ResolveRequestedNames, AMagicNameSendsTheNewestMatchOnce) {
  testsupport::ZovixSession call;
  call.z.AddFile(call.area, "NEWS1.TXT", "old news", {}, 799000000);
  call.z.AddFile(call.area, "NEWS2.TXT", "new news", {}, 799100000);
  call.z.Setup().MagicList("C:\\ZOV\\MAGIC.LST");
  call.z.Write("C:\\ZOV\\MAGIC.LST", "NEWS C:\\FILES\\PUB\\NEWS*.TXT\r\n");
  std::string report;
  EXPECT_EQ(Resolve(call, "news\r\nnews\r\n", report), NamesOutcome::Search);
  EXPECT_EQ(Names(call.s.request), (std::vector<std::string>{"NEWS", ""}));
  EXPECT_NE(report.find("NEWS1.TXT              is older, not sent\r\n"), std::string::npos)
      << report;
  const std::string response = call.Response();
  EXPECT_NE(response.find(call.HostLine("+", "FILES/PUB/NEWS2.TXT")), std::string::npos)
      << response;
  EXPECT_EQ(response.find("NEWS1.TXT"), std::string::npos) << response;
}

// A refusal in the admission of a magic file ends the search of the names
// (the names after it are not looked at), unless the task goes on after a
// refusal.
TEST(ResolveRequestedNames, ARefusalOfAMagicFileEndsTheSearchUnlessTheTaskGoesOn) {
  for (bool goOn : {false, true}) {
    SCOPED_TRACE(goOn ? "goes on" : "ends");
    testsupport::ZovixSession call;
    call.z.AddFile(call.area, "NEWS.TXT", "news");
    // No file at all per call.
    call.z.Setup().Limits(10, 60, 120, 5000, 10000, 0, 40).ContinueAfterRefusal(goOn);
    call.z.Setup().MagicList("C:\\ZOV\\MAGIC.LST");
    call.z.Write("C:\\ZOV\\MAGIC.LST", "NEWS C:\\FILES\\PUB\\NEWS.TXT\r\n");
    std::string report;
    EXPECT_EQ(Resolve(call, "news\r\ntoolongname.zip\r\n", report),
              goOn ? NamesOutcome::Search : NamesOutcome::SearchEnded);
    EXPECT_NE(report.find("Limit per call reached: 0files"), std::string::npos) << report;
    EXPECT_EQ(report.find("is no valid file name") != std::string::npos, goOn) << report;
    EXPECT_EQ(call.Response().find("NEWS.TXT"), std::string::npos);
  }
}

}  // namespace
}  // namespace requests
