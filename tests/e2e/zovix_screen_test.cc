// The status screen zovix draws while it works (seen through the page dump).
#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

// Runs the program once on a one-file request with ZOVSCREENDUMP naming a dump file, then reads
// that file as rows of fixed width and compares chosen columns. The caller's details, the
// directory being worked on and the frame lines are each looked up by row number.
class ZovixScreen : public ZovixTest {};

TEST_F(ZovixScreen, StatusScreenAtItsPlaces) {
  z.AddFile(area, "FILE1.ZIP", std::string(100, 'a'), "FILE1.ZIP First file");
  Request("FILE1.ZIP\r\n");
  std::string dump = Host("C:\\SCREEN.DMP");
  auto r = Run({}, {{"ZOVSCREENDUMP", dump}});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  std::string d = testsupport::ReadFileText(dump);
  ASSERT_GE(d.size(), 25u * 81u);
  // Rows count from 1 and take 81 bytes each, 80 cells and one separator that is cut off. Row 3,
  // for example, starts at byte 2 * 81 = 162. The size check above keeps substr from starting past
  // the end.
  auto row = [&](int n) { return d.substr(static_cast<size_t>(n - 1) * 81, 80); };
  EXPECT_EQ(row(1).substr(7, 34), "Zovix - external request processor");
  EXPECT_EQ(row(2), std::string(80, static_cast<char>(205)));
  EXPECT_EQ(row(3), std::string(80, static_cast<char>(178)));
  EXPECT_EQ(row(6).substr(27, 21), "     Zovix v1.18     ");
  EXPECT_EQ(row(10).substr(14, 50), FitTo(FitTo("Sysop    : ", 20) + "John Smith", 50));
  EXPECT_EQ(row(11).substr(14, 50), FitTo(FitTo("Location : ", 20) + "BERLIN", 50));
  EXPECT_EQ(row(12).substr(14, 50), FitTo(FitTo("Address  : ", 20) + "2:5020/2", 50));
  EXPECT_EQ(row(13).substr(14, 50), FitTo(FitTo("Speed    : ", 20) + "9600 bps", 50));
  EXPECT_EQ(row(14).substr(14, 50), FitTo(FitTo("Session  : ", 20) + "unsecured unlisted", 50));
  EXPECT_EQ(row(18).substr(14, 28), FitTo("Working  : ", 19) + "C:\\FILES\\");
  EXPECT_EQ(row(22).substr(23, 32), "ZOVIX is working on your request");
}

}  // namespace
}  // namespace zovixe2e
