// The drive map as ZOVDRIVES gives it: entries, options and the problems
// that make it unusable.
#include "platform/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(DriveMap, ParsesEntriesAndOptions) {
  auto drives = ParseDriveMap(
      "C:=/srv/c/;e:=/srv/cd,cdrom,mediaid;R:=/dev/shm/r,ramdisk,free=4000000;"
      "X=/x,readonly,notready,cwd=\\FIDO;bad;Q:=relative;C:=/srv/c2");
  ASSERT_EQ(drives.size(), 4u);
  EXPECT_EQ(drives[0].letter, 'C');
  EXPECT_EQ(drives[0].hostRoot, "/srv/c2");  // a later entry replaces an earlier one
  EXPECT_EQ(drives[1].letter, 'E');
  EXPECT_TRUE(drives[1].cdrom && drives[1].mediaId);
  EXPECT_TRUE(drives[2].ramdisk);
  EXPECT_EQ(drives[2].freeBytes.value_or(0), 4000000);
  EXPECT_TRUE(drives[3].readOnly && drives[3].notReady);
  EXPECT_EQ(drives[3].initialCwd, "\\FIDO");
}

// One letter for two directories cannot be what the sysop meant: it is one
// of the problems that make the map unusable.
TEST(DriveMap, ADriveGivenTwiceIsAProblem) {
  struct Case {
    const char* map;
    std::vector<std::string> problems;
  } cases[] = {
      {"C:=/;E:=/tmp,cdrom", {}},
      {"C:=/a,notready;c:=/b,notready", {"ZOVDRIVES: drive C: is given twice (/a and /b)"}},
      {"E:=/x,cdrom;F:=/y,cdrom;E:=/x,cdrom", {"ZOVDRIVES: drive E: is given twice (/x and /x)"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> problems;
    ParseDriveMap(c.map, &problems);
    EXPECT_EQ(problems, c.problems) << c.map;
  }
}

}  // namespace
}  // namespace platform
