// zovindex asks the host little for each directory it indexes: a directory
// more in the lists costs at most three stats and two reads of directory
// entries (one listing).  The calls are counted with strace over two runs
// whose trees differ only in their number of directories, so what a run
// costs once does not count.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/files.h"
#include "support/kill_points.h"
#include "support/temp_dir.h"
#include "support/zovindex_install.h"

namespace {

struct HostCalls {
  int stats = 0;     // stat, lstat, fstat and their at- and x- forms
  int listings = 0;  // getdents calls
};

// The calls of one index run over `directories` directories of five files,
// all named in the unsecured inbound list.
HostCalls IndexRunCalls(int directories) {
  // The installation runs strace, which runs zovindex with its environment.
  testsupport::ZovindexInstall inst(testsupport::kStrace);
  std::string list;
  for (int d = 0; d < directories; ++d) {
    char name[16];  // room for any int, so the name is never cut
    std::snprintf(name, sizeof name, "D%04d", d);
    std::string dir = std::string("TREE/") + name;
    inst.MakeDir("c/" + dir);
    for (int f = 0; f < 5; ++f)
      testsupport::WriteFileText(inst.C(dir + "/F" + std::to_string(f) + ".ZIP"), "x");
    list += std::string("C:\\TREE\\") + name + "\r\n";
  }
  testsupport::WriteFileText(inst.C("ZOV/INBOUND.LST"), list);
  inst.WriteSetup({inst.DefaultSetup().InboundList("C:\\ZOV\\INBOUND.LST")});

  testsupport::TempDir logDir("zovindex-calls-");
  const std::string log = logDir / "strace.log";
  testsupport::RunResult r =
      inst.Run({"-f", "-qq", "-o", log, "-e", "trace=%stat,%lstat,%fstat,getdents,getdents64", "--",
                ZOVINDEX_EXE});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  HostCalls calls;
  for (const auto& [name, count] : testsupport::CountCallsInLog(log)) {
    if (name.rfind("getdents", 0) == 0) calls.listings += count;
    else calls.stats += count;
  }
  return calls;
}

TEST(ZovindexWalkCalls, EachDirectoryCostsAtMostThreeStatsAndOneListing) {
  ZOV_REQUIRE_STRACE();
  constexpr int kFew = 20, kMore = 60;
  HostCalls few = IndexRunCalls(kFew);
  HostCalls more = IndexRunCalls(kMore);
  const int added = kMore - kFew;
  // A listing of a small directory takes two reads: its entries, then the end.
  EXPECT_LE(more.stats - few.stats, 3 * added) << few.stats << " -> " << more.stats;
  EXPECT_LE(more.listings - few.listings, 2 * added) << few.listings << " -> " << more.listings;
}

}  // namespace
