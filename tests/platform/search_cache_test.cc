// The directory search's fast paths (names only, plain names, entry kinds
// from the directory itself) and the bounded listing cache.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "drive_fixture.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/internal.h"
#include "platform/path.h"

namespace platform {
namespace {

using V = std::vector<std::string>;
using Search = DriveTest;

V Names(const std::vector<FindEntry>& entries) {
  V out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

// A directory with every kind of entry the search has to sort out.
class MixedDir : public DriveTest {
 protected:
  void SetUp() override {
    DriveTest::SetUp();
    for (const char* n : {"b.txt", "A.TXT", "readme.txt", "README.TXT", "Zz.doc", "zZ.doc", "NOEXT",
                          "a-long-name.txt", ".hidden", "two.dots.txt", "x+y.txt"})
      Write(std::string("c/m/") + n, n);
    Dir("c/m/sub");
    Dir("c/m/Sub2");
    Dir("c/m/Long Directory");
    ASSERT_EQ(::symlink("b.txt", H("c/m/tofile.lnk").c_str()), 0);
    ASSERT_EQ(::symlink("sub", H("c/m/todir").c_str()), 0);
    ASSERT_EQ(::symlink("missing", H("c/m/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(H("c/m/pipe").c_str(), 0644), 0);
  }
};

TEST_F(MixedDir, NamesOnlySearchGivesWhatTheFullSearchGives) {
  const struct {
    const char* spec;
    uint8_t mask;
    V expected;
  } cases[] = {
      {"C:\\M\\*.*", 0, {"A.TXT", "NOEXT", "README.TXT", "ZZ.DOC", "B.TXT", "TOFILE.LNK"}},
      {"C:\\M\\*.*",
       kAttrDirectory,
       {".", "..", "A.TXT", "NOEXT", "README.TXT", "SUB2", "ZZ.DOC", "B.TXT", "SUB", "TODIR",
        "TOFILE.LNK"}},
      {"C:\\M\\*.TXT", 0x3F, {"A.TXT", "README.TXT", "B.TXT"}},
      {"C:\\M\\?.*", 0, {"A.TXT", "B.TXT"}},
      {"C:\\M\\*", kAttrDirectory, {".", "..", "NOEXT", "SUB2", "SUB", "TODIR"}},
      // Plain names: as spelt on disk, in another case, a directory, or not at all.
      {"C:\\M\\README.TXT", 0, {"README.TXT"}},
      {"c:\\m\\b.txt", 0, {"B.TXT"}},
      {"C:\\M\\ZZ.DOC", 0, {"ZZ.DOC"}},
      {"C:\\M\\SUB", 0, {}},
      {"C:\\M\\SUB", kAttrDirectory, {"SUB"}},
      {"C:\\M\\TODIR", kAttrDirectory, {"TODIR"}},
      {"C:\\M\\DANGLING", 0x3F, {}},
      {"C:\\M\\PIPE", 0x3F, {}},
      {"C:\\M\\X+Y.TXT", 0, {}},
      {"C:\\M\\NONE.TXT", 0, {}},
      // A plain name longer than 8.3 is cut as DOS cuts it.
      {"C:\\M\\README.TXTX", 0, {"README.TXT"}},
      {"C:\\*.*", kAttrDirectory, {"M"}},
      {"C:\\NODIR\\*.*", 0, {}},
      {"Q:\\*.*", 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Names(FindAll(c.spec, c.mask)), c.expected) << c.spec << " " << int(c.mask);
    EXPECT_EQ(FindNames(c.spec, c.mask), c.expected) << c.spec << " " << int(c.mask);
  }
}

TEST_F(MixedDir, EntriesOfLinksAndTiesAreThoseOfTheirTargets) {
  auto all = FindAll("C:\\M\\*.*", kAttrDirectory);
  std::map<std::string, FindEntry> byName;
  for (const auto& e : all) byName[e.name] = e;
  // Of README.TXT and readme.txt the smaller host name is seen; of Zz.doc
  // and zZ.doc, Zz.doc.
  EXPECT_EQ(byName["README.TXT"].hostPath, H("c/m/README.TXT"));
  EXPECT_EQ(byName["README.TXT"].size, 10u);
  EXPECT_EQ(byName["ZZ.DOC"].hostPath, H("c/m/Zz.doc"));
  EXPECT_EQ(byName["TOFILE.LNK"].attr, kAttrArchive);
  EXPECT_EQ(byName["TOFILE.LNK"].size, 5u);  // "b.txt"
  EXPECT_EQ(byName["TODIR"].attr, kAttrDirectory);
  EXPECT_EQ(byName["TODIR"].size, 0u);
  // A plain name finds the same entry as the wildcard search.
  auto plain = FindAll("C:\\M\\zz.doc");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].hostPath, H("c/m/Zz.doc"));
  EXPECT_TRUE(Exists("C:\\M\\Z*.*"));
  EXPECT_TRUE(Exists("C:\\M\\TODIR", kAttrDirectory));
  EXPECT_FALSE(Exists("C:\\M\\PI*.*", 0x3F));
  EXPECT_FALSE(Exists("C:\\M\\DANG*.*", 0x3F));
}

TEST_F(Search, PlainNameSpeltInLowerCaseOnDiskIsFound) {
  Write("c/l/run.001", "0123456789");
  Write("c/l/Run.002", "x");
  Write("c/l/rUN.002", "y");  // larger than Run.002 in byte order: invisible
  auto a = FindAll("C:\\L\\RUN.001");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].name, "RUN.001");
  EXPECT_EQ(a[0].hostPath, H("c/l/run.001"));
  EXPECT_EQ(FilesTotalSize("C:\\L\\RUN.001"), 10);
  auto b = FindAll("C:\\L\\run.002");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].hostPath, H("c/l/Run.002"));
  EXPECT_EQ(Names(FindAll("C:\\L\\*.*")), (V{"RUN.002", "RUN.001"}));
  // Once the upper-case spelling exists, it is the smallest host name.
  Write("c/l/RUN.002", "zz");
  EXPECT_EQ(FindAll("C:\\L\\RUN.002")[0].hostPath, H("c/l/RUN.002"));
  EXPECT_EQ(FindAll("C:\\L\\*.002")[0].hostPath, H("c/l/RUN.002"));
}

TEST_F(Search, AnEntryChangedAfterItsListingWasCachedIsSeenAsItIsNow) {
  Write("c/ch/old.txt", "");
  Write("c/ch/keep.txt", "");
  testsupport::SetMtime(H("c/ch"), 825681600);  // long unchanged: its listing is trusted
  EXPECT_EQ(FindNames("C:\\CH\\*.*"), (V{"KEEP.TXT", "OLD.TXT"}));
  EXPECT_TRUE(internal::IsListingCached(H("c/ch")));

  ASSERT_EQ(::rename(H("c/ch/old.txt").c_str(), H("c/ch/new.txt").c_str()), 0);
  EXPECT_EQ(FindNames("C:\\CH\\*.*"), (V{"KEEP.TXT", "NEW.TXT"}));
  EXPECT_EQ(ResolveHost("C:\\CH\\NEW.TXT"), H("c/ch/new.txt"));
  EXPECT_FALSE(TryResolveHost("C:\\CH\\OLD.TXT"));
  EXPECT_TRUE(FindAll("C:\\CH\\OLD.TXT").empty());

  // A file that becomes a directory of the same name.
  ASSERT_EQ(::unlink(H("c/ch/keep.txt").c_str()), 0);
  Dir("c/ch/keep.txt");
  EXPECT_EQ(FindNames("C:\\CH\\*.*"), (V{"NEW.TXT"}));
  EXPECT_EQ(FindNames("C:\\CH\\*.*", kAttrDirectory), (V{".", "..", "KEEP.TXT", "NEW.TXT"}));
  EXPECT_EQ(FindAll("C:\\CH\\KEEP.TXT", kAttrDirectory)[0].attr, kAttrDirectory);
}

// Another directory put at the same path, with the same times, is not
// taken for the one listed before (a disc swapped at its mount point).
TEST_F(Search, ADirectorySwappedInAtTheSamePathIsListedAnew) {
  Write("first/MORE/ONE.ZIP", "1");
  Write("second/MORE/TWO.ZIP", "2");
  for (const char* d : {"first/MORE", "second/MORE", "first", "second"})
    testsupport::SetMtime(H(d), 825681600);
  ASSERT_EQ(::rename(H("first").c_str(), H("e").c_str()), 0);
  Map("C:=@c;E:=@e,cdrom");
  EXPECT_EQ(FindNames("E:\\MORE\\*.*"), (V{"ONE.ZIP"}));
  ASSERT_EQ(::rename(H("e").c_str(), H("first").c_str()), 0);
  ASSERT_EQ(::rename(H("second").c_str(), H("e").c_str()), 0);
  EXPECT_EQ(FindNames("E:\\MORE\\*.*"), (V{"TWO.ZIP"}));
}

// What a CD-ROM drive's directories held is read again when the drive is
// touched to identify its disc, even where the directory itself stayed.
TEST_F(Search, ACdromDriveIsListedAnewOnEveryIdentification) {
  Write("e/MORE/ONE.ZIP", "1");
  testsupport::SetMtime(H("e/MORE"), 825681600);
  Map("C:=@c;E:=@e,cdrom;D:=@d");
  Dir("d/MORE");
  testsupport::SetMtime(H("d/MORE"), 825681600);
  EXPECT_EQ(FindNames("E:\\MORE\\*.*"), (V{"ONE.ZIP"}));
  EXPECT_TRUE(FindNames("D:\\MORE\\*.*").empty());
  Write("e/MORE/TWO.ZIP", "2");
  testsupport::SetMtime(H("e/MORE"), 825681600);
  TouchDrive('E');
  EXPECT_EQ(FindNames("E:\\MORE\\*.*"), (V{"ONE.ZIP", "TWO.ZIP"}));
  EXPECT_TRUE(internal::IsListingCached(H("d/MORE")));  // other drives keep theirs
}

// The first name the layer writes into the cached listing of an empty
// directory may be a lower-case host name; every lookup finds it under its
// DOS name.
TEST_F(Search, ALowerCaseFirstNameOfAnEmptyListedDirectoryIsFound) {
  Dir("c/EMPTY");
  testsupport::SetMtime(H("c/EMPTY"), 825681600);  // long unchanged: its listing is trusted
  EXPECT_TRUE(FindNames("C:\\EMPTY\\*.*").empty());
  File::Open(H("c/EMPTY/run.001"), {.mode = Mode::Output}).Close();
  EXPECT_TRUE(Exists("C:\\EMPTY\\RUN.001"));
  EXPECT_EQ(ResolveHost("C:\\EMPTY\\RUN.001"), H("c/EMPTY/run.001"));
  EXPECT_EQ(FindNames("C:\\EMPTY\\RUN.001"), V{"RUN.001"});
  EXPECT_EQ(FilesTotalSize("C:\\EMPTY\\RUN.001"), 0);
  Write("c/EMPTY/run.001", "12345");
  EXPECT_EQ(FilesTotalSize("C:\\EMPTY\\RUN.001"), 5);
}

// A directory changed a moment ago is read again on every miss, since a
// change in the same tick as the read would not show in its mtime.  Once
// the last change is the layer's own, one more read is trusted as a listing
// amended with that change is; a change by someone else after it is still
// seen.
TEST_F(Search, AfterAnOwnChangeOneMoreReadOfARecentDirectoryIsTrusted) {
  Write("c/BUSY/A.TXT", "");
  EXPECT_FALSE(Exists("C:\\BUSY\\NONE.TXT"));
  File::Open("C:\\BUSY\\B.TXT", {.mode = Mode::Output}).Close();
  EXPECT_FALSE(Exists("C:\\BUSY\\NONE.TXT"));
  const size_t reads = internal::ListingReads();
  EXPECT_FALSE(Exists("C:\\BUSY\\NONE.TXT"));
  EXPECT_FALSE(Exists("C:\\BUSY\\OTHER.TXT"));
  EXPECT_EQ(FindNames("C:\\BUSY\\*.*"), (V{"A.TXT", "B.TXT"}));
  EXPECT_EQ(internal::ListingReads(), reads);

  Write("c/BUSY/other.txt", "");  // not through the layer
  testsupport::SetMtime(H("c/BUSY"), 825681600);
  EXPECT_TRUE(Exists("C:\\BUSY\\OTHER.TXT"));
  EXPECT_EQ(FindNames("C:\\BUSY\\*.*"), (V{"A.TXT", "B.TXT", "OTHER.TXT"}));
}

// Files the layer itself creates, deletes and renames are written into the
// cached listing: the directory is not read again, and every search sees the
// change.  A change made by someone else in between makes it be read again.
TEST_F(Search, OwnCreatesAndDeletesKeepTheListingCurrent) {
  Write("c/own/OLD.TXT", "");
  testsupport::SetMtime(H("c/own"), 825681600);
  EXPECT_EQ(FindNames("C:\\OWN\\*.*"), (V{"OLD.TXT"}));
  const size_t reads = internal::ListingReads();
  File::Open("C:\\OWN\\KEEP.TXT", {.mode = Mode::Output}).Close();
  // Lower-case host names (a host path keeps its spelling).
  File::Open(H("c/own/run.001"), {.mode = Mode::Output}).Close();
  File::Open(H("c/own/run.002"), {.mode = Mode::Output}).Close();
  Kill("C:\\OWN\\OLD.TXT");
  EXPECT_EQ(FindAll("C:\\OWN\\RUN.002")[0].hostPath, H("c/own/run.002"));
  Name("C:\\OWN\\RUN.002", "C:\\OWN\\MERGED.ZOV");
  EXPECT_FALSE(Exists("C:\\OWN\\RUN.002"));
  EXPECT_FALSE(Exists("C:\\OWN\\NOSUCH.TXT"));
  EXPECT_EQ(FindNames("C:\\OWN\\*.*"), (V{"KEEP.TXT", "MERGED.ZOV", "RUN.001"}));
  EXPECT_EQ(internal::ListingReads(), reads);
  EXPECT_EQ(testsupport::ListDir(H("c/own")), (V{"KEEP.TXT", "MERGED.ZOV", "run.001"}));

  Write("c/own/OTHER.TXT", "");  // not through the layer
  File::Open("C:\\OWN\\RUN.003", {.mode = Mode::Output}).Close();
  EXPECT_EQ(FindNames("C:\\OWN\\*.*"),
            (V{"KEEP.TXT", "MERGED.ZOV", "OTHER.TXT", "RUN.003", "RUN.001"}));
  EXPECT_GT(internal::ListingReads(), reads);
}

// Many directories walked: the cache keeps within its budget, gives up the
// least recently used listings first, and what it gave up is read again.
TEST_F(Search, ListingCacheStaysWithinItsBudget) {
  const std::string pad(200, 'x');  // long host names weigh on the listing
  constexpr int kDirs = 120;
  for (int d = 0; d < kDirs; ++d) {
    char dir[16];
    std::snprintf(dir, sizeof dir, "c/w/D%03d", d);
    Dir(dir);
    Write(std::string(dir) + "/readme.txt", "r");
    for (int f = 0; f < 60; ++f) {
      Write(std::string(dir) + "/" + pad + std::to_string(f), "");
    }
    testsupport::SetMtime(H(dir), 825681600);
  }
  size_t most = 0;
  for (int d = 0; d < kDirs; ++d) {
    char spec[32];
    std::snprintf(spec, sizeof spec, "C:\\W\\D%03d\\*.*", d);
    EXPECT_EQ(FindNames(spec), V{"README.TXT"}) << spec;
    most = std::max(most, internal::CachedListingBytes());
  }
  EXPECT_LE(most, internal::kListingCacheBytes);
  EXPECT_LT(internal::CachedListingCount(), size_t(kDirs));
  EXPECT_TRUE(internal::IsListingCached(H("c/w/D119")));
  EXPECT_FALSE(internal::IsListingCached(H("c/w/D000")));
  // Given up, still right: a name in another case resolves, a search finds.
  EXPECT_EQ(ResolveHost("C:\\W\\D000\\README.TXT"), H("c/w/D000/readme.txt"));
  EXPECT_EQ(FindAll("C:\\W\\D000\\*.TXT")[0].hostPath, H("c/w/D000/readme.txt"));
  EXPECT_TRUE(internal::IsListingCached(H("c/w/D000")));
  // A listing that was just used stays (most recently used), whatever the
  // order the directories were first read in.
  EXPECT_EQ(ResolveHost("C:\\W\\D119\\README.TXT"), H("c/w/D119/readme.txt"));
  EXPECT_TRUE(internal::IsListingCached(H("c/w/D119")));
}

TEST_F(Search, OneListingLargerThanTheBudgetIsKeptAloneWhileInUse) {
  Write("c/small/a.txt", "");
  EXPECT_EQ(FindNames("C:\\SMALL\\*.*"), V{"A.TXT"});
  const std::string pad(240, 'y');
  for (int f = 0; f < 4500; ++f) Write("c/big/" + pad + std::to_string(f), "");
  Write("c/big/last.txt", "");
  EXPECT_EQ(FindNames("C:\\BIG\\*.*"), V{"LAST.TXT"});
  EXPECT_GT(internal::CachedListingBytes(), internal::kListingCacheBytes);
  EXPECT_EQ(internal::CachedListingCount(), 1u);
  EXPECT_TRUE(internal::IsListingCached(H("c/big")));
  // The next listing pushes it out.
  EXPECT_EQ(FindNames("C:\\SMALL\\*.*"), V{"A.TXT"});
  EXPECT_FALSE(internal::IsListingCached(H("c/big")));
  EXPECT_LE(internal::CachedListingBytes(), internal::kListingCacheBytes);
}

}  // namespace
}  // namespace platform
