// The parts every netmail carries: date field and control lines.
#include <gtest/gtest.h>

#include "support/date_time.h"

#include "formats/netmail_control.h"
#include "formats/packet.h"

namespace formats {
namespace {

using testsupport::DateTimeAt;

TEST(PacketDateField, NineteenCharactersAndNul) {
  // The field is 20 bytes: a two-digit year, two blanks before the time and a closing NUL. The
  // explicit length keeps that NUL in the expected string. The year 2000 is written as 00.
  EXPECT_EQ(PacketDateField(DateTimeAt(1995, 3, 5, 9, 5, 3), "Mar"),
            std::string("05 Mar 95  09:05:03\0", 20));
  EXPECT_EQ(PacketDateField(DateTimeAt(2000, 12, 31, 23, 59, 59), "Dec"),
            std::string("31 Dec 00  23:59:59\0", 20));
}

TEST(NetmailControlLines, PointsOnlyWhenAboveZero) {
  NodeAddress to = NodeAddress::Parse("2:240/5.7");
  NodeAddress from = NodeAddress::Parse("2:240/1");
  EXPECT_EQ(NetmailControlLines(to, from, "2:240/1", 0x1e12a08e, "ZOV_Index v1.18", "\r"),
            "\x01INTL 2:240/5 2:240/1 \r"
            "\x01TOPT 7\r"
            "\x01MSGID: 2:240/1 1e12a08e\r"
            "\x01PID: ZOV_Index v1.18\r");
  // INTL carries both addresses without their points, so a point above zero gets its own line,
  // TOPT for the receiver and FMPT for the sender. The serial is hex without padding. "\x01"
  // stands apart from "FMPT" because the F would otherwise be read as part of the hex escape.
  EXPECT_EQ(NetmailControlLines(from, to, "2:240/5.7", 1, "P", "\r\n"),
            "\x01INTL 2:240/1 2:240/5 \r\n"
            "\x01"
            "FMPT 7\r\n"
            "\x01MSGID: 2:240/5.7 1\r\n"
            "\x01PID: P\r\n");
}

}  // namespace
}  // namespace formats
