#include "shared/task_record.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "formats/field.h"
#include "platform/testing.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace shared {
namespace {

class TaskRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ZOVDRIVES", ("C:=" + tmp_.path()).c_str(), 1);
    platform::testing::ResetAll();
  }
  void TearDown() override {
    ::unsetenv("ZOVDRIVES");
    platform::testing::ResetAll();
  }
  static formats::SetupRecord Record(int16_t task, std::string_view sysop) {
    formats::SetupRecord r;
    r.taskNumber = task;
    r.sysopName = std::string(sysop);
    return r;
  }
  void Write(std::vector<uint8_t> bytes) const {
    testsupport::WriteFileBytes(tmp_ / "SETUP.ZOV", bytes);
  }
  // Loads the record of the task; the refusal met is noted, and each returns.
  formats::SetupRecord Load(int16_t task) {
    refused.clear();
    const SetupRefusals refusals{[&] { refused = "missing"; }, [&] { refused = "empty"; },
                                 [&] { refused = "no whole record"; },
                                 [&] { refused = "no record"; }};
    return LoadSetupRecord("C:\\SETUP.ZOV", task, refusals);
  }

  std::string refused;
  testsupport::TempDir tmp_{"zovsetup-"};
};

TEST_F(TaskRecordTest, TheFirstRecordOfTheTaskIsTaken) {
  Write(testsupport::SetupZovBytes({Record(1, "One"), Record(3, "First"), Record(3, "Second")}));
  EXPECT_EQ(formats::CleanBlankNul(Load(3).sysopName), "First");
  EXPECT_EQ(refused, "");
  formats::SetupRecord none = Load(2);
  EXPECT_EQ(refused, "no record");
  EXPECT_EQ(none.Bytes(), formats::SetupRecord().Bytes()) << "a refusal that returns: zeros";
}

TEST_F(TaskRecordTest, EachFailureHasItsRefusal) {
  Load(1);
  EXPECT_EQ(refused, "missing");
  Write({});
  Load(1);
  EXPECT_EQ(refused, "empty");
  // The record count rounds to the nearest whole number.
  struct Case {
    size_t length;  // bytes of a file holding one record of task 5
    const char* refusal;
  };
  const Case cases[] = {
      {1, "no whole record"}, {940, "no whole record"}, {941, ""}, {1000, ""}, {1880, ""}};
  std::vector<uint8_t> one = testsupport::SetupZovBytes({Record(5, "Five")});
  for (const Case& c : cases) {
    Write(std::vector<uint8_t>(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(c.length)));
    Load(5);
    EXPECT_EQ(refused, c.refusal) << c.length;
  }
  // A part record past the whole ones reads with zeros, so a part of more
  // than half a record may hold task 0.
  std::vector<uint8_t> withPart = testsupport::SetupZovBytes({Record(1, "One")});
  withPart.resize(formats::SetupRecord::kSize + 1000, 0);
  Write(withPart);
  Load(0);
  EXPECT_EQ(refused, "");
}

TEST_F(TaskRecordTest, ARefusalThatThrowsEndsTheLoad) {
  const SetupRefusals refusals{[] { throw 254; }, {}, {}, {}};
  EXPECT_THROW(LoadSetupRecord("C:\\SETUP.ZOV", 1, refusals), int);
  int looked = 0;
  Write(testsupport::SetupZovBytes({Record(1, "One"), Record(2, "Two")}));
  LoadSetupRecord("C:\\SETUP.ZOV", 2, refusals, [&] { ++looked; });
  EXPECT_EQ(looked, 2);
}

}  // namespace
}  // namespace shared
