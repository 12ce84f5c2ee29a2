/*
 * Checks two text line formats in both directions. The offline request line has fixed columns:
 * Format pads or cuts each field to its width, and Parse keeps the columns as stored. The sent
 * file line has no columns and is split at a blank.
 */
#include "formats/text_lines.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

TEST(OfflineRequestLine, ColumnWidths) {
  OfflineRequestLine r;
  r.name = "README.TXT";
  r.requester = "Jane Caller";
  r.address = "2:240/5";
  r.date = "05-20-1995";
  // The columns are 12, 20, 25 and 10 wide, 67 together; the 11-character requester gets 9 blanks
  // and the 7-character address 18.
  std::string expected = std::string("README.TXT  ") + "Jane Caller" + std::string(9, ' ') +
                         "2:240/5" + std::string(18, ' ') + "05-20-1995";
  ASSERT_EQ(expected.size(), 67u);
  EXPECT_EQ(r.Format(), expected);
}

TEST(OfflineRequestLine, LongNameIsCutToTwelve) {
  OfflineRequestLine r;
  r.name = "VERYLONGNAME.ZIP";
  std::string line = r.Format();
  EXPECT_EQ(line.size(), 67u);
  EXPECT_EQ(line.substr(0, 12), "VERYLONGNAME");
  EXPECT_EQ(line.substr(12), std::string(55, ' '));
}

TEST(OfflineRequestLine, FieldsAsStoredKeepTheirBytes) {
  // A requester name taken from a record created with binary zeros.
  OfflineRequestLine r;
  r.name = "A.ZIP";
  // Three letters and 17 NULs fill the 20-byte column, so no padding is added and the NULs must
  // survive Format and Parse.
  r.requester = std::string("Bob") + std::string(17, '\0');
  r.address = std::string(25, ' ');
  r.date = "01-01-2000";
  std::string line = r.Format();
  EXPECT_EQ(line.substr(12, 20), r.requester);
  auto back = OfflineRequestLine::Parse(line);
  EXPECT_EQ(back.requester, r.requester);
  EXPECT_EQ(back.Format(), line);
  EXPECT_EQ(back.Name(), "A.ZIP");
}

TEST(OfflineRequestLine, ParseOfHandMadeAndShortLines) {
  std::string line = std::string("NEWS*.ZIP   ") + "Joe Sysop           " +
                     "1:2/3.4                  " + "12-31-1999";
  auto r = OfflineRequestLine::Parse(line);
  EXPECT_EQ(r.name, "NEWS*.ZIP   ");
  EXPECT_EQ(r.requester, "Joe Sysop           ");
  EXPECT_EQ(r.address, "1:2/3.4                  ");
  EXPECT_EQ(r.date, "12-31-1999");
  EXPECT_EQ(r.Format(), line);
  auto s = OfflineRequestLine::Parse("FILE.ZIP");
  EXPECT_EQ(s.Name(), "FILE.ZIP");
  // Columns beyond the end of a short line come back empty, and Format fills the line up to 67
  // again.
  EXPECT_EQ(s.requester, "");
  EXPECT_EQ(s.Format().size(), 67u);
}

TEST(SentFileLine, AddressAndPathAtTheFirstBlank) {
  // Only the first blank separates; later ones belong to the path. Without a blank the whole line
  // is the address.
  auto back = SentFileLine::Parse("2:240/5 C:\\MY FILES\\A.ZIP");
  EXPECT_EQ(back.address, "2:240/5");
  EXPECT_EQ(back.path, "C:\\MY FILES\\A.ZIP");
  EXPECT_EQ(SentFileLine::Parse("NOBLANK").address, "NOBLANK");
  EXPECT_EQ(SentFileLine::Parse("NOBLANK").path, "");
}

}  // namespace
}  // namespace formats
