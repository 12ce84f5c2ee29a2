// The attributes a requester's mail flavour gives the two netmails of a
// served file.
#include "indexer/offline_notices.h"

#include <gtest/gtest.h>

namespace indexer {
namespace {

TEST(Flavour, AttributeBytesOfTheTwoNetmails) {
  struct Case {
    int16_t flavour;
    FlavourAttributes want;
  } cases[] = {
      {'N', {0x81, 0x01, 0x91, 0x01}}, {'H', {0x81, 0x01, 0x91, 0x03}},
      {'C', {0x83, 0x01, 0x93, 0x01}}, {'X', {0x81, 0x01, 0x91, 0x01}},
      {0, {0x81, 0x01, 0x91, 0x01}},   {'h', {0x81, 0x01, 0x91, 0x01}},
  };
  for (const Case& c : cases) {
    FlavourAttributes a = AttributesForFlavour(c.flavour);
    EXPECT_EQ(a.noticeLow, c.want.noticeLow) << c.flavour;
    EXPECT_EQ(a.noticeHigh, c.want.noticeHigh) << c.flavour;
    EXPECT_EQ(a.attachLow, c.want.attachLow) << c.flavour;
    EXPECT_EQ(a.attachHigh, c.want.attachHigh) << c.flavour;
  }
}

}  // namespace
}  // namespace indexer
