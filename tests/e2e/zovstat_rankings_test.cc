// zovstat YD, MONTHLY and TU on the node records that real zovix calls
// wrote: the bulletins byte for byte, the roll-over of the day counters, the
// month's archive on the first of a month and on 1 January, ties and
// negative counters, and the marking of idle requesters.
#include "zovstat_e2e.h"

namespace zovstate2e {
namespace {

class ZovstatRankings : public ZovstatTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "BIG.ZIP", std::string(20480, 'b'), "BIG.ZIP Big file");
    z.AddFile(area, "SMALL.ZIP", std::string(5120, 's'), "SMALL.ZIP Small file");
  }
};

TEST_F(ZovstatRankings, Scratch) {
  Call(kJohn, "BIG.ZIP\r\n", "1995-05-20 10:00:00");
  Call(kJane, "SMALL.ZIP\r\n", "1995-05-20 11:00:00");
  auto r = Stat({"YD"}, "1995-05-21 00:05:00");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  std::cout << Read("C:\\ZOV\\zovtop_d.asc") << Read("C:\\ZOV\\ZOVIX.LOG");
  for (auto& n : Nodes()) std::cout << n.name << " " << n.kbToday << " " << n.kbMonth << " " << n.lastCallDate << "\n";
}

}  // namespace
}  // namespace zovstate2e
