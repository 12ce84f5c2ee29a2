// Eight zovix runs on eight tasks serve the same caller at the same time:
// the caller's record afterwards holds every call, file and kilobyte.
#include <thread>

#include "zovix_e2e.h"

namespace zovixe2e {
namespace {

class ZovixConcurrent : public ZovixTest {};

// The runs share one caller record, so an update overwritten by another run would show up as a
// total that is too low.
TEST_F(ZovixConcurrent, EightTasksForTheSameCallerLoseNothing) {
  constexpr int kTasks = 8;
  for (int i = 0; i < kTasks; ++i) {
    // Sizes differ per task, 1 kB for F0A.ZIP up to 8 kB for F7A.ZIP, so the kilobyte total
    // depends on which calls were counted.
    z.AddFile(area, "F" + std::to_string(i) + "A.ZIP", std::string(1024 * (i + 1), 'a'));
    z.AddFile(area, "F" + std::to_string(i) + "B.ZIP", std::string(2048, 'b'));
  }
  z.WriteConfig();
  z.WriteIndex();
  std::vector<testsupport::SetupZovBuilder> records;
  for (int t = 1; t <= kTasks; ++t) {
    // A copy for each task, so that the records differ only in their task number.
    testsupport::SetupZovBuilder b = z.Setup();
    b.Task(static_cast<int16_t>(t));
    records.push_back(b);
  }
  testsupport::WriteSetupZov(Host("C:\\ZOV\\SETUP.ZOV"), records);
  for (int t = 1; t <= kTasks; ++t)
    z.Write("C:\\MAIL\\REQ" + std::to_string(t) + ".REQ",
            "F" + std::to_string(t - 1) + "A.ZIP\r\nF" + std::to_string(t - 1) + "B.ZIP\r\n");

  // Sized before the threads start: each writes only its own element, so no lock is needed and
  // nothing reallocates.
  std::vector<testsupport::RunResult> results(kTasks);
  std::vector<std::thread> threads;
  for (int t = 1; t <= kTasks; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      auto env = z.Env(t);
      results[t - 1] =
          z.Run(ZOVIX_EXE,
                {"A2:5020/2", "B9600", "OJOHN_SMITH", "RC:\\MAIL\\REQ" + std::to_string(t) + ".REQ",
                 "TC:\\MAIL\\RESP" + std::to_string(t) + ".RSP"},
                env);
    });
  }
  // The results and response lists are complete only after every join.
  for (auto& th : threads) th.join();
  int kb = 0;
  for (int t = 1; t <= kTasks; ++t) {
    EXPECT_EQ(results[t - 1].exitCode, 0) << results[t - 1].err;
    std::string rsp = z.Read("C:\\MAIL\\RESP" + std::to_string(t) + ".RSP");
    // One line for the report packet and one for each of the two files.
    EXPECT_EQ(std::count(rsp.begin(), rsp.end(), '\n'), 3) << rsp;
    kb += t + 2;  // (t kB + 512) / 1024 rounds to t; 2048 bytes are 2 kB
  }
  auto nodes = Nodes();
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].callsToday, kTasks);
  EXPECT_EQ(nodes[0].callsMonth, kTasks);
  EXPECT_EQ(nodes[0].callsTotal, kTasks);
  EXPECT_EQ(nodes[0].filesToday, 2 * kTasks);
  EXPECT_EQ(nodes[0].filesTotal, 2 * kTasks);
  // For eight tasks kb is 3 + 4 + ... + 10 = 52.
  EXPECT_EQ(nodes[0].kbToday, kb);
  EXPECT_EQ(nodes[0].kbMonth, kb);
  EXPECT_EQ(nodes[0].kbTotal, kb);
  std::string rq = z.Read("C:\\ZOV\\zovix.rq");
  // One line for each file served, 16 in all, so no run's lines were lost.
  EXPECT_EQ(std::count(rq.begin(), rq.end(), '\n'), 2 * kTasks);
  EXPECT_TRUE(testsupport::ListDir(Host("C:\\FD\\SEMA")).empty());
}

}  // namespace
}  // namespace zovixe2e
