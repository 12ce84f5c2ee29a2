// The caller's node: which records of the node files are the caller's, and
// the name of the sent-files list.
#include <gtest/gtest.h>

#include <string>

#include "formats/node_records.h"
#include "requests/node.h"

namespace requests {
namespace {

// The address counts as a whole: a record for 9:999/10 is not taken for the caller 9:999/1, though
// it begins the same way. The name has to match too, but upper and lower case are equal.
TEST(NodeRecords, LimitRecordOfTheCallerNeedsTheSameAddress) {
  formats::NodeLimitRecord r;
  r.name = "John Smith";
  r.address = "9:999/10";
  EXPECT_FALSE(IsCallersLimitRecord(r, "9:999/1", "JOHN SMITH"));
  EXPECT_TRUE(IsCallersLimitRecord(r, "9:999/10", "john smith"));
  EXPECT_FALSE(IsCallersLimitRecord(r, "9:999/10", "Jane Smith"));
  formats::NodeLimitRecord sec;
  sec.name = "*secured *links";
  sec.address = "0:0/0";
  EXPECT_TRUE(IsSecuredLinksRecord(sec));
}

// The record holds only 20 characters of the name, so a longer caller's name matches by its first
// 20. The address must still be equal to the last digit.
TEST(NodeRecords, StatsRecordMatchesNamesAsTheFieldHoldsThem) {
  formats::NodeStatsRecord r;
  r.name = std::string("Bartholomew Longname", 20);
  r.address = "2:5020/2";
  EXPECT_TRUE(IsCallersStatsRecord(r, "2:5020/2", "Bartholomew Longnamesson"));
  EXPECT_FALSE(IsCallersStatsRecord(r, "2:5020/20", "Bartholomew Longname"));
}

// The digits overwrite the end of "bbs": task 1 gives bb1, 12 gives b12 and 123 leaves nothing of
// it. With false the task plays no part.
TEST(SentFilesListName, TaskDigitsReplaceTheExtension) {
  EXPECT_EQ(SentFilesListName("C:\\Z\\", "1", true), "C:\\Z\\files.bb1");
  EXPECT_EQ(SentFilesListName("C:\\Z\\", "12", true), "C:\\Z\\files.b12");
  EXPECT_EQ(SentFilesListName("C:\\Z\\", "123", true), "C:\\Z\\files.123");
  EXPECT_EQ(SentFilesListName("C:\\Z\\", "2", false), "C:\\Z\\FILES.BBS");
}

}  // namespace
}  // namespace requests
