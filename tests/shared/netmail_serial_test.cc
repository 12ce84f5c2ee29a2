// The MSGID serial of a moment and its text.
#include "shared/netmail_serial.h"

#include <gtest/gtest.h>

#include "support/date_time.h"

#include "formats/netmail_control.h"

namespace shared {
namespace {

using testsupport::DateTimeAt;

TEST(MsgIdSerial, ExactNumberInHex) {
  struct Case {
    platform::DateTime at;
    uint32_t value;
    const char* text;
  } cases[] = {
      {DateTimeAt(1995, 5, 20, 10, 0, 0), 514036000, "1ea39120"},
      // Seconds apart give different serials (single precision would merge them).
      {DateTimeAt(1995, 5, 20, 10, 0, 17), 514036017, "1ea39131"},
      {DateTimeAt(1995, 5, 20, 10, 0, 18), 514036018, "1ea39132"},
      {DateTimeAt(1995, 2, 14, 10, 20, 30), 504537230, "1e12a08e"},
      {DateTimeAt(1995, 2, 14, 10, 20, 31), 504537231, "1e12a08f"},
      {DateTimeAt(1996, 1, 1, 0, 0, 0), 60010, "ea6a"},  // "6" "001" "0"
      {DateTimeAt(1999, 12, 31, 23, 59, 59), 936586399, "37d32c9f"},
      // No leap-day correction: 1 March is day 060 in every year.
      {DateTimeAt(1996, 3, 1, 0, 0, 1), 60601, "ecb9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MsgIdSerial(c.at), c.value) << c.text;
    EXPECT_EQ(formats::MsgIdSerialText(MsgIdSerial(c.at)), c.text);
  }
}

}  // namespace
}  // namespace shared
