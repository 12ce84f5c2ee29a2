#include "platform/path.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include "drive_fixture.h"
#include "platform/config.h"
#include "platform/dir.h"

namespace platform {
namespace {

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
      ASSERT_TRUE(got) << c.host;
      EXPECT_EQ(*got, c.dos);
    } else {
      EXPECT_FALSE(got) << c.host;
    }
  }
}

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

using PathMap = DriveTest;

TEST_F(PathMap, DrivesAndCaseInsensitiveComponents) {
  Dir("c/Fido/Inbound");
  Write("c/Fido/Inbound/139c0002.req", "x");
  Write("e/README.TXT", "e");
  Map("C:=@c;E:=@e");
  EXPECT_EQ(ResolveHost("C:\\FIDO\\INBOUND\\139C0002.REQ"), H("c/Fido/Inbound/139c0002.req"));
  EXPECT_EQ(ResolveHost("c:/fido/inbound/139c0002.req"), H("c/Fido/Inbound/139c0002.req"));
  EXPECT_EQ(ResolveHost("E:\\readme.txt"), H("e/README.TXT"));
  EXPECT_EQ(ResolveHost("E:\\"), H("e"));
  EXPECT_EQ(ResolveHost("C:\\FIDO\\.\\X\\..\\INBOUND"), H("c/Fido/Inbound"));
}

TEST_F(PathMap, ExactSpellingFirstThenSmallerHostName) {
  Write("c/readme.txt", "lower");
  Write("c/README.TXT", "upper");
  Write("c/Readme.Txt", "mixed");
  EXPECT_EQ(ResolveHost("C:\\readme.txt"), H("c/readme.txt"));
  EXPECT_EQ(ResolveHost("C:\\Readme.Txt"), H("c/Readme.Txt"));
  EXPECT_EQ(ResolveHost("C:\\rEADME.TXT"), H("c/README.TXT"));  // "R" < "r" in byte order
}

TEST_F(PathMap, ComponentsAreCutToEightThreeUnlessALongHostNameMatches) {
  Write("c/mcmail12.cfg", "cfg");
  Dir("c/A Long Directory.d");
  Write("c/A Long Directory.d/x.txt", "x");
  EXPECT_EQ(ResolveHost("C:\\MCMAIL123.cfg"), H("c/mcmail12.cfg"));
  EXPECT_EQ(ResolveHost("C:\\a long directory.D\\X.TXT"), H("c/A Long Directory.d/x.txt"));
  // A name that cannot be a DOS name and matches nothing does not exist.
  EXPECT_EQ(DOS_ERROR_OF(ResolveHost("C:\\A.B.C")), kFileNotFound);
  EXPECT_EQ(DOS_ERROR_OF(ResolveHost("C:\\A.B.C", true)), kBadFileName);
  EXPECT_EQ(DOS_ERROR_OF(ResolveHost("C:\\BAD*.TXT", true)), kBadFileName);
}

TEST_F(PathMap, ErrorNumbers) {
  Dir("c/sub");
  Write("c/file.txt", "x");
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
  EXPECT_EQ(ToDosForm(H("c/srv/Fido/cd/Pub")), "E:\\Pub");  // the longest root wins
  EXPECT_EQ(ToDosForm(H("c/srv/Fido/cd")), "E:\\");
  EXPECT_EQ(ToDosForm(H("c/srv/Fido/")), "C:\\srv\\Fido\\");
  EXPECT_EQ(ToDosForm(H("c/srv/./x/../Fido")), "C:\\srv\\Fido");
  EXPECT_EQ(ToDosForm("C:\\ALREADY\\DOS"), "C:\\ALREADY\\DOS");
  EXPECT_EQ(ToDosForm("relative/name"), "relative/name");
  // Outside every mapped drive: Z: = / is added.
  EXPECT_EQ(ToDosForm("/usr/share/Doc"), "Z:\\usr\\share\\Doc");
  EXPECT_TRUE(IsHostForm("/x"));
  EXPECT_FALSE(IsHostForm("\\x"));
  // The resolver takes host form too, with '\' read as '/'.
  Write("c/srv/Fido/x.txt", "x");
  EXPECT_EQ(ResolveHost(H("c/srv\\Fido\\X.TXT")), H("c/srv/Fido/x.txt"));
}

TEST_F(PathMap, NoZDriveWhenZIsTaken) {
  Map("C:=@c;Z:=@c");
  EXPECT_EQ(ToDosForm("/usr/share"), "/usr/share");
}

TEST_F(PathMap, MailerPathsCarryTheRealCase) {
  Dir("c/Files/Pub");
  Write("c/Files/Pub/ReadMe.Txt", "x");
  EXPECT_EQ(HostPathForMailer("C:\\FILES\\PUB\\README.TXT"), H("c/Files/Pub/ReadMe.Txt"));
  EXPECT_EQ(HostPathForMailer("C:\\FILES\\PUB\\11F6B34A.PKT"), H("c/Files/Pub/11F6B34A.PKT"));
  EXPECT_EQ(HostPathForMailer("C:\\FILES\\NEW\\X.TIC"), H("c/Files/NEW/X.TIC"));
  Config c = ConfigFromEnvironment();
  c.mailerPathsHost = false;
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
  EXPECT_FALSE(TryResolveHost("C:\\IN\\A.TXT"));
}

TEST_F(PathMap, TrustedCachedListingStillSeesChanges) {
  Dir("c/old");
  Write("c/old/a.txt", "");
  testsupport::SetMtime(H("c/old"), 825681600);  // long unchanged: its listing is kept
  EXPECT_EQ(ResolveHost("C:\\OLD\\A.TXT"), H("c/old/a.txt"));
  EXPECT_FALSE(TryResolveHost("C:\\OLD\\B.TXT"));
  Write("c/old/b.txt", "");
  EXPECT_EQ(ResolveHost("C:\\OLD\\B.TXT"), H("c/old/b.txt"));
}

TEST_F(PathMap, StartDirectoryIsTheHostWorkingDirectoryMappedBack) {
  Dir("c/srv/Fido/A Long Dir");
  char before[PATH_MAX];
  ASSERT_TRUE(getcwd(before, sizeof before));
  ASSERT_EQ(chdir(H("c/srv/Fido").c_str()), 0);
  Map("C:=@c;E:=@c/srv");
  EXPECT_EQ(CurrentDrive(), 'E');
  EXPECT_EQ(CurDir(), "E:\\FIDO");
  EXPECT_EQ(CurDir('C'), "C:\\");
  ASSERT_EQ(chdir(H("c/srv/Fido/A Long Dir").c_str()), 0);
  Map("C:=@c");
  EXPECT_EQ(CurDir(), "C:\\SRV\\FIDO\\A Long Dir");
  EXPECT_EQ(ResolveHost("X.TXT", true), H("c/srv/Fido/A Long Dir/X.TXT"));
  // Outside the map the start directory lies on Z:.
  ASSERT_EQ(chdir("/tmp"), 0);
  Map("C:=@c");
  EXPECT_EQ(CurDir(), "Z:\\TMP");
  ASSERT_EQ(chdir(before), 0);
}

TEST(PathDefaults, WithoutADriveMapCIsTheHostRoot) {
  ::unsetenv("ZOVDRIVES");
  testing::ResetAll();
  EXPECT_EQ(ResolveHost("C:\\TMP"), "/tmp");
  EXPECT_EQ(ToDosForm("/tmp/x"), "C:\\tmp\\x");
  EXPECT_EQ(DOS_ERROR_OF(ResolveHost("D:\\X")), kDeviceUnavailable);
}

}  // namespace
}  // namespace platform
