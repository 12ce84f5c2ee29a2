// The report texts of messages.zov and the lines of the templates.
#include <gtest/gtest.h>

#include "requests/texts.h"

namespace requests {
namespace {

// The record holds four lines of 76 bytes, at offsets 0, 76, 152 and 228, numbered from 1. A line
// that starts with a NUL gives one blank, while a line of blanks gives an empty text. Byte 1 at
// the start of the fourth line ends the template there.
TEST(GetTemplateLine, TrailingBlanksNulAndByteOne) {
  std::string record(304, ' ');
  record.replace(0, 5, "Hello");
  record[76] = '\0';
  record.replace(152, 3, std::string("A\0B", 3));
  record[228] = '\x01';
  std::string line;
  GetTemplateLine(line, record, 1);
  EXPECT_EQ(line, "Hello");
  GetTemplateLine(line, record, 2);
  EXPECT_EQ(line, " ");
  GetTemplateLine(line, record, 3);
  EXPECT_EQ(line, "A");
  EXPECT_EQ(TemplateText(record, 1), "Hello\r\n \r\nA\r\n");
  EXPECT_EQ(TemplateText(record, 7), "Hello\r\n");
  EXPECT_EQ(TemplateText(std::string(304, ' '), 3), "\r\n\r\n\r\n\r\n");
}

TEST(PrepareMessageTexts, PreparationsOfTheTable) {
  std::string block(2221, ' ');
  // Positions count from 1, as do the keys of the prepared texts: put(921, ...) is read back as
  // t[921].
  auto put = [&](int pos, std::string t) { block.replace(pos - 1, t.size(), t); };
  put(1, "Yes");
  put(21, "Label:");
  put(421, "Copy for");
  put(481, "busy|now");
  put(921, "Refused @DATE@|at @TIME@");
  put(1111, "no list");
  put(1451, "too slow");
  put(2021, "cost @MAXCOST@|@MAXCOST@ | x");
  // The length is passed because the literal would otherwise end at its NUL.
  put(1531, std::string("not\tfound\0junk", 14));
  TextContext c{"Own Sysop", "Saturday, 20th May 1995", "10:00:00", 5};
  auto t = PrepareMessageTexts(block, c);
  EXPECT_EQ(t[1], " Yes ");
  EXPECT_EQ(t[11], "  ");
  EXPECT_EQ(t[21], "Label:" + std::string(14, ' '));
  EXPECT_EQ(t[421], "Copy for Own Sysop");
  EXPECT_EQ(t[481], "\r\nbusy\rnow\r\n");
  EXPECT_EQ(t[921], "\r\nRefused Saturday, 20th May 1995\rat 10:00:00\r\n");
  EXPECT_EQ(t[1111], "\r\nno list\r\n");
  EXPECT_EQ(t[1451], t[921] + " too slow\r\n");
  // Only the first @MAXCOST@ and the first "|" are replaced, and the number 5 brings a leading
  // blank.
  EXPECT_EQ(t[2021], "cost  5\r\n@MAXCOST@ | x\r\n");
  EXPECT_EQ(t[1531], "not found");
  EXPECT_EQ(t[1721], std::string(20, ' '));
}

}  // namespace
}  // namespace requests
