// Date stamps of files from their date and time words.
#include <gtest/gtest.h>

#include <cstdint>

#include "requests/file_stamp.h"

namespace requests {
namespace {

TEST(FileStamp, DateAndTimeWords) {
  // 3 February 1995, 09:05:58.
  uint16_t date = static_cast<uint16_t>(((1995 - 1980) << 9) | (2 << 5) | 3);
  uint16_t time = static_cast<uint16_t>((9 << 11) | (5 << 5) | 29);
  EXPECT_EQ(StampOf(date, time), "199502030905");
  EXPECT_EQ(UnsignedWord(-1), 65535);
  EXPECT_EQ(TwoDigitText(7), "07");
  EXPECT_EQ(TwoDigitText(123), "123");
}

}  // namespace
}  // namespace requests
