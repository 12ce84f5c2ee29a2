// The text routines the index builder carries.
#include "indexer/text_routines.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace indexer {
namespace {

TEST(TextRoutines, HexToIntAndPadToEven) {
  int16_t v = 1;
  HexToInt("1F", v);
  EXPECT_EQ(v, 32);
  HexToInt("xZ", v);  // other characters count 0
  EXPECT_EQ(v, 32);
  EXPECT_THROW(HexToInt("8000", v), platform::DosError);
  std::string odd = "abc";
  PadToEven(odd);
  EXPECT_EQ(odd, "abc ");
}

}  // namespace
}  // namespace indexer
