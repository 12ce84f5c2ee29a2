// The lines of the system-information screen and the header of the log.
#include "indexer/startup.h"

#include <gtest/gtest.h>

#include "shared/screen.h"

namespace indexer {
namespace {

TEST(Screen, SystemAndDeviceLines) {
  EXPECT_EQ(SystemLine(486, 387, 0, "6.22"), " CPU 80486  FPU 387  DOS 6.22 ");
  EXPECT_EQ(SystemLine(386, 0, 2, "6.22"), " CPU 80386  Multitasker Windows  DOS 6.22 ");
  EXPECT_EQ(SystemLine(486, 0, 3, "20.30"), " CPU 80486  Multitasker OS/2 Warp 3 (DOS) ");
  EXPECT_EQ(SystemLine(486, 0, 3, "20.11"), " CPU 80486  Multitasker OS/2 2.11 (DOS) ");
  EXPECT_EQ(SystemLine(486, 0, -1, "5.0"), " CPU 80486  Multitasker Desqview  DOS 5.0 ");
  EXPECT_EQ(DeviceLine(0, 0, 0), "");
  EXPECT_EQ(DeviceLine('R', 4000000, 'E'), " Ramdisk R: 4000000 Byte  CD-Rom E: detected ");
  EXPECT_EQ(DeviceLine(0, 0, 'F'), " CD-Rom F: detected ");
  EXPECT_EQ(shared::CentredColumn(31), 24);  // 24.5 rounds to the even 24
  EXPECT_EQ(shared::CentredColumn(33), 24);  // 23.5 rounds to the even 24
  EXPECT_EQ(shared::CentredColumn(30), 25);
}

TEST(Screen, HeaderText) {
  EXPECT_EQ(HeaderText("Saturday, 1st January 2000"),
            "\r\n----------  Saturday, 1st January 2000 ZOV_Index v1.18 working");
}

}  // namespace
}  // namespace indexer
