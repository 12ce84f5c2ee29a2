/*
 * Checks routines that ask the system for something: the DOS version, a disk's serial number,
 * label and file system, the bytes of a 16-byte area, and whether the printer is ready. The drives
 * are temporary directories, and a .dosmedia file in one holds what its disk would report.
 * DiskMediaInfo works through a block that outlives the single call, so Start clears that block
 * together with the platform to imitate a fresh run. Files can be written before or after Start,
 * but calls to the routines come after it.
 */
#include "shared/system_routines.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dir.h"
#include "platform/testing.h"

namespace shared {
namespace {

// A fresh temporary directory with drive folders, mapped through ZOVDRIVES.
class SystemRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zov_system_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // The directories must be there before ZOVDRIVES names them as drives.
    for (const char* d : {"a", "c", "d", "e", "f"}) {
      std::filesystem::create_directory(root_ + "/" + d);
    }
  }
  void TearDown() override {
    unsetenv("ZOVDRIVES");
    unsetenv("ZOVDOSVER");
    platform::testing::ResetAll();
    // The block is shared state that ResetAll does not cover here, so it is cleared separately;
    // otherwise one test could see the media data of another.
    ResetMediaIdBlock();
    std::filesystem::remove_all(root_);
  }
  void Start(const char* dosVersion = nullptr) {
    // E: and F: are both CD-ROM drives, but just F: answers requests for the media data.
    const std::string drives = "A:=" + root_ + "/a;C:=" + root_ + "/c;D:=" + root_ +
                               "/d;E:=" + root_ + "/e,cdrom;F:=" + root_ + "/f,cdrom,mediaid";
    setenv("ZOVDRIVES", drives.c_str(), 1);
    if (dosVersion) setenv("ZOVDOSVER", dosVersion, 1);
    else unsetenv("ZOVDOSVER");
    // Follows the setenv calls so that the new drives and DOS version take effect. Calling Start
    // twice in one test acts as a restart that keeps the files.
    platform::testing::ResetAll();
    ResetMediaIdBlock();
  }
  void WriteFile(const std::string& relative, const std::string& bytes) {
    std::ofstream(root_ + "/" + relative, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& relative) {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string root_;
};

TEST_F(SystemRoutinesTest, DosVersionText) {
  const struct {
    // A null pointer leaves the variable unset, which gives the default version 6.22.
    const char* env;
    const char* text;
  } cases[] = {
      {nullptr, "6.22"}, {"6.22", "6.22"}, {"5.0", "5.0"}, {"3.30", "3.30"}, {"20.30", "20.30"}};
  for (const auto& c : cases) {
    Start(c.env);
    // Streaming a null char pointer is undefined, hence the replacement text.
    EXPECT_EQ(DosVersionText(), c.text) << (c.env ? c.env : "default");
  }
}

TEST_F(SystemRoutinesTest, DiskMediaInfoReadsTheDrive) {
  WriteFile("a/.dosmedia", "serial=1A2B3C4D\nlabel=DATA\nfstype=FAT12\n");
  Start();
  // Filled in beforehand to show that a read overwrites all three strings.
  std::string label = "old", serial = "old", fsType = "old";
  // 0 as the first argument reads, -1 writes. Label and file system come back blank-padded to
  // their DOS field widths, 11 and 8 bytes.
  DiskMediaInfo(0, "a:", label, serial, fsType);
  EXPECT_EQ(serial, "1A2B3C4D");
  EXPECT_EQ(label, "DATA       ");
  EXPECT_EQ(fsType, "FAT12   ");
}

TEST_F(SystemRoutinesTest, DiskMediaInfoEmptyDriveIsTheCurrentDrive) {
  WriteFile("a/.dosmedia", "serial=00000042\nlabel=CURRENT\nfstype=FAT16\n");
  Start();
  platform::ChDrive('A');
  std::string label, serial, fsType;
  DiskMediaInfo(0, "", label, serial, fsType);
  // The serial number is given as a hexadecimal number without leading zeros.
  EXPECT_EQ(serial, "42");
  EXPECT_EQ(label, "CURRENT    ");
  EXPECT_EQ(fsType, "FAT16   ");
}

TEST_F(SystemRoutinesTest, DiskMediaInfoDefaultsOfADriveWithoutMediaFile) {
  Start();
  std::string label, serial, fsType;
  DiskMediaInfo(0, "D", label, serial, fsType);
  EXPECT_EQ(serial, "0");
  EXPECT_EQ(label, "NO NAME    ");
  EXPECT_EQ(fsType, "FAT16   ");
}

TEST_F(SystemRoutinesTest, DiskMediaInfoWritesSerialAndLabel) {
  WriteFile("d/.dosmedia", "serial=1A2B3C4D\nlabel=DATA\nfstype=FAT12\n");
  Start();
  std::string label = "NEW", serial = "ABCD", fsType;
  // After writing, the call reports what the drive now holds, so the label comes back padded. The
  // file system is not written: it goes in empty and comes out as FAT12.
  DiskMediaInfo(-1, "D:\\", label, serial, fsType);
  EXPECT_EQ(serial, "ABCD");
  EXPECT_EQ(label, "NEW        ");
  EXPECT_EQ(fsType, "FAT12   ");

  // The drive keeps what was written: a fresh run reads it back.
  Start();
  // Emptied so that the values below can come from the drive alone; Start has already cleared the
  // block.
  label = serial = fsType = "";
  DiskMediaInfo(0, "D", label, serial, fsType);
  EXPECT_EQ(serial, "ABCD");
  EXPECT_EQ(label, "NEW        ");
}

TEST_F(SystemRoutinesTest, DiskMediaInfoWriteKeepsEmptyFieldsAndCutsLongOnes) {
  WriteFile("d/.dosmedia", "serial=1A2B3C4D\nlabel=DATA\nfstype=FAT12\n");
  Start();
  // An empty string means keep the present value. The serial number has 11 digits, of which the
  // first 8 are used.
  std::string label = "", serial = "fedcba98765", fsType;
  DiskMediaInfo(-1, "D", label, serial, fsType);
  EXPECT_EQ(serial, "FEDCBA98");  // up to 8 hex digits, above 7FFFFFFFh kept
  EXPECT_EQ(label, "DATA       ");

  // 16 characters are cut to the 11 that a label can hold.
  label = "A VERY LONG LABEL";
  serial = "";
  DiskMediaInfo(-1, "D", label, serial, fsType);
  EXPECT_EQ(serial, "FEDCBA98");
  EXPECT_EQ(label, "A VERY LONG");
}

TEST_F(SystemRoutinesTest, DiskMediaInfoRejectingCdromKeepsTheBlock) {
  WriteFile("a/.dosmedia", "serial=1A2B3C4D\nlabel=DATA\nfstype=FAT12\n");
  WriteFile("e/.dosmedia", "serial=99999999\nlabel=CDDISC\nfstype=CDFS\n");
  Start();
  std::string label, serial, fsType;
  // At the start of the run the block is all zero.
  DiskMediaInfo(0, "E", label, serial, fsType);
  EXPECT_EQ(serial, "0");
  // Zero bytes and not blanks. The count is needed, since a literal would end at its first zero.
  EXPECT_EQ(label, std::string(11, '\0'));
  EXPECT_EQ(fsType, std::string(8, '\0'));
  // After a read of A: the CD-ROM drive reports what A: gave.
  DiskMediaInfo(0, "A", label, serial, fsType);
  DiskMediaInfo(0, "E", label, serial, fsType);
  // E: has a .dosmedia file of its own, with serial number 99999999, which must not appear. A
  // refused request leaves the block as the last successful one filled it.
  EXPECT_EQ(serial, "1A2B3C4D");
  EXPECT_EQ(label, "DATA       ");
  EXPECT_EQ(fsType, "FAT12   ");
}

TEST_F(SystemRoutinesTest, DiskMediaInfoCdromWithMediaIdAnswers) {
  WriteFile("f/.dosmedia", "serial=CD0001\nlabel=CDDISC\nfstype=CDFS\n");
  Start();
  std::string label, serial, fsType;
  // The same kind of drive as E:, but with the mediaid option, so its own data is read.
  DiskMediaInfo(0, "F", label, serial, fsType);
  EXPECT_EQ(serial, "CD0001");
  EXPECT_EQ(label, "CDDISC     ");
  EXPECT_EQ(fsType, "CDFS    ");
}

TEST_F(SystemRoutinesTest, DiskMediaInfoUnderDos4ChangesNothing) {
  const std::string media = "serial=1A2B3C4D\nlabel=DATA\nfstype=FAT12\n";
  WriteFile("d/.dosmedia", media);
  Start("4.0");
  std::string label = "NEW", serial = "ABCD", fsType = "KEEP";
  // Under DOS 4.0 the call returns before it touches anything: the strings are not even padded,
  // and the file keeps its bytes.
  DiskMediaInfo(-1, "D", label, serial, fsType);
  EXPECT_EQ(label, "NEW");
  EXPECT_EQ(serial, "ABCD");
  EXPECT_EQ(fsType, "KEEP");
  DiskMediaInfo(0, "D", label, serial, fsType);
  EXPECT_EQ(serial, "ABCD");
  EXPECT_EQ(ReadFile("d/.dosmedia"), media);
}

TEST_F(SystemRoutinesTest, IcaBytes) {
  Start();
  for (int16_t i = 1; i <= 16; ++i) SetIcaByte(i, static_cast<int16_t>(i * 3));
  // Positions count from 1 to 16. Reading outside them gives -1, and writing outside them does
  // nothing, so the values 3 to 48 must still be in place afterwards.
  EXPECT_EQ(GetIcaByte(0), -1);
  EXPECT_EQ(GetIcaByte(17), -1);
  EXPECT_EQ(GetIcaByte(-1), -1);
  SetIcaByte(0, 7);
  SetIcaByte(17, 7);
  for (int16_t i = 1; i <= 16; ++i) EXPECT_EQ(GetIcaByte(i), i * 3) << i;
  SetIcaByte(5, 0x1C1);  // only the low byte is stored
  EXPECT_EQ(GetIcaByte(5), 0xC1);
  // -1 is stored as the byte FFh and read back as 255, so it cannot be confused with the -1 for a
  // bad position.
  SetIcaByte(6, -1);
  EXPECT_EQ(GetIcaByte(6), 0xFF);
}

TEST_F(SystemRoutinesTest, WaitPrinterReadyStopsAtEsc) {
  Start();
  // Two other keys are queued before Esc, so the wait has to read past them.
  platform::testing::PushKeys("x{Enter}{Esc}");
  // 5 is neither yes nor no and must be replaced; giving up with Esc reports 0.
  int16_t ready = 5;
  WaitPrinterReady(1, ready);
  EXPECT_EQ(ready, 0);
}

}  // namespace
}  // namespace shared
