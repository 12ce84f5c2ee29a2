/*
 * Sets up files on the host and checks how the directory layer presents them as DOS drives:
 * searches, deletes, renames, current directories and free space. Write, Dir, Read and H take
 * paths below the fixture's temporary directory, while the calls under test take DOS paths, so a
 * test prepares on one side and looks from the other. Map sets the drives and also resets the
 * layer, so it has to come before the state a test builds up in the layer. Lists of names are
 * expected in byte order of the host names, not of the DOS names shown.
 */
#include "platform/dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "drive_fixture.h"
#include "platform/file.h"
#include "platform/path.h"

namespace platform {
namespace {

using Dirs = DriveTest;

// Keeps the order of the entries, so a comparison with a list checks the sorting as well as the
// names.
std::vector<std::string> Names(const std::vector<FindEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

using V = std::vector<std::string>;

// What does not fit 8.3 stays out of sight: "a-long-name" has 11 characters before the dot,
// ".hidden" has none, "two.dots.txt" has two dots and "html" is a four-letter extension.
TEST_F(Dirs, OnlyEightThreeNamesAreVisibleUpperCased) {
  for (const char* n : {"readme.txt", "Zovix.Cfg", "a-long-name.txt", ".hidden", "two.dots.txt",
                        "page.html", "NOEXT"})
    Write(std::string("c/pub/") + n, "x");
  Dir("c/pub/sub");
  Dir("c/pub/Long Directory");
  // The host spellings NOEXT, Zovix.Cfg and readme.txt sort by their bytes, and capitals come
  // before small letters. Sorting the upper-cased names would put README.TXT before ZOVIX.CFG.
  EXPECT_EQ(Names(FindAll("C:\\PUB\\*.*")), (V{"NOEXT", "ZOVIX.CFG", "README.TXT"}));
  EXPECT_EQ(Names(FindAll("C:\\PUB\\*.*", kAttrDirectory)),
            (V{".", "..", "NOEXT", "ZOVIX.CFG", "README.TXT", "SUB"}));
  EXPECT_EQ(Names(FindAll("c:\\pub\\*.txt")), (V{"README.TXT"}));
  // A mask without a dot asks for an empty extension, so it is narrower than *.*.
  EXPECT_EQ(Names(FindAll("C:\\PUB\\*")), (V{"NOEXT"}));
  EXPECT_EQ(Names(FindAll("C:\\*.*", kAttrDirectory)), (V{"PUB"}));  // no "." in a root
}

TEST_F(Dirs, AttributesDatesAndSizes) {
  Write("c/d/rw.txt", "12345");
  Write("c/d/ro.txt", "1");
  Dir("c/d/sub");
  ::chmod(H("c/d/ro.txt").c_str(), 0444);
  testsupport::SetMtime(H("c/d/rw.txt"), 825681600);
  auto all = FindAll("C:\\D\\*.*", 0x3F);
  ASSERT_EQ(Names(all), (V{".", "..", "RO.TXT", "RW.TXT", "SUB"}));
  EXPECT_EQ(all[0].attr, kAttrDirectory);
  // The host mode 0444 shows up as the read-only bit beside the archive bit.
  EXPECT_EQ(all[2].attr, kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(all[3].attr, kAttrArchive);
  EXPECT_EQ(all[3].size, 5u);
  // A DOS date word holds the year since 1980, the month and the day: 1996 - 1980 = 16, then 3 and
  // 1. The time word below has the hour 12 from bit 11 up, with zero minutes and seconds.
  EXPECT_EQ(all[3].date, (16 << 9) | (3 << 5) | 1);
  EXPECT_EQ(all[3].time, 12 << 11);
  EXPECT_EQ(all[3].hostPath, H("c/d/rw.txt"));
  EXPECT_EQ(all[4].attr, kAttrDirectory);

  // Everything on a CD-ROM drive is read-only.
  Write("e/disc.txt", "x");
  Map("C:=@c;E:=@e,cdrom");
  // The host file was written like rw.txt above, which shows no read-only bit, so the bit comes
  // from the drive's cdrom option.
  EXPECT_EQ(FindAll("E:\\DISC.TXT")[0].attr, kAttrArchive | kAttrReadOnly);
}

// 3 << 30 is 3221225472, above 0x7FFFFFFF (2147483647). Taken as a signed 32-bit number it would
// turn negative, so both the size of one entry and the sum over several stop at the largest
// positive value.
TEST_F(Dirs, SizesAreCappedForSignedComparisons) {
  Dir("c/big");
  int fd = ::open(H("c/big/huge.dat").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, int64_t(3) << 30), 0);  // sparse
  ::close(fd);
  Write("c/big/small.dat", "abc");
  EXPECT_EQ(FindAll("C:\\BIG\\HUGE.DAT")[0].size, 0x7FFFFFFFu);
  EXPECT_EQ(FilesTotalSize("C:\\BIG\\*.*"), 0x7FFFFFFF);
  EXPECT_EQ(FilesTotalSize("C:\\BIG\\SMALL.DAT"), 3);
}

// Needs a host file system that tells case apart. 'R' (0x52) is less than 'r' (0x72), so
// README.TXT wins and the other file does not appear at all.
TEST_F(Dirs, TwoHostNamesForOneDosNameShowTheSmaller) {
  Write("c/t/readme.txt", "lower");
  Write("c/t/README.TXT", "upper");
  auto found = FindAll("C:\\T\\*.*");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].hostPath, H("c/t/README.TXT"));
}

// First and Next return DOS error codes instead of raising: 0 found, 2 file not found, 3 path not
// found, 15 invalid drive, 18 no more files, 21 not ready. A wildcard without a match gives 18,
// but a plain name that is missing gives 2.
TEST_F(Dirs, SearchCodes) {
  Write("c/x/a.txt", "");
  Map("C:=@c;E:=@e;N:=@c,notready");
  FindState s;
  EXPECT_EQ(s.First("C:\\X\\*.TXT", 0), 0);
  EXPECT_EQ(s.Entry().name, "A.TXT");
  EXPECT_EQ(s.Next(), 18);
  // Asking again after the end keeps giving 18.
  EXPECT_EQ(s.Next(), 18);
  EXPECT_EQ(s.First("C:\\X\\*.DOC", 0), 18);
  EXPECT_EQ(s.First("C:\\X\\B.TXT", 0), 2);
  EXPECT_EQ(s.First("C:\\NODIR\\*.*", 0), 3);
  EXPECT_EQ(s.First("Q:\\*.*", 0), 15);
  // The host directory e was not created, so the drive is mapped but counts as not ready, just
  // like N: with its option.
  EXPECT_EQ(s.First("E:\\*.*", 0), 21);
  EXPECT_EQ(s.First("N:\\*.*", 0), 21);
  // The armed code wins even though A.TXT would match.
  testing::FailNext(Op::Find, 3);
  EXPECT_EQ(s.First("C:\\X\\*.TXT", 0), 3);
}

// Each round deletes the file just found and leaves a 9.msg that also fits the mask. The search
// must neither skip one of the three old files nor pick up the new one, so callers may delete
// while they walk a listing.
TEST_F(Dirs, ListingIsFixedWhenTheSearchBegins) {
  for (const char* n : {"1.msg", "2.msg", "3.msg"}) Write(std::string("c/net/") + n, "");
  FindState s;
  std::vector<std::string> seen;
  for (int rc = s.First("C:\\NET\\*.MSG", 0); rc == 0; rc = s.Next()) {
    seen.push_back(s.Entry().name);
    Kill("C:\\NET\\" + s.Entry().name);
    Write("c/net/9.msg", "");
  }
  EXPECT_EQ(seen, (V{"1.MSG", "2.MSG", "3.MSG"}));
}

TEST_F(Dirs, ExistsAndTouch) {
  Write("c/sem/ZOVIX.1", "");
  Write("c/sem/zovixp.2", "");
  Dir("c/sem/dir");
  Map("C:=@c;E:=@e");
  EXPECT_TRUE(Exists("C:\\SEM\\ZOVIX.*"));
  EXPECT_TRUE(Exists("C:\\SEM\\zovix.1"));
  // The other file is zovixp.2, and a plain name has to match in full.
  EXPECT_FALSE(Exists("C:\\SEM\\ZOVIX.2"));
  EXPECT_FALSE(Exists("C:\\SEM\\ZOVINDEX.*"));
  EXPECT_FALSE(Exists("C:\\SEM\\DIR"));
  EXPECT_TRUE(Exists("C:\\SEM\\DIR", kAttrDirectory));
  // A missing directory is a plain no, while the unmapped and the unready drive below raise an
  // error.
  EXPECT_FALSE(Exists("C:\\NODIR\\ZOVIX.*"));
  EXPECT_EQ(DOS_ERROR_OF(Exists("Q:\\X")), kDeviceUnavailable);
  EXPECT_EQ(DOS_ERROR_OF(Exists("E:\\X")), kDiskNotReady);
  // Passes by not raising: a DosError that escapes here fails the test.
  TouchDrive('C');
  EXPECT_EQ(DOS_ERROR_OF(TouchDrive('Q')), kDeviceUnavailable);
  EXPECT_EQ(DOS_ERROR_OF(TouchDrive('E')), kDiskNotReady);
  EXPECT_TRUE(IsCdromDrive('C') == false);
}

TEST_F(Dirs, Kill) {
  for (const char* n : {"RQ000001.TIC", "rq000002.tic", "keep.txt", "ro.tic"})
    Write(std::string("c/k/") + n, "");
  EXPECT_EQ(DOS_ERROR_OF(Kill("C:\\K\\NONE.*")), kFileNotFound);
  EXPECT_EQ(DOS_ERROR_OF(Kill("C:\\K\\NONE.TXT")), kFileNotFound);
  EXPECT_EQ(DOS_ERROR_OF(Kill("C:\\NODIR\\X.TXT")), kPathNotFound);
  // Wildcards delete by DOS name, so the lower-case rq000002.tic goes along with RQ000001.TIC.
  Kill("C:\\K\\RQ*.TIC");
  EXPECT_EQ(testsupport::ListDir(H("c/k")), (V{"keep.txt", "ro.tic"}));
  ::chmod(H("c/k/ro.tic").c_str(), 0444);
  // On a Unix host the directory's permissions decide about deletion, not the file's mode, so the
  // layer itself has to refuse a read-only file.
  EXPECT_EQ(DOS_ERROR_OF(Kill("C:\\K\\RO.TIC")), kPathFileAccessError);
  Kill("C:\\K\\KEEP.TXT");
  EXPECT_EQ(testsupport::ListDir(H("c/k")), (V{"ro.tic"}));
  // A long host name is deleted by its own name.
  Write("c/k/binkd-handover.srif", "");
  Kill(ToDosForm(H("c/k/binkd-handover.srif")));
  EXPECT_FALSE(testsupport::FileExists(H("c/k/binkd-handover.srif")));

  Write("e/disc.txt", "");
  Map("C:=@c;E:=@e,cdrom");
  EXPECT_EQ(DOS_ERROR_OF(Kill("E:\\DISC.TXT")), kPathFileAccessError);
}

TEST_F(Dirs, NameAndReplaceFile) {
  Write("c/a.txt", "a");
  Write("c/b.txt", "b");
  Dir("d");
  Map("C:=@c;D:=@d");
  EXPECT_EQ(DOS_ERROR_OF(Name("C:\\A.TXT", "C:\\B.TXT")), kFileAlreadyExists);
  // The host file is b.txt; the clash is found whatever the case of either spelling.
  EXPECT_EQ(DOS_ERROR_OF(Name("C:\\A.TXT", "C:\\b.TXT")), kFileAlreadyExists);
  EXPECT_EQ(DOS_ERROR_OF(Name("C:\\NONE.TXT", "C:\\X.TXT")), kFileNotFound);
  EXPECT_EQ(DOS_ERROR_OF(Name("C:\\A.TXT", "D:\\A.TXT")), kRenameAcrossDisks);
  // The trailing dot means an empty extension, and the host name is written without it.
  Name("C:\\A.TXT", "C:\\OFFL_URQ.");
  EXPECT_EQ(Read("c/OFFL_URQ"), "a");
  // The replaced file keeps its host spelling b.txt. A B.TXT beside it would give two host names
  // for one DOS name.
  ReplaceFile("C:\\OFFL_URQ", "C:\\B.TXT");
  EXPECT_EQ(testsupport::ListDir(H("c")), (V{"b.txt"}));
  EXPECT_EQ(Read("c/b.txt"), "a");
  ReplaceFile("C:\\B.TXT", "C:\\NEW.TXT");
  EXPECT_EQ(testsupport::ListDir(H("c")), (V{"NEW.TXT"}));
}

TEST_F(Dirs, RenamesPutTheFileOnTheDiskBeforeItTakesItsPlace) {
  Write("c/new.tmp", "new");
  Write("c/old.dat", "old");
  Write("c/b.tmp", "b");
  ReplaceFile("C:\\NEW.TMP", "C:\\OLD.DAT");
  Name("C:\\B.TMP", "C:\\B.DAT");
  SyncFile("C:\\B.DAT");
  // The syncs carry the old names NEW.TMP and B.TMP, which shows that the contents were flushed
  // before the rename. With the opposite order a crash could leave the new name on incomplete
  // contents.
  EXPECT_EQ(testing::TraceEvents(), (V{"sync C:\\NEW.TMP", "sync C:\\B.TMP", "sync C:\\B.DAT"}));
  EXPECT_EQ(Read("c/old.dat"), "new");
  EXPECT_EQ(DOS_ERROR_OF(SyncFile("C:\\NONE.DAT")), kFileNotFound);
}

TEST_F(Dirs, CurrentDirectories) {
  Dir("c/fido/out");
  Dir("e/pub");
  Map("C:=@c;E:=@e");
  ChDrive('c');
  EXPECT_EQ(CurrentDrive(), 'C');
  ChDir("C:\\fido\\");
  EXPECT_EQ(CurDir(), "C:\\FIDO");
  ChDir("OUT");
  EXPECT_EQ(CurDir(), "C:\\FIDO\\OUT");
  ChDir("..");
  EXPECT_EQ(CurDir(), "C:\\FIDO");
  ChDir("E:\\PUB");  // another drive's directory; the current drive stays
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(CurDir('E'), "E:\\PUB");
  ChDrive('E');
  EXPECT_EQ(CurDir(), "E:\\PUB");
  EXPECT_EQ(CurDir('C'), "C:\\FIDO");
  // A path without a letter applies to the current drive, which is E: by now.
  ChDir("\\");
  EXPECT_EQ(CurDir(), "E:\\");
  EXPECT_EQ(DOS_ERROR_OF(ChDir("C:\\NONE")), kPathNotFound);
  EXPECT_EQ(DOS_ERROR_OF(ChDir("")), kPathNotFound);
  EXPECT_EQ(DOS_ERROR_OF(ChDir("Q:\\")), kDeviceUnavailable);
  EXPECT_EQ(DOS_ERROR_OF(ChDrive('Q')), kDeviceUnavailable);
  EXPECT_EQ(DOS_ERROR_OF(CurDir('Q')), kDeviceUnavailable);
  EXPECT_EQ(CurDir('C'), "C:\\FIDO");  // failures change nothing
}

TEST_F(Dirs, DirectoriesLongerThanSixtyFourCharactersAreRefused) {
  std::string path = "c";
  std::string dos = "C:";
  // The 2 stands for "C:", which is not counted in the 64. After seven levels the string has 2 +
  // 63 = 65 characters, still below 66, so an eighth level is added.
  while (dos.size() < 2 + 64) {
    path += "/DIRECTRY";
    dos += "\\DIRECTRY";
    Dir(path);
  }
  // Eight levels of "\DIRECTRY" make 72 characters; seven (63) still fit.
  ChDir(dos.substr(0, 2 + 63));
  // The directory exists on the host, so its length alone causes the refusal.
  EXPECT_EQ(DOS_ERROR_OF(ChDir(dos)), kPathNotFound);
}

TEST_F(Dirs, FilesTotalSize) {
  Write("c/s/a.txt", "12345");
  Write("c/s/b.txt", "123");
  Write("c/s/c.doc", "1");
  EXPECT_EQ(FilesTotalSize("C:\\S\\*.TXT"), 8);
  EXPECT_EQ(FilesTotalSize("C:\\S\\*.*"), 9);
  EXPECT_EQ(FilesTotalSize("C:\\S\\*.XLS"), 0);
  // Unlike Kill or ChDir, the sum gives 0 for a missing directory or drive and raises nothing.
  EXPECT_EQ(FilesTotalSize("C:\\NODIR\\*.*"), 0);
  EXPECT_EQ(FilesTotalSize("Q:\\*.*"), 0);
  // The pattern has 5 + 55 + 9 = 69 characters. Folded at "..", it would be C:\S\*.TXT with a
  // total of 8, but a pattern beyond 64 characters gives 0.
  std::string longPattern = "C:\\S\\" + std::string(55, 'X') + "\\..\\*.TXT";
  ASSERT_GT(longPattern.size(), 64u);
  EXPECT_EQ(FilesTotalSize(longPattern), 0);
}

TEST_F(Dirs, DiskFreeBytes) {
  Dir("e");
  Dir("r");
  Map("C:=@c;E:=@e,cdrom;R:=@r,ramdisk,free=4000000;F:=@r,free=99999999999;N:=@r,notready");
  ChDrive('R');
  // Drive 0 is the current one, here R:, and letters count from A = 1, so 'R' - 64 is 18. A CD-ROM
  // has 0 bytes free, whereas -1 means that the drive cannot be asked.
  EXPECT_EQ(DiskFreeBytes(0), 4000000);
  EXPECT_EQ(DiskFreeBytes('R' - 64), 4000000);
  EXPECT_EQ(DiskFreeBytes('F' - 64), 0x7FFFFFFF);
  EXPECT_EQ(DiskFreeBytes('E' - 64), 0);
  EXPECT_EQ(DiskFreeBytes('N' - 64), -1);
  EXPECT_EQ(DiskFreeBytes('Q' - 64), -1);
  EXPECT_GT(DiskFreeBytes('C' - 64), 0);
  EXPECT_TRUE(IsCdromDrive('e'));
}

// The directory search's fast paths: names only, plain names, entry kinds
// from the directory itself.
using Search = DriveTest;

// A directory with every kind of entry the search has to sort out.
class MixedDir : public DriveTest {
 protected:
  // The base SetUp must run first, because it creates c and maps C: onto it. The link targets are
  // relative to c/m; one leads to a file, one to a directory and one nowhere.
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

// FindNames has to return the names FindAll finds, in the same order. Both are held to one
// expected list, and a missing directory or drive gives an empty list in both.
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
  // PI*.* could match only the pipe and DANG*.* only the dangling link. Neither is a file or a
  // directory, so even the full attribute mask does not bring them up.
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
  // RUN.002 comes before RUN.001, since its host name Run.002 starts with a capital.
  EXPECT_EQ(Names(FindAll("C:\\L\\*.*")), (V{"RUN.002", "RUN.001"}));
  // Once the upper-case spelling exists, it is the smallest host name.
  Write("c/l/RUN.002", "zz");
  // Nothing resets the layer after the searches above, so a listing remembered from them would
  // give the wrong host file here.
  EXPECT_EQ(FindAll("C:\\L\\RUN.002")[0].hostPath, H("c/l/RUN.002"));
  EXPECT_EQ(FindAll("C:\\L\\*.002")[0].hostPath, H("c/l/RUN.002"));
}

}  // namespace
}  // namespace platform
