/*
 * Checks the shell's COPY and DIR commands against real files in the fixture's directories,
 * reached through DOS drives that Map sets up. The copy tests look at the result, the bytes on
 * disk and the trace line. The listing tests build one fixed disc and compare the whole text of
 * its root listing, then change one property at a time. DirCommand is tied to the same text by
 * comparing its redirect file with RootListing.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "platform/dir.h"
#include "platform/file.h"

namespace platform {
namespace {

using Shell = DriveTest;

TEST_F(Shell, CopyKeepsTheDateAndReplaces) {
  Write("c/src/FILES.ZOV", std::string(200000, 'f'));
  testsupport::SetMtime(H("c/src/FILES.ZOV"), 825681600);
  // The target already exists under a lower-case host name. The copy to the upper-case DOS name
  // must replace that file, which is why the result is read back as files.zov.
  Write("c/dst/files.zov", "old and longer than nothing");
  EXPECT_TRUE(CopyCommand("C:\\SRC\\FILES.ZOV", "C:\\DST\\FILES.ZOV"));
  EXPECT_EQ(Read("c/dst/files.zov"), Read("c/src/FILES.ZOV"));
  EXPECT_EQ(testsupport::GetMtime(H("c/dst/files.zov")), 825681600);
  EXPECT_EQ(testing::TraceEvents().back(), "copy C:\\SRC\\FILES.ZOV C:\\DST\\FILES.ZOV ok");
}

TEST_F(Shell, CopyIntoADirectoryOrADrive) {
  Write("c/src/setup.zov", "s");
  Dir("c/dst");
  Dir("r/work");
  Map("C:=@c;R:=@r,ramdisk");
  // This gives R: a current directory, so the two targets below differ: "R:" means R:\WORK, while
  // "R:\" means the root.
  ChDir("R:\\WORK");
  EXPECT_TRUE(CopyCommand("C:\\SRC\\SETUP.ZOV", "C:\\DST"));
  // The new file takes its name as spelled in the command, SETUP.ZOV, not the lower-case host name
  // of the source.
  EXPECT_EQ(Read("c/dst/SETUP.ZOV"), "s");
  EXPECT_TRUE(CopyCommand("C:\\SRC\\SETUP.ZOV", "R:"));
  EXPECT_EQ(Read("r/work/SETUP.ZOV"), "s");
  EXPECT_TRUE(CopyCommand("C:\\SRC\\SETUP.ZOV", "R:\\"));
  EXPECT_EQ(Read("r/SETUP.ZOV"), "s");
}

// Each refusal has its own cause: a missing source, a missing target directory, a file copied onto
// itself, a CD-ROM target, an unmapped drive and a wildcard source. The self copy must also leave
// the content intact, as opening the target for output first would empty it.
TEST_F(Shell, FailedCopiesAnswerFalse) {
  Write("c/a.txt", "a");
  Write("e/ro.txt", "r");
  Map("C:=@c;E:=@e,cdrom");
  EXPECT_FALSE(CopyCommand("C:\\NONE.TXT", "C:\\B.TXT"));
  EXPECT_EQ(testing::TraceEvents().back(), "copy C:\\NONE.TXT C:\\B.TXT fail");
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "C:\\NODIR\\B.TXT"));
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "C:\\a.txt"));  // onto itself
  EXPECT_EQ(Read("c/a.txt"), "a");
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "E:\\A.TXT"));
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "Q:\\A.TXT"));
  EXPECT_FALSE(CopyCommand("C:\\*.TXT", "C:\\B.TXT"));
  // A write that fails part-way leaves a short file at most.
  testing::FailNext(Op::Write, kDiskFull);
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "C:\\B.TXT"));
  EXPECT_EQ(Read("c/B.TXT"), "");
}

TEST_F(Shell, ShellThatCannotStart) {
  Write("c/a.txt", "a");
  EXPECT_TRUE(ShellAvailable());
  testing::SetShellAvailable(false);
  EXPECT_FALSE(ShellAvailable());
  EXPECT_FALSE(CopyCommand("C:\\A.TXT", "C:\\B.TXT"));
  EXPECT_FALSE(testsupport::FileExists(H("c/B.TXT")));
  // With no shell the redirect file is not even created. That differs from a drive that cannot be
  // listed, where the file exists but is empty.
  DirCommand("C:\\", "C:\\LIST.TXT");
  EXPECT_FALSE(testsupport::FileExists(H("c/LIST.TXT")));
  testing::ResetAll();
  EXPECT_TRUE(ShellAvailable());
}

// The root listing of a drive: its fixed text form, frozen here byte for
// byte (stored volume keys are sums over it).
class Listing : public DriveTest {
 protected:
  // A disc: three files, a directory and entries DOS cannot see.
  void MakeDisc(const std::string& root) {
    Write(root + "/.dosmedia", "serial=1A2B3C4D\nlabel=DATA\nfstype=CDFS\n");
    Dir(root + "/PUB");
    Write(root + "/readme.txt", std::string(1234, 'r'));
    Write(root + "/FILES.BBS", "");
    Write(root + "/big.zip", std::string(1234567, 'z'));
    Write(root + "/Long File Name.txt", "invisible");
    Write(root + "/.hidden", "invisible");
    // The times are set after all the writes, because writing a file or adding an entry to a
    // directory would move them again.
    testsupport::SetMtime(H(root + "/PUB"), 825681600);         // 1996-03-01 12:00:00
    testsupport::SetMtime(H(root + "/readme.txt"), 825687000);  // 1996-03-01 13:30:00
    testsupport::SetMtime(H(root + "/FILES.BBS"), 820454398);   // 1995-12-31 23:59:58
    testsupport::SetMtime(H(root + "/big.zip"), 820541100);     // 1996-01-02 00:05:00
  }
  // The entries come sorted by name, not in the order of creation. The total counts files only:
  // 1,234 + 0 + 1,234,567 = 1,235,801 bytes in 3 files, without PUB. The long name, .hidden and
  // .dosmedia do not appear. Seconds are dropped, so 23:59:58 shows as 11:59p, and 00:05 shows as
  // 12:05a.
  static std::string Entries() {
    return "BIG      ZIP     1,234,567 01-02-96  12:05a\r\n"
           "FILES    BBS             0 12-31-95  11:59p\r\n"
           "PUB          <DIR>         03-01-96  12:00p\r\n"
           "README   TXT         1,234 03-01-96   1:30p\r\n"
           "        3 file(s)      1,235,801 bytes\r\n";
  }
};

TEST_F(Listing, GoldenFormOfACdromWithMediaId) {
  MakeDisc("e");
  Map("C:=@c;E:=@e,cdrom,mediaid");
  EXPECT_EQ(RootListing('E'),
            "\r\n"
            " Volume label is DATA\r\n"
            " Volume Serial Number is 1A2B-3C4D\r\n"
            " Directory of \\\r\n"
            "\r\n" +
                Entries() + "                               0 bytes free\r\n");
}

TEST_F(Listing, GoldenFormOfACdromWithoutMediaIdAndOfADiskDrive) {
  MakeDisc("e");
  // E: and D: show the same directory, so any difference comes from the drive options. The CD-ROM
  // without `mediaid` leaves out the serial line although .dosmedia has a serial; the disk drive
  // prints it without that option, along with its configured free space.
  Map("C:=@c;E:=@e,cdrom;D:=@e,free=4000000");
  EXPECT_EQ(RootListing('E'),
            "\r\n"
            " Volume label is DATA\r\n"
            " Directory of \\\r\n"
            "\r\n" +
                Entries() + "                               0 bytes free\r\n");
  EXPECT_EQ(RootListing('D'),
            "\r\n"
            " Volume label is DATA\r\n"
            " Volume Serial Number is 1A2B-3C4D\r\n"
            " Directory of \\\r\n"
            "\r\n" +
                Entries() + "                       4,000,000 bytes free\r\n");
}

TEST_F(Listing, EmptyDiscWithoutLabelAndTheDiscDate) {
  Dir("e");
  Map("C:=@c;E:=@e,cdrom");
  EXPECT_EQ(RootListing('E'),
            "\r\n"
            " Volume has no label\r\n"
            " Directory of \\\r\n"
            "\r\n"
            "        0 file(s)              0 bytes\r\n"
            "                               0 bytes free\r\n");
  // date= gives every entry the disc's date instead of the file times.
  Write("e/.dosmedia", "date=1997-10-05 09:07\n");
  Write("e/a.txt", "a");
  EXPECT_EQ(RootListing('E'),
            "\r\n"
            " Volume has no label\r\n"
            " Directory of \\\r\n"
            "\r\n"
            "A        TXT             1 10-05-97   9:07a\r\n"
            "        1 file(s)              1 bytes\r\n"
            "                               0 bytes free\r\n");
}

TEST_F(Listing, SameTextTwiceAndInEveryDriveDifferentAfterAChange) {
  MakeDisc("disc");
  Map("C:=@c;E:=@disc,cdrom;F:=@disc,cdrom");
  std::string first = RootListing('E');
  EXPECT_EQ(RootListing('E'), first);
  EXPECT_EQ(RootListing('F'), first);  // no drive letter in the text
  testsupport::AppendFileText(H("disc/FILES.BBS"), "x");
  // The old time is put back after the append, so only the size, now 1 byte instead of 0, can make
  // the text differ.
  testsupport::SetMtime(H("disc/FILES.BBS"), 820454398);
  std::string grown = RootListing('E');
  EXPECT_NE(grown, first);
  // Two seconds later is enough here because they cross midnight: the entry goes from 12-31-95
  // 11:59p to 01-01-96 12:00a. A change within the same minute would not show.
  testsupport::SetMtime(H("disc/FILES.BBS"), 820454400);
  EXPECT_NE(RootListing('E'), grown);
  Write("disc/new.txt", "");
  EXPECT_NE(RootListing('E'), grown);
}

TEST_F(Listing, DirCommandWritesTheRedirectFile) {
  MakeDisc("e");
  Dir("c/temp");
  Map("C:=@c;E:=@e,cdrom;N:=@e,notready");
  DirCommand("E:\\", "C:\\TEMP\\$$$$TEMP.ZOV");
  EXPECT_EQ(Read("c/temp/$$$$TEMP.ZOV"), RootListing('E'));
  EXPECT_EQ(testing::TraceEvents().front(), "dir E:\\ C:\\TEMP\\$$$$TEMP.ZOV");
  // A drive that cannot be listed leaves the file created but empty.
  for (const char* spec : {"N:\\", "Q:"}) {
    // The old content is written anew for each drive, so an empty result proves that the redirect
    // file was truncated and not merely left alone.
    Write("c/temp/$$$$TEMP.ZOV", "old");
    DirCommand(spec, "C:\\TEMP\\$$$$TEMP.ZOV");
    EXPECT_EQ(Read("c/temp/$$$$TEMP.ZOV"), "") << spec;
  }
}

}  // namespace
}  // namespace platform
