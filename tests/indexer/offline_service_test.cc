// The offline service: the columns of a queued line, the age of a request,
// and the refusal of a hold directory that is not there or leaves no room
// in a file-attach subject.
#include "indexer/offline_service.h"

#include "formats/field.h"
#include "indexer_fixture.h"
#include "support/date_time.h"

namespace indexer {
namespace {

platform::DateTime Day(int y, int m, int d) { return testsupport::DateTimeAt(y, m, d); }

// Both dates are turned into year x 366 + month x 31 + day and subtracted, so an age is not a true
// count of days: over New Year one day gives -5. A date that is empty or unreadable counts as 0 in
// each part, which makes the request very old: 730536 + 93 + 1 = 730630.
TEST(RequestAge, MonthsOf31AndYearsOf366Days) {
  struct Case {
    platform::DateTime today;
    const char* date;
    int32_t age;
  } cases[] = {
      {Day(2000, 1, 1), "12-31-1999", -5},  // 366 - 341 - 30
      {Day(1996, 3, 1), "03-01-1996", 0},
      {Day(1996, 3, 31), "03-01-1996", 30},
      {Day(1996, 4, 1), "03-01-1996", 31},
      {Day(1996, 3, 1), "01-30-1996", 33},  // 2 x 31 - 29
      {Day(1996, 3, 1), "", 1996 * 366 + 3 * 31 + 1},
      {Day(1996, 3, 1), "xx-yy-zzzz", 1996 * 366 + 3 * 31 + 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RequestAgeDays(c.today, c.date), c.age) << c.date;
}

// Columns are cut by position, not at blanks, so the blank inside "Joe Sysop" stays. Columns
// beyond the end of a short line are empty, not an error.
TEST(QueuedRequest, ColumnsWithoutTrailingBlanks) {
  QueuedRequest r =
      ReadQueuedRequest("readme.txt  Joe Sysop           2:5020/2.1               05-20-1995");
  EXPECT_EQ(r.name, "README.TXT");
  EXPECT_EQ(r.requester, "Joe Sysop");
  EXPECT_EQ(r.address, "2:5020/2.1");
  EXPECT_EQ(r.date, "05-20-1995");
  QueuedRequest shortLine = ReadQueuedRequest("A.ZIP");
  EXPECT_EQ(shortLine.name, "A.ZIP");
  EXPECT_EQ(shortLine.address, "");
}

using OfflineServiceTest = IndexerTest;

TEST_F(OfflineServiceTest, HoldDirectoryEmptyOrTooLongForTheSubject) {
  // Made before holdDir is set, yet both calls below see the new values: the parts refer to run_'s
  // record and do not copy it.
  OfflineParts parts = OfflinePartsOf(run_);
  run_.setup.holdDir = formats::Fit("", 64, '\0');
  ServiceOfflineRequests(parts, run_.slots, run_.volumes);
  std::string deep = "C:";
  // Gives 2 + 6 x 9 = 56 characters, which still fit the field of 64.
  for (int i = 0; i < 6; ++i) deep += "\\HHHHHHHH";
  run_.setup.holdDir = formats::Fit(deep, 64);  // its host form is longer still
  ServiceOfflineRequests(parts, run_.slots, run_.volumes);
  std::vector<std::string> log = LogLines();
  // Each call writes two lines, the refusal second, hence the indexes 1 and 3.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1],
            "? 10:00:00  no hold directory in the task record, offline requests not served");
  EXPECT_EQ(log[3].rfind("? 10:00:00  hold directory C:\\HHHH", 0), 0u) << log[3];
  EXPECT_NE(log[3].find("leaves no room for a file name in a file-attach subject"),
            std::string::npos);
  EXPECT_EQ(HoldDirectory(run_.setup).back(), '\\');
}

}  // namespace
}  // namespace indexer
