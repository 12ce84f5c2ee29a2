// The admission of a candidate file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/index_records.h"
#include "platform/testing.h"
#include "requests/admit.h"
#include "requests/data_file.h"
#include "requests/session.h"
#include "shared/open_specs.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace requests {
namespace {

class AdmitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    setenv("ZOVCLOCK", "1995-05-20 10:00:00", 1);
    platform::testing::ResetAll();
    s.paths.rqPath = "C:\\zovix.rq";
    s.caller.cps = 30;
    s.limits.filesPerDay = 10;
    s.limits.kbPerDay = 1000;
    s.limits.minutesPerDay = 100;
    s.limits.filesPerCall = 5;
    s.limits.kbPerCall = 500;
    s.limits.minutesPerCall = 60;
    s.limits.minutesPerCallAtStart = 60;
    s.caller.mainAddress = "2:246/1";
    s.setup.record.allowanceCheck = "N";
    s.setup.record.allowanceDivisor = 30000;
    s.texts.byPosition[1311] = "\r\nday:";
    s.texts.byPosition[1381] = "\r\ncall:";
    s.texts.byPosition[1181] = "\r\nallowance";
    s.texts.byPosition[1231] = "\r\ntime:";
    s.texts.byPosition[2092] = "again";
  }
  void TearDown() override {
    unsetenv("ZOVDRIVES");
    unsetenv("ZOVCLOCK");
  }
  testsupport::TempDir dir_;
  RequestSession s;
};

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
TEST_F(AdmitTest, AdmissionLeavesTheRequestedNameAsItIs) {
  std::filesystem::create_directories(std::filesystem::path(dir_.path()) / "A");
  testsupport::WriteFileText(dir_ / "A/X.ZIP", std::string(1000, 'x'));
  s.caller.responseListPath = "C:\\RESP.LST";
  OpenDataFile(s.step.log, s.caller.responseListPath, shared::kTextWriteShared,
               s.outputs.responseList);
  s.texts.byPosition[371] = "wrong password:";
  const RequestedName requested{"X.ZIP", "SECRET"};
  struct Case {
    const char* what;
    formats::DirectoryClass directoryClass;
    AdmitResult result;
    size_t admitted;
  } cases[] = {
      {"sent", formats::DirectoryClass::Unrestricted, AdmitResult::Ended, 1},
      {"password refused", formats::DirectoryClass::PasswordSecured, AdmitResult::Ended, 0},
  };
  for (const Case& c : cases) {
    s.totals.admittedPaths.clear();
    s.search.Reset();
    s.outputs.report.clear();
    RequestedName name = requested;
    Candidate candidate;
    candidate.directory = formats::DirectoryRecord::Make("C:\\A", 1, c.directoryClass, "");
    candidate.resultName = "X.ZIP";
    EXPECT_EQ(AdmitFile(s, name, candidate), c.result) << c.what;
    EXPECT_EQ(name.name, requested.name) << c.what;
    EXPECT_EQ(name.password, requested.password) << c.what;
    EXPECT_EQ(s.totals.admittedPaths.size(), c.admitted) << c.what;
  }
  EXPECT_NE(s.outputs.report.find("X.ZIP"), std::string::npos);
  EXPECT_NE(s.outputs.report.find("wrong password:SECRET'"), std::string::npos);
}

}  // namespace
}  // namespace requests
