/*
 * Checks the volume data of drives: the 25-byte media ID block, the .dosmedia file it is read from
 * and written to, and the search for CD-ROM and RAM disk drives. It also changes discs during a
 * run and checks that paths, readiness and current directory follow. Drives are set up through the
 * fixture's map, and media ID calls take a number, with 0 for the current drive and 1 for A.
 */
#include "platform/media.h"

#include <gtest/gtest.h>

#include "drive_fixture.h"
#include "platform/dir.h"
#include "platform/path.h"

namespace platform {
namespace {

using Media = DriveTest;

std::string Text(const auto& field) { return std::string(field.begin(), field.end()); }

TEST(MediaIdBlockLayout, BytesAtTheirOffsets) {
  // Two bytes of level, four of serial number with the lowest byte first, eleven of label and
  // eight of file system type: 2 + 4 + 11 + 8 = 25.
  std::array<uint8_t, 25> raw{0x00, 0x00, 0x4D, 0x3C, 0x2B, 0x1A, 'D', 'A', 'T', 'A', ' ', ' ', ' ',
                              ' ',  ' ',  ' ',  ' ',  'F',  'A',  'T', '1', '2', ' ', ' ', ' '};
  MediaIdBlock b = MediaIdBlock::From(raw);
  EXPECT_EQ(b.infoLevel, 0);
  EXPECT_EQ(b.serial, 0x1A2B3C4Du);
  EXPECT_EQ(Text(b.label), "DATA       ");
  EXPECT_EQ(Text(b.fsType), "FAT12   ");
  EXPECT_EQ(b.Bytes(), raw);
}

TEST_F(Media, DrivesAnswerFromTheirDotDosmedia) {
  Write("a/.dosmedia", "serial=1A2B3C4D\nlabel=DATA\nfstype=FAT12\n");
  Dir("d");
  Write("e/.dosmedia", "serial=12345678\nlabel=CDROM\nfstype=CDFS\n");
  Write("f/.dosmedia", "serial=CAFEBABE\nlabel=DISC\nfstype=CDFS\n");
  Map("A:=@a;C:=@c;D:=@d;E:=@e,cdrom;F:=@f,cdrom,mediaid;N:=@a,notready");
  MediaIdBlock b;
  ASSERT_TRUE(ReadMediaId(1, b));
  EXPECT_EQ(b.serial, 0x1A2B3C4Du);
  EXPECT_EQ(Text(b.label), "DATA       ");
  EXPECT_EQ(Text(b.fsType), "FAT12   ");
  ASSERT_TRUE(ReadMediaId(4, b));  // no .dosmedia: the defaults
  EXPECT_EQ(b.serial, 0u);
  EXPECT_EQ(Text(b.label), "NO NAME    ");
  EXPECT_EQ(Text(b.fsType), "FAT16   ");
  // Kept to show that a refused query leaves the caller's block unchanged.
  MediaIdBlock kept = b;
  EXPECT_FALSE(ReadMediaId(5, b));  // a CD-ROM drive rejects the query
  EXPECT_EQ(b.Bytes(), kept.Bytes());
  // Subtracting 64 turns a letter into its drive number, N into 14. N: is not ready and Q: is not
  // mapped, so both fail.
  EXPECT_FALSE(ReadMediaId('N' - 64, b));
  EXPECT_FALSE(ReadMediaId('Q' - 64, b));
  ASSERT_TRUE(ReadMediaId(6, b));  // unless it has the option mediaid
  EXPECT_EQ(b.serial, 0xCAFEBABEu);
  // Makes A: the current drive, which number 0 then refers to.
  ChDrive('A');
  ASSERT_TRUE(ReadMediaId(0, b));
  EXPECT_EQ(b.serial, 0x1A2B3C4Du);
}

TEST_F(Media, WriteMediaIdRewritesTheFile) {
  Write("a/.dosmedia", "serial=1A2B3C4D\nlabel=DATA\nfstype=FAT12\ndate=1996-03-01 12:00\n");
  Write("e/.dosmedia", "serial=1\n");
  Map("A:=@a;C:=@c;E:=@e,cdrom,mediaid");
  MediaIdBlock b;
  ASSERT_TRUE(ReadMediaId(1, b));
  b.serial = 0xABCD;
  b.label = {'N', 'E', 'W', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  ASSERT_TRUE(WriteMediaId(1, b));
  MediaIdBlock again;
  ASSERT_TRUE(ReadMediaId(1, again));
  EXPECT_EQ(again.Bytes(), b.Bytes());
  // The serial number is written with eight digits and the label without its padding. The date
  // line, which has no place in the block, is carried over.
  EXPECT_EQ(Read("a/.dosmedia"),
            "serial=0000ABCD\nlabel=NEW\nfstype=FAT12\ndate=1996-03-01 12:00\n");
  // The option mediaid allows reading only.
  EXPECT_FALSE(WriteMediaId(5, b));  // not on a CD-ROM
  EXPECT_EQ(Read("e/.dosmedia"), "serial=1\n");
  // The file itself stays invisible.
  EXPECT_TRUE(FindAll("A:\\*.*", 0x3F).empty());
}

TEST_F(Media, CdromAndRamDiskLetters) {
  EXPECT_EQ(FirstCdromDrive(), 0);
  EXPECT_EQ(RamDiskLetter(), 0);
  Map("C:=@c;G:=@c,cdrom;E:=@c,cdrom;R:=@c,ramdisk");
  // G: comes first in the map, yet E: is returned: the letter decides, not the order of the
  // entries.
  EXPECT_EQ(FirstCdromDrive(), 'E');
  EXPECT_EQ(RamDiskLetter(), 'R');
}

TEST_F(Media, DiscChangesInsideARun) {
  Write("disc1/one.txt", "1");
  Dir("disc1/sub");
  Write("disc2/two.txt", "2");
  Map("C:=@c;E:=@disc1,cdrom");
  ChDir("E:\\SUB");
  EXPECT_EQ(CurDir('E'), "E:\\SUB");
  EjectDisc('E');
  EXPECT_EQ(DOS_ERROR_OF(TouchDrive('E')), kDiskNotReady);
  // The directory SUB belonged to the disc that was taken out, so the drive goes back to its root.
  EXPECT_EQ(CurDir('E'), "E:\\");
  InsertDisc('E', H("disc2"));
  EXPECT_TRUE(Exists("E:\\TWO.TXT"));
  EXPECT_FALSE(Exists("E:\\ONE.TXT"));
  // Changing the disc does not change the kind of drive.
  EXPECT_TRUE(IsCdromDrive('E'));
  // A disc in a drive the map did not name makes it a CD-ROM drive.
  InsertDisc('F', H("disc1"));
  EXPECT_TRUE(IsCdromDrive('F'));
  EXPECT_TRUE(Exists("F:\\ONE.TXT"));
}

}  // namespace
}  // namespace platform
