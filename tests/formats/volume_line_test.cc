/*
 * Checks the 50-column volume line and the key built from its first columns. Lines are parsed,
 * made from values and formatted again, and short or garbled ones must still give a usable result.
 * The key of a drive slot is compared with the key part of a line made from the same media id and
 * checksum. The checksum itself is tested at the edges of its range.
 */
#include "formats/volume_line.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

TEST(VolumeLine, ColumnsOfAHandMadeLine) {
  // The columns are media id 29, checksum 5, a blank, volume 2, a blank and name 12. The volume is
  // hexadecimal, so 0A is 10.
  std::string line =
      std::string("MYDISC      1A2B-3C4D CDFS   ") + "12345" + " 0A " + "SHAREWARE   ";
  ASSERT_EQ(line.size(), 50u);
  auto v = VolumeLine::Parse(line);
  EXPECT_EQ(v.mediaId, "MYDISC      1A2B-3C4D CDFS   ");
  EXPECT_EQ(v.checksumText, "12345");
  EXPECT_EQ(v.volumeText, "0A");
  EXPECT_EQ(v.VolumeNumber(), 10);
  EXPECT_EQ(v.CdName(), "SHAREWARE");
  EXPECT_EQ(v.Format(), line);
}

TEST(VolumeLine, MakeFormatsEveryColumn) {
  // The NUL in the label becomes a blank, 42 is right-aligned in five columns, and the name is cut
  // after 12 characters.
  std::string made =
      VolumeLine::Make(std::string("LBL\0X", 5), 42, 1, "A VERY LONG CD NAME").Format();
  std::string expected =
      std::string("LBL X") + std::string(24, ' ') + "   42" + " " + "01" + " " + "A VERY LONG ";
  EXPECT_EQ(made, expected);
  EXPECT_EQ(made.size(), 50u);
  EXPECT_EQ(VolumeLine::Make("", 0, 255, "").Format().substr(29),
            "    0 FF " + std::string(12, ' '));
}

TEST(VolumeLine, ShortOrGarbledLinesDoNotBreak) {
  auto v = VolumeLine::Parse("SHORT");
  EXPECT_EQ(v.mediaId, "SHORT");
  EXPECT_EQ(v.VolumeNumber(), 0);
  EXPECT_EQ(v.Format().size(), 50u);
  std::string bad(50, ' ');
  // The volume digits sit at 35 and 36. One bad digit makes the whole number 0, although the other
  // is valid.
  bad[35] = 'X';
  bad[36] = '1';
  EXPECT_EQ(VolumeLine::Parse(bad).VolumeNumber(), 0);
}

TEST(VolumeKey, SlotKeyMatchesTheLineKey) {
  std::string media = MediaIdText("CD_LABEL", "1234-ABCD", "CDFS");
  EXPECT_EQ(media, "CD_LABEL 1234-ABCD CDFS      ");
  std::string slot = SlotVolumeKey(media, 777);
  ASSERT_EQ(slot.size(), 50u);
  // Media id and checksum take 29 + 5 = 34 bytes; the rest of the slot key stays blank.
  EXPECT_EQ(slot.substr(34), std::string(16, ' '));
  auto line = VolumeLine::Make(media, 777, 3, "X");
  EXPECT_EQ(slot.substr(0, VolumeLine::kKeyWidth), line.Format().substr(0, VolumeLine::kKeyWidth));
  // NULs in the media id become blanks, so such a key matches a blanked line.
  std::string nul = std::string("AB\0\0", 4);
  EXPECT_EQ(SlotVolumeKey(nul, 5).substr(0, VolumeLine::kKeyWidth),
            VolumeLine::Make("AB", 5, 1, "").Format().substr(0, VolumeLine::kKeyWidth));
}

TEST(VolumeKey, ListingChecksumReducesAfterEveryAddition) {
  EXPECT_EQ(ListingChecksum(""), 0);
  EXPECT_EQ(ListingChecksum("A"), 65);
  std::string big(200, '\xFF');  // 200 * 255 = 51000 -> 51000 - 32767
  EXPECT_EQ(ListingChecksum(big), 51000 - 32767);
  EXPECT_EQ(ListingChecksum(std::string(300, '\xFF')), 76500 % 32767);
  // 32766 + 1 reaches 32767 and is reduced to 0, so 32766 is the largest sum that can remain.
  EXPECT_EQ(ListingChecksum("\x01", 32766), 0);
  // A listing summed in pieces gives the sum of the whole.
  EXPECT_EQ(ListingChecksum("def", ListingChecksum("abc")), ListingChecksum("abcdef"));
}

}  // namespace
}  // namespace formats
