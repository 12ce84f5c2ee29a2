/*
 * Checks that bytes sent to a serial port are appended to the file configured for it, and that a
 * port with no file is refused but still leaves a trace event.
 */
#include "platform/fossil.h"

#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "platform/config.h"

namespace platform {
namespace {

const uint8_t kKeepAlive[13] = {0x2A, 0x2A, 0x45, 0x4D, 0x53, 0x49, 0x5F,
                                0x48, 0x42, 0x54, 0x00, 0x00, 0x0D};

TEST(Fossil, TransmitAppendsToTheFileOfThePort) {
  testsupport::TempDir tmp("zovcom-");
  Config c = ConfigFromEnvironment();
  c.comPorts.clear();
  // Ports count from 0 in calls and from 1 here, so port 1 sends to this entry.
  c.comPorts[2] = tmp / "com2";
  testing::ResetAll(c);
  TransmitNoWait(1, kKeepAlive);
  TransmitNoWait(1, kKeepAlive);
  EXPECT_TRUE(TransmitNoWait(1, uint8_t('!')));
  // The length is given because the block contains zero bytes.
  std::string once(reinterpret_cast<const char*>(kKeepAlive), 13);
  EXPECT_EQ(testsupport::ReadFileText(tmp / "com2"), once + once + "!");
  // COM1 has no variable: nothing is sent anywhere.
  EXPECT_FALSE(TransmitNoWait(0, uint8_t('x')));
  auto events = testing::TraceEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], "fossil 1 2A2A454D53495F48425400000D");
}

}  // namespace
}  // namespace platform
