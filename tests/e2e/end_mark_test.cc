// Text files that a DOS editor or tool left ending in a Ctrl-Z (1Ah): the
// readers stop at it, so the programs' appends write over it, and every line
// appended after it is read: the served file is archived and counted, the
// offline request is queued for the service, the log goes on.
#include "zovstat_e2e.h"

namespace zovstate2e {
namespace {

const std::string kEndMark = "\x1A";

class EndMark : public ZovstatTest {
 protected:
  void SetUp() override {
    z.AddFile(area, "FILE1.ZIP", std::string(1024, 'a'), "FILE1.ZIP First file");
    z.Setup().OfflineMode(1);
  }
};

TEST_F(EndMark, ServedFilesLogAfterAnEndMarkIsArchivedAndCounted) {
  const std::string before = "2:5020/3 C:\\FILES\\PUB\\FILE1.ZIP\r\n";
  z.Write("C:\\ZOV\\zovix.rq", before + kEndMark);
  Call(kJohn, "FILE1.ZIP\r\n", "1995-05-20 10:00:00");
  EXPECT_EQ(Read("C:\\ZOV\\zovix.rq"), before + "2:5020/2 C:\\FILES\\PUB\\FILE1.ZIP\r\n");
  auto r = Stat({"YF"}, "1995-05-21 00:05:00");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Read("C:\\ZOV\\zovixreq.all"),
            "C:\\FILES\\PUB\\FILE1.ZIP\r\nC:\\FILES\\PUB\\FILE1.ZIP\r\n");
  EXPECT_FALSE(Exists("C:\\ZOV\\zovix.rq"));
}

TEST_F(EndMark, OfflineRequestAfterAnEndMarkIsQueued) {
  const std::string before =
      "OLD.ZIP     Jane Doe            2:5020/3                 05-19-1995\r\n";
  z.Write("C:\\ZOV\\OFFL_URQ.1", before + kEndMark + kEndMark);
  Call(kJohn, "NOSUCH.ZIP\r\n", "1995-05-20 10:00:00");
  EXPECT_EQ(Read("C:\\ZOV\\OFFL_URQ.1"),
            before + "NOSUCH.ZIP  John Smith          2:5020/2                 05-20-1995\r\n");
}

TEST_F(EndMark, LogAfterAnEndMarkGoesOn) {
  const std::string before = "\r\n----------  an earlier run\r\n- 09:00:00  ready\r\n";
  z.Write("C:\\ZOV\\ZOVIX.LOG", before + kEndMark);
  Call(kJohn, "FILE1.ZIP\r\n", "1995-05-20 10:00:00");
  const std::string log = Read("C:\\ZOV\\ZOVIX.LOG");
  EXPECT_EQ(log.find(kEndMark), std::string::npos);
  ASSERT_EQ(log.compare(0, before.size(), before), 0) << log;
  EXPECT_EQ(log.compare(before.size(), 14, "\r\n----------  "), 0) << log;
  EXPECT_NE(log.find("John Smith, 2:5020/2 got 1 file(s)"), std::string::npos) << log;
}

}  // namespace
}  // namespace zovstate2e
