// The control lines every netmail carries.
#include "formats/netmail_control.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

// The INTL line names both addresses without their points; a point above zero gets a line of its
// own, TOPT for the receiver and FMPT for the sender.
TEST(NetmailControlLines, PointsOnlyWhenAboveZero) {
  NodeAddress to = NodeAddress::Parse("2:240/5.7");
  NodeAddress from = NodeAddress::Parse("2:240/1");
  EXPECT_EQ(NetmailControlLines(to, from, "2:240/1", 0x1e12a08e, "ZOV_Index v1.18", "\r"),
            "\x01INTL 2:240/5 2:240/1 \r"
            "\x01TOPT 7\r"
            "\x01MSGID: 2:240/1 1e12a08e\r"
            "\x01PID: ZOV_Index v1.18\r");
  // The literal is split before FMPT because F is a hex digit and would otherwise become part of
  // the \x01 escape.
  EXPECT_EQ(NetmailControlLines(from, to, "2:240/5.7", 1, "P", "\r\n"),
            "\x01INTL 2:240/1 2:240/5 \r\n"
            "\x01"
            "FMPT 7\r\n"
            "\x01MSGID: 2:240/5.7 1\r\n"
            "\x01PID: P\r\n");
}

}  // namespace
}  // namespace formats
