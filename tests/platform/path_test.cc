#include "platform/path.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "drive_fixture.h"
#include "platform/config.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/internal.h"

namespace platform {
namespace {

// A host name shows up only if it fits 8.3 as it stands; it is not cut to fit, so the ten letters
// of "longername" hide the file. Upper-casing touches ASCII letters only: byte 0x84 comes back
// unchanged.
TEST(DosNames, WhichHostNamesAreVisible) {
  struct Case {
    const char* host;
    const char* dos;  // nullptr: invisible
  } cases[] = {
      {"readme.txt", "README.TXT"},
      {"LONGNAME.TXT", "LONGNAME.TXT"},
      {"a", "A"},
      {"x_1~{}.$$$", "X_1~{}.$$$"},
      {"\x84gypt.txt", "\x84GYPT.TXT"},
      {"longername.txt", nullptr},
      {"page.html", nullptr},
      {".dosmedia", nullptr},
      {"a.b.c", nullptr},
      {"name.", nullptr},
      {"a b.txt", nullptr},
      {"plus+.txt", nullptr},
      {"semi;.txt", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"..", nullptr},
  };
  for (const auto& c : cases) {
    auto got = DosNameOf(c.host);
    if (c.dos) {
      // ASSERT rather than EXPECT, so that an empty result ends the test before it is
      // dereferenced.
      ASSERT_TRUE(got) << c.host;
      EXPECT_EQ(*got, c.dos);
    } else {
      EXPECT_FALSE(got) << c.host;
    }
  }
}

// The results are those of comparing blank-padded fields of 8 and 3 characters, where "*" fills
// the rest of its field with "?" and "?" also matches padding. So "AB?.T?T" takes AB.TXT, while
// "*" alone leaves the extension blank and refuses FOO.TXT. Characters past a field are dropped:
// MCMAIL123.CFG is compared as MCMAIL12.CFG.
TEST(DosNames, PatternMatchingIsFcbStyle) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"ZOVIX.1", "ZOVIX.*", true},
      {"ZOVIX", "ZOVIX.*", true},
      {"ZOVIX.ERR", "ZOVIX.*", true},
      {"ZOVIXP.1", "ZOVIX.*", false},
      {"zovix.1", "ZOVIX.*", true},
      {"ZOVIX.1", "zovix.?", true},
      {"AB.TXT", "AB?.T?T", true},
      {"ABC.TXT", "AB?.TXT", true},
      {"ABCD.TXT", "AB?.TXT", false},
      {"FOO.TXT", "*.*", true},
      {"FOO", "*.*", true},
      {"FOO", "*", true},
      {"FOO.TXT", "*", false},
      {"FOO.TXT", "F*.T*", true},
      {"MCMAIL12.CFG", "MCMAIL123.CFG", true},
      {"RQ123456.TIC", "RQ??????.TIC", true},
      {".", "*.*", true},
      {"..", "*.*", true},
      {".", "A*.*", false},
      {"FDSCAN.5", "FDscan.*", true},
      {"A.B", "A*B", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DosPatternMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

using PathMap = DriveTest;

TEST_F(PathMap, DrivesAndCaseInsensitiveComponents) {
  Dir("c/Fido/Inbound");
  Write("c/Fido/Inbound/139c0002.req", "x");
  Write("e/README.TXT", "e");
  Map("C:=@c;E:=@e");
  EXPECT_EQ(ResolveHost("C:\\FIDO\\INBOUND\\139C0002.REQ"), H("c/Fido/Inbound/139c0002.req"));
  EXPECT_EQ(ResolveHost("c:/fido/inbound/139c0002.req"), H("c/Fido/Inbound/139c0002.req"));
  EXPECT_EQ(ResolveHost("E:\\readme.txt"), H("e/README.TXT"));
  // A bare root resolves to the mapped directory without a trailing slash.
  EXPECT_EQ(ResolveHost("E:\\"), H("e"));
  // X does not exist, so "X\.." has to cancel out without X being looked up on the host.
  EXPECT_EQ(ResolveHost("C:\\FIDO\\.\\X\\..\\INBOUND"), H("c/Fido/Inbound"));
}

// The three files differ in case only, which needs a case-sensitive host file system.
TEST_F(PathMap, ExactSpellingFirstThenSmallerHostName) {
  Write("c/readme.txt", "lower");
  Write("c/README.TXT", "upper");
  Write("c/Readme.Txt", "mixed");
  EXPECT_EQ(ResolveHost("C:\\readme.txt"), H("c/readme.txt"));
  EXPECT_EQ(ResolveHost("C:\\Readme.Txt"), H("c/Readme.Txt"));
  // README.TXT also comes before Readme.Txt, because "E" (0x45) is smaller than "e" (0x65).
  EXPECT_EQ(ResolveHost("C:\\rEADME.TXT"), H("c/README.TXT"));  // "R" < "r" in byte order
}

TEST_F(PathMap, ComponentsAreCutToEightThreeUnlessALongHostNameMatches) {
  Write("c/mcmail12.cfg", "cfg");
  Dir("c/A Long Directory.d");
  Write("c/A Long Directory.d/x.txt", "x");
  EXPECT_EQ(ResolveHost("C:\\MCMAIL123.cfg"), H("c/mcmail12.cfg"));
  // The whole long name is compared, ignoring case, before any cutting; cut to 8.3 first, it could
  // not find this directory.
  EXPECT_EQ(ResolveHost("C:\\a long directory.D\\X.TXT"), H("c/A Long Directory.d/x.txt"));
  // A name that cannot be a DOS name and matches nothing does not exist.
  EXPECT_EQ(DOS_ERROR_OF(ResolveHost("C:\\A.B.C")), kFileNotFound);
  // With the create flag the same name is refused as malformed instead of reported as not found.
  EXPECT_EQ(DOS_ERROR_OF(ResolveHost("C:\\A.B.C", true)), kBadFileName);
  EXPECT_EQ(DOS_ERROR_OF(ResolveHost("C:\\BAD*.TXT", true)), kBadFileName);
}

// Creating forgives only an absent last component: the parent must still exist and be a directory.
// An error of 0 in the table means that the call succeeds.
TEST_F(PathMap, ErrorNumbers) {
  Dir("c/sub");
  Write("c/file.txt", "x");
  // N: shares the root of C:, where file.txt exists, so its error can come only from the notready
  // option. D: is not ready because its root directory does not exist.
  Map("C:=@c;D:=@missing;N:=@c,notready");
  struct Case {
    const char* path;
    bool create;
    int error;
  } cases[] = {
      {"Q:\\X", false, kDeviceUnavailable},
      {"Q:\\X", true, kDeviceUnavailable},
      {"D:\\X", false, kDiskNotReady},
      {"N:\\FILE.TXT", false, kDiskNotReady},
      {"C:\\NODIR\\X", false, kPathNotFound},
      {"C:\\NODIR\\X", true, kPathNotFound},
      {"C:\\FILE.TXT\\X", false, kPathNotFound},
      {"C:\\SUB\\NEW.TXT", false, kFileNotFound},
      {"C:\\..\\X", false, kPathNotFound},
      {"", false, kBadFileName},
      {"1:\\X", false, kBadFileName},
      {"C:\\SUB\\NEW.TXT", true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DOS_ERROR_OF(ResolveHost(c.path, c.create)), c.error) << c.path;
  EXPECT_FALSE(TryResolveHost("Q:\\X"));
  EXPECT_TRUE(TryResolveHost("C:\\FILE.TXT"));
}

TEST_F(PathMap, NewNamesTakeTheProgramsSpellingCutToEightThree) {
  Dir("c/Net");
  Write("c/Net/Old.Msg", "");
  EXPECT_EQ(ResolveHost("C:\\NET\\2.msg", true), H("c/Net/2.msg"));
  EXPECT_EQ(ResolveHost("C:\\NET\\11F6B34A.PKT", true), H("c/Net/11F6B34A.PKT"));
  // The base is cut from eleven characters to eight, but its mixed case stays; the existing
  // directory contributes its own spelling, Net.
  EXPECT_EQ(ResolveHost("C:\\NET\\LongName123.txt", true), H("c/Net/LongName.txt"));
  EXPECT_EQ(ResolveHost("C:\\NET\\OFFL_URQ.", true), H("c/Net/OFFL_URQ"));
  EXPECT_EQ(ResolveHost("C:\\NET\\OLD.MSG", true), H("c/Net/Old.Msg"));  // first creator wins
  // Host form is not cut.
  EXPECT_EQ(ResolveHost(H("c/Net/a-long-host-name.rsp"), true), H("c/Net/a-long-host-name.rsp"));
}

TEST_F(PathMap, RelativePathsUseTheCurrentDirectories) {
  Dir("c/fido/in");
  Dir("e/pub");
  Write("c/fido/in/a.txt", "a");
  Write("e/pub/b.txt", "b");
  // E: gets a current directory of its own, which "E:B.TXT" uses below although C: is the current
  // drive.
  Map("C:=@c;E:=@e,cwd=\\PUB");
  ChDrive('C');
  ChDir("\\FIDO");
  EXPECT_EQ(ResolveHost("IN\\A.TXT"), H("c/fido/in/a.txt"));
  EXPECT_EQ(ResolveHost("E:B.TXT"), H("e/pub/b.txt"));
  EXPECT_EQ(ResolveHost("\\FIDO\\IN"), H("c/fido/in"));
  EXPECT_EQ(ResolveHost("..\\FIDO\\IN\\A.TXT"), H("c/fido/in/a.txt"));
}

TEST_F(PathMap, HostPathsEnterInDosFormKeepingTheirSpelling) {
  Dir("c/srv/Fido");
  Dir("c/srv/Fido/cd");
  Map("C:=@c;E:=@c/srv/Fido/cd");
  EXPECT_EQ(ToDosForm(H("c/srv/Fido/139c0002.rsp")), "C:\\srv\\Fido\\139c0002.rsp");
  // This path lies under the roots of both C: and E:.
  EXPECT_EQ(ToDosForm(H("c/srv/Fido/cd/Pub")), "E:\\Pub");  // the longest root wins
  EXPECT_EQ(ToDosForm(H("c/srv/Fido/cd")), "E:\\");
  EXPECT_EQ(ToDosForm(H("c/srv/Fido/")), "C:\\srv\\Fido\\");
  // Dots are folded in the text alone, since no directory x exists here.
  EXPECT_EQ(ToDosForm(H("c/srv/./x/../Fido")), "C:\\srv\\Fido");
  EXPECT_EQ(ToDosForm("C:\\ALREADY\\DOS"), "C:\\ALREADY\\DOS");
  EXPECT_EQ(ToDosForm("relative/name"), "relative/name");
  // Outside every mapped drive: Z: = / is added.
  EXPECT_EQ(ToDosForm("/usr/share/Doc"), "Z:\\usr\\share\\Doc");
  EXPECT_TRUE(IsHostForm("/x"));
  EXPECT_FALSE(IsHostForm("\\x"));
  // The resolver takes host form too, with '\' read as '/'.
  Write("c/srv/Fido/x.txt", "x");
  // The leading "/" makes this host form despite the backslashes, and components are still matched
  // without regard to case.
  EXPECT_EQ(ResolveHost(H("c/srv\\Fido\\X.TXT")), H("c/srv/Fido/x.txt"));
}

TEST_F(PathMap, NoZDriveWhenZIsTaken) {
  Map("C:=@c;Z:=@c");
  // With Z: in use there is no drive left to add, so a path outside the map comes back unchanged.
  EXPECT_EQ(ToDosForm("/usr/share"), "/usr/share");
}

TEST_F(PathMap, MailerPathsCarryTheRealCase) {
  Dir("c/Files/Pub");
  Write("c/Files/Pub/ReadMe.Txt", "x");
  EXPECT_EQ(HostPathForMailer("C:\\FILES\\PUB\\README.TXT"), H("c/Files/Pub/ReadMe.Txt"));
  EXPECT_EQ(HostPathForMailer("C:\\FILES\\PUB\\11F6B34A.PKT"), H("c/Files/Pub/11F6B34A.PKT"));
  // Neither NEW nor X.TIC exists: the existing part takes its spelling from disk, the rest keeps
  // the caller's, and no error is raised as ResolveHost would for an absent parent.
  EXPECT_EQ(HostPathForMailer("C:\\FILES\\NEW\\X.TIC"), H("c/Files/NEW/X.TIC"));
  Config c = ConfigFromEnvironment();
  c.mailerPathsHost = false;
  // The changed setting takes effect through this reset; after it DOS paths are passed on
  // untouched.
  testing::ResetAll(c);
  EXPECT_EQ(HostPathForMailer("C:\\FILES\\PUB\\README.TXT"), "C:\\FILES\\PUB\\README.TXT");
}

TEST_F(PathMap, CanonicalFormAndSplitting) {
  Dir("c/work");
  ChDrive('C');
  ChDir("\\WORK");
  EXPECT_EQ(FullDosPath("c:\\fido\\zovix.rq"), "C:\\FIDO\\ZOVIX.RQ");
  EXPECT_EQ(FullDosPath("name.extension"), "C:\\WORK\\NAME.EXT");
  EXPECT_EQ(FullDosPath("..\\MCMAIL123.cfg"), "C:\\MCMAIL12.CFG");
  EXPECT_EQ(FullDosPath("C:"), "C:\\WORK");
  EXPECT_EQ(FullDosPath("E:\\"), "E:\\");
  EXPECT_EQ(FullDosPath("C:\\A\\..\\B."), "C:\\B");
  EXPECT_EQ(DOS_ERROR_OF(FullDosPath("C:\\..")), kPathNotFound);
  EXPECT_EQ(DOS_ERROR_OF(FullDosPath("C:\\A+B")), kBadFileName);
}

TEST_F(PathMap, ListingCacheSeesNewEntries) {
  Dir("c/in");
  Write("c/in/a.txt", "");
  EXPECT_EQ(ResolveHost("C:\\IN\\A.TXT"), H("c/in/a.txt"));
  EXPECT_FALSE(TryResolveHost("C:\\IN\\B.TXT"));
  Write("c/in/b.txt", "");  // written behind the layer's back
  EXPECT_EQ(ResolveHost("C:\\IN\\B.TXT"), H("c/in/b.txt"));
  ::unlink(H("c/in/a.txt").c_str());
  // A removed entry must vanish too, even though the earlier lookup had found it.
  EXPECT_FALSE(TryResolveHost("C:\\IN\\A.TXT"));
}

TEST_F(PathMap, TrustedCachedListingStillSeesChanges) {
  Dir("c/old");
  Write("c/old/a.txt", "");
  // This has to follow the write of a.txt, because creating an entry renews the directory's
  // modification time.
  testsupport::SetMtime(H("c/old"), 825681600);  // long unchanged: its listing is kept
  EXPECT_EQ(ResolveHost("C:\\OLD\\A.TXT"), H("c/old/a.txt"));
  EXPECT_FALSE(TryResolveHost("C:\\OLD\\B.TXT"));
  // Creating b.txt moves that time away from the value set above, so the kept listing can be
  // recognised as out of date.
  Write("c/old/b.txt", "");
  EXPECT_EQ(ResolveHost("C:\\OLD\\B.TXT"), H("c/old/b.txt"));
}

TEST_F(PathMap, StartDirectoryIsTheHostWorkingDirectoryMappedBack) {
  Dir("c/srv/Fido/A Long Dir");
  char before[PATH_MAX];
  // The working directory belongs to the whole process, so it is remembered here and put back at
  // the end for later tests.
  ASSERT_TRUE(getcwd(before, sizeof before));
  ASSERT_EQ(chdir(H("c/srv/Fido").c_str()), 0);
  Map("C:=@c;E:=@c/srv");
  EXPECT_EQ(CurrentDrive(), 'E');
  // Both roots contain the working directory; E: has the longer one, which leaves only FIDO below
  // it.
  EXPECT_EQ(CurDir(), "E:\\FIDO");
  EXPECT_EQ(CurDir('C'), "C:\\");
  ASSERT_EQ(chdir(H("c/srv/Fido/A Long Dir").c_str()), 0);
  // The map is set again after each chdir so that the start directory is taken from the new place.
  Map("C:=@c");
  // Components that fit 8.3 are shown in upper case, while a long one keeps its host spelling.
  EXPECT_EQ(CurDir(), "C:\\SRV\\FIDO\\A Long Dir");
  EXPECT_EQ(ResolveHost("X.TXT", true), H("c/srv/Fido/A Long Dir/X.TXT"));
  // Outside the map the start directory lies on Z:.
  ASSERT_EQ(chdir("/tmp"), 0);
  Map("C:=@c");
  EXPECT_EQ(CurDir(), "Z:\\TMP");
  ASSERT_EQ(chdir(before), 0);
}

// A plain TEST without the drive fixture, since the point is to have no map set.
TEST(PathDefaults, WithoutADriveMapCIsTheHostRoot) {
  ::unsetenv("ZOVDRIVES");
  testing::ResetAll();
  EXPECT_EQ(ResolveHost("C:\\TMP"), "/tmp");
  EXPECT_EQ(ToDosForm("/tmp/x"), "C:\\tmp\\x");
  EXPECT_EQ(DOS_ERROR_OF(ResolveHost("D:\\X")), kDeviceUnavailable);
}

// The bounded listing cache behind every lookup and search.
using Search = DriveTest;
using V = std::vector<std::string>;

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
