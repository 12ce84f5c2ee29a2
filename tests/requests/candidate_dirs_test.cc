// Sizes, stamps and presence of candidate files answered from one listing
// per directory give what the searches of their own give.
#include "requests/candidate_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/testing.h"
#include "requests/data_file.h"
#include "requests/file_stamp.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace requests {
namespace {

// Puts the same DOS paths to a CandidateDirectories object and to platform::FilesTotalSize,
// FileExists and GetFileStamp, and expects equal answers. The fixture builds a small tree in a
// temporary directory and maps drive C: to it through ZOVDRIVES, so both sides look at the same
// files. Each test keeps one object throughout, because what it holds from one query to the next
// is under test too, until Clear drops it.
class CandidateDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZOVDRIVES", ("C:=" + dir_.path()).c_str(), 1);
    platform::testing::ResetAll();
    std::filesystem::create_directories(dir_ / "AREA/SUB.DIR");
    std::filesystem::create_directories(dir_ / "lower");
    testsupport::WriteFileText(dir_ / "AREA/A.ZIP", std::string(1234, 'a'));
    testsupport::WriteFileText(dir_ / "AREA/NOEXT", "x");
    testsupport::WriteFileText(dir_ / "AREA/EMPTY.TXT", "");
    testsupport::WriteFileText(dir_ / "AREA/files.bbs", "A.ZIP a file\r\n");
    testsupport::WriteFileText(dir_ / "AREA/A-long-host-name.zip", "long");
    testsupport::WriteFileText(dir_ / "lower/mixed.Zip", "mm");
  }
  testsupport::TempDir dir_;
};

TEST_F(CandidateDirsTest, AnswersAsTheirOwnSearches) {
  const char* paths[] = {"C:\\AREA\\A.ZIP",     "C:\\AREA\\a.zip",
                         "C:\\AREA\\NOEXT",     "C:\\AREA\\EMPTY.TXT",
                         "C:\\AREA\\files.bbs", "C:\\AREA\\FILES.BBS",
                         "C:\\AREA\\SUB.DIR",   "C:\\AREA\\MISSING",
                         "C:\\AREA\\*.ZIP",     "C:\\AREA\\A-long-host-name.zip",
                         "C:\\NODIR\\A.ZIP",    "C:\\LOWER\\MIXED.ZIP",
                         "X:\\AREA\\A.ZIP",     "C:\\AREA\\..\\AREA\\A.ZIP"};
  CandidateDirectories dirs;
  for (int round = 0; round < 2; ++round) {  // from the listing read, then from the kept one
    for (const char* p : paths) {
      SCOPED_TRACE(p);
      EXPECT_EQ(dirs.TotalSize(p), platform::FilesTotalSize(p));
      EXPECT_EQ(dirs.FileExists(p), FileExists(p));
      // Both sides start from the same word, so a path without a stamp compares equal only if both
      // calls treat the output alike.
      std::string a = "none", b = "none";
      dirs.Stamp(a, p);
      GetFileStamp(b, p);
      EXPECT_EQ(a, b);
    }
  }
  // The loop only compares the two sides with each other; this fixed size shows that they do not
  // agree merely by finding nothing.
  EXPECT_EQ(dirs.TotalSize("C:\\AREA\\A.ZIP"), 1234);
}

// The listing is the directory as the call first saw it.
TEST_F(CandidateDirsTest, ADirectoryIsListedOncePerSearch) {
  CandidateDirectories dirs;
  EXPECT_EQ(dirs.TotalSize("C:\\AREA\\A.ZIP"), 1234);
  std::filesystem::remove(dir_ / "AREA/A.ZIP");
  // The file has left the disk, so 1234 can only come from the kept listing.
  EXPECT_EQ(dirs.TotalSize("C:\\AREA\\A.ZIP"), 1234);
  dirs.Clear();
  EXPECT_EQ(dirs.TotalSize("C:\\AREA\\A.ZIP"), 0);
}

}  // namespace
}  // namespace requests
