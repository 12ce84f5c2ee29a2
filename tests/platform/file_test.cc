/*
 * Opens DOS paths in the various modes and compares what the file layer reads, writes, locks and
 * reports with the bytes on the host. Tests place files with Write, work on them through File and
 * look at the result with Read once the File is closed or out of scope. Errors come as DosError,
 * which DOS_ERROR_OF turns into a number, with 0 for no error. Some failures are real, others are
 * armed beforehand with FailNext or set through the layer's configuration, which ResetAll clears
 * again.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <vector>

#include "drive_fixture.h"
#include "platform/dir.h"
#include "platform/internal.h"
#include "support/full_disk.h"

namespace platform {
namespace {

using Files = DriveTest;

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST_F(Files, TextLinesEndInCrLfLfOrCrAndCtrlZEndsTheFile) {
  // CR LF is one line end, so the doubled one after "four" gives a single empty line. "last" has
  // no line end and still counts as a line.
  Write("c/mixed.txt", "one\r\ntwo\nthree\rfour\r\n\r\nlast");
  Write("c/ctrlz.txt",
        "a\r\nb\x1A"
        "after\r\n");
  File f = File::Open("C:\\MIXED.TXT", {Mode::Input});
  std::vector<std::string> lines;
  while (!f.Eof()) lines.push_back(f.LineInput());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
  EXPECT_EQ(DOS_ERROR_OF(f.LineInput()), kInputPastEnd);

  File z = File::Open("C:\\CTRLZ.TXT", {Mode::Input, Access::Default, Share::DenyNone});
  EXPECT_EQ(z.LineInput(), "a");
  // The "b" before the 1Ah is still to come. Once it is read the file counts as ended, and the
  // text after the mark stays unread.
  EXPECT_FALSE(z.Eof());
  EXPECT_EQ(z.LineInput(), "b");
  EXPECT_TRUE(z.Eof());
  EXPECT_EQ(DOS_ERROR_OF(z.LineInput()), kInputPastEnd);
}

TEST_F(Files, LineEndsAcrossTheReadAhead) {
  // The read-ahead holds 4096 bytes: put a CR LF and a lone CR on its edges.
  std::string a(4095, 'a'), b(4094, 'b');
  // The first CR is at offset 4095, the last byte of the first 4096, and its LF opens the next
  // block. The second CR is at 4097 + 4094 = 8191, again a last byte, but is followed by "c". The
  // reader has to look into the next block to tell the two cases apart.
  Write("c/big.txt", a + "\r\n" + b + "\r" + "c\r\n");
  File f = File::Open("C:\\BIG.TXT", {Mode::Input});
  EXPECT_EQ(f.LineInput(), a);
  EXPECT_EQ(f.LineInput(), b);
  EXPECT_EQ(f.LineInput(), "c");
  EXPECT_TRUE(f.Eof());
}

TEST_F(Files, OpenErrors) {
  Dir("c/dir");
  // E: points to a directory that was not created and Q: is marked not ready, which give the same
  // error. R: is not mapped at all and gives another.
  Map("C:=@c;E:=@e;Q:=@c,notready");
  struct Case {
    const char* path;
    Mode mode;
    Access access;
    int error;
  } cases[] = {
      {"C:\\MISSING.TXT", Mode::Input, Access::Default, kFileNotFound},
      {"C:\\NODIR\\X.TXT", Mode::Input, Access::Default, kPathNotFound},
      {"C:\\NODIR\\X.TXT", Mode::Output, Access::Default, kPathNotFound},
      {"C:\\DIR", Mode::Input, Access::Default, kPathFileAccessError},
      {"C:\\DIR", Mode::Output, Access::Default, kPathFileAccessError},
      {"C:\\BAD+NAME", Mode::Output, Access::Default, kBadFileName},
      {"C:\\MISSING.DAT", Mode::Random, Access::Read, kFileNotFound},
      {"C:\\MISSING.DAT", Mode::Binary, Access::Default, kFileNotFound},
      {"E:\\X", Mode::Input, Access::Default, kDiskNotReady},
      {"Q:\\X", Mode::Input, Access::Default, kDiskNotReady},
      {"R:\\X", Mode::Input, Access::Default, kDeviceUnavailable},
  };
  // Neither Random with read access nor Binary with default access creates a missing file. Random
  // with default access and Binary with write access do, as tests further down show.
  for (const auto& c : cases)
    EXPECT_EQ(DOS_ERROR_OF(File::Open(c.path, {c.mode, c.access})), c.error) << c.path;
}

TEST_F(Files, OutputEmptiesAppendCreatesAndAdds) {
  Write("c/out.txt", "old contents");
  {
    File f = File::Open("C:\\OUT.TXT", {Mode::Output});
    f.Print("new\r\n");
    EXPECT_EQ(f.Lof(), 5);
  }
  EXPECT_EQ(Read("c/out.txt"), "new\r\n");
  {
    File a = File::Open("C:\\LOG.TXT", {Mode::Append, Access::Default, Share::DenyNone});
    File b = File::Open("C:\\LOG.TXT", {Mode::Append, Access::Default, Share::DenyNone});
    a.Print("a1\r\n");
    b.Print("b1\r\n");
    a.Print("a2\r\n");
    // Three lines of four bytes: the length is that of the file on disk, with the line written
    // through the other open included.
    EXPECT_EQ(a.Lof(), 12);
    EXPECT_EQ(DOS_ERROR_OF(a.LineInput()), kBadFileMode);
  }
  EXPECT_EQ(Read("c/LOG.TXT"), "a1\r\nb1\r\na2\r\n");
}

// A DOS editor or tool leaves a text file ending in 1Ah, where the readers
// stop: every append writes over the end mark, so its line can be read.
TEST_F(Files, AnAppendWritesOverTheEndMarkOfATextFile) {
  // Only marks at the very end are dropped. With three of them the file has 3 + 3 bytes; the new
  // line starts at offset 3 and the length is 6 again. A mark followed by more text is left alone.
  struct Case {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"one end mark", "a\r\n\x1A", "a\r\nb\r\n"},
      {"several", "a\r\n\x1A\x1A\x1A", "a\r\nb\r\n"},
      {"only the mark", "\x1A", "b\r\n"},
      {"none", "a\r\n", "a\r\nb\r\n"},
      {"one inside the text stays", "a\x1A\r\n", "a\x1A\r\nb\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("c/list.txt", c.before);
    File f = File::Open("C:\\LIST.TXT", {Mode::Append, Access::Default, Share::DenyNone});
    f.Print("b\r\n");
    // The length has to be right while the file is still open, with the dropped marks no longer
    // counted.
    EXPECT_EQ(f.Lof(), int64_t(c.after.size()));
    f.Close();
    EXPECT_EQ(Read("c/list.txt"), c.after);
  }
  // A mark that comes while the file is open goes with the next line; a
  // second open appending beside it loses nothing.
  Write("c/log.txt", "");
  File a = File::Open("C:\\LOG.TXT", {Mode::Append, Access::Default, Share::DenyNone});
  File b = File::Open("C:\\LOG.TXT", {Mode::Append, Access::Default, Share::DenyNone});
  a.Print("a1\r\n");
  testsupport::AppendFileText(H("c/log.txt"), "\x1A");
  // The mark arrived after both opens, so the end of the file must be looked at when a line is
  // printed, not just when the file is opened. The line goes to offset 4, over the mark.
  b.Print("b1\r\n");
  // This open last wrote up to offset 4, but its line must go to 8, behind the one from b. A
  // remembered position would overwrite that line.
  a.Print("a2\r\n");
  a.Close();
  b.Close();
  EXPECT_EQ(Read("c/log.txt"), "a1\r\nb1\r\na2\r\n");
  File in = File::Open("C:\\LOG.TXT", {Mode::Input});
  std::vector<std::string> lines;
  while (!in.Eof()) lines.push_back(in.LineInput());
  EXPECT_EQ(lines, (std::vector<std::string>{"a1", "b1", "a2"}));
}

// The hold that marks a running program: a writer holds it alone, readers
// beside each other, and the hold ends with the open.
TEST_F(Files, AHoldLastsAsLongAsItsOpen) {
  // The opens themselves succeed, since they share with DenyNone; a refused hold shows as false
  // from TryHold and raises nothing.
  Write("c/mark.1", "");
  const OpenSpec writer{Mode::Append, Access::Default, Share::DenyNone};
  const OpenSpec reader{Mode::Binary, Access::Read, Share::DenyNone};
  File holder = File::Open("C:\\MARK.1", writer);
  ASSERT_TRUE(holder.TryHold());
  EXPECT_TRUE(holder.TryHold());  // the own hold again
  EXPECT_FALSE(File::Open("C:\\MARK.1", writer).TryHold());
  EXPECT_FALSE(File::Open("C:\\MARK.1", reader).TryHold());
  // A hold is not released by a call of its own here; closing the file ends it. The temporary
  // opens above were refused and so leave nothing behind.
  holder.Close();
  File r1 = File::Open("C:\\MARK.1", reader);
  File r2 = File::Open("C:\\MARK.1", reader);
  EXPECT_TRUE(r1.TryHold());
  EXPECT_TRUE(r2.TryHold());
  // Readers share the hold among themselves but keep a writer out, so r1 and r2 must still be open
  // at this point.
  EXPECT_FALSE(File::Open("C:\\MARK.1", writer).TryHold());
}

TEST_F(Files, StillNamedTellsWhetherTheNameIsStillTheOpenFile) {
  Write("c/mark.1", "");
  File f = File::Open("C:\\MARK.1", {Mode::Binary, Access::Read});
  EXPECT_TRUE(f.StillNamed());
  ASSERT_EQ(::unlink(H("c/mark.1").c_str()), 0);
  EXPECT_FALSE(f.StillNamed());
  // The path is the same again, but it leads to a different file. The removed one lives on as long
  // as f is open, so the host cannot reuse its inode for the new one.
  Write("c/mark.1", "");  // another file under the name
  EXPECT_FALSE(f.StillNamed());
}

TEST_F(Files, RandomRecords) {
  {
    File f = File::Open("C:\\REC.DAT", {Mode::Random, Access::Default, Share::DenyWrite, 4});
    EXPECT_EQ(f.RecordCount(), 0);
    f.Put(1, Bytes("AAAA"));
    // Records count from 1, so record 3 of length 4 covers offsets 8 to 11 and the file grows to
    // 12 bytes. Record 2 was not written and reads as zeros.
    f.Put(3, Bytes("CCCC"));
    EXPECT_EQ(f.Lof(), 12);
    EXPECT_EQ(f.RecordCount(), 3);
    // The 0xEE filling shows that Get overwrites the whole buffer, also where the file has no data
    // for it.
    std::vector<uint8_t> buf(4, 0xEE);
    f.Get(2, buf);
    EXPECT_EQ(buf, std::vector<uint8_t>(4, 0));
    f.Get(3, buf);
    EXPECT_EQ(buf, Bytes("CCCC"));
    f.Get(9, buf);  // past the end: zeros, no error
    EXPECT_EQ(buf, std::vector<uint8_t>(4, 0));
    EXPECT_EQ(DOS_ERROR_OF(f.Get(0, buf)), kBadRecordNumber);
  }
  // A partial trailing record reads zero-filled.
  Write("c/part.dat", "ABCDEF");
  File p = File::Open("C:\\PART.DAT", {Mode::Random, Access::Read, Share::DenyNone, 4});
  std::vector<uint8_t> buf(4, 0xEE);
  // Record 2 starts at offset 4, where just "EF" is left.
  p.Get(2, buf);
  EXPECT_EQ(buf, (std::vector<uint8_t>{'E', 'F', 0, 0}));
  EXPECT_EQ(DOS_ERROR_OF(p.Put(1, Bytes("XXXX"))), kBadFileMode);
}

// The count is the length divided by the record length, with halves going to the even neighbour:
// 15 / 10 = 1.5 gives 2, and so does 25 / 10 = 2.5, while 35 / 10 = 3.5 gives 4. A partial last
// record is therefore counted in some cases and not in others: 5 bytes give 0 records, 6 give 1.
TEST_F(Files, RecordCountRoundsHalfToEven) {
  struct Case {
    int length, recLen, count;
  } cases[] = {{0, 10, 0},  {4, 10, 0},  {5, 10, 0},  {6, 10, 1}, {15, 10, 2},
               {25, 10, 2}, {26, 10, 3}, {35, 10, 4}, {20, 10, 2}};
  for (const auto& c : cases) {
    Write("c/n.dat", std::string(size_t(c.length), 'x'));
    File f = File::Open("C:\\N.DAT", {Mode::Random, Access::Read, Share::DenyNone, c.recLen});
    EXPECT_EQ(f.RecordCount(), c.count) << c.length;
  }
}

TEST_F(Files, BinaryPositions) {
  Write("c/bin.dat", "0123456789");
  {
    File f = File::Open("C:\\BIN.DAT", {Mode::Binary, Access::ReadWrite});
    EXPECT_EQ(f.Lof(), 10);  // a write open never truncates
    std::vector<uint8_t> buf(4);
    // Positions count from 1, so 9 is the byte '8'. Two bytes are left; the result tells how many
    // were read, and the rest of the buffer is zeroed.
    EXPECT_EQ(f.ReadAt(9, buf), 2u);
    EXPECT_EQ(buf, (std::vector<uint8_t>{'8', '9', 0, 0}));
    f.Seek(3);
    // Loc gives the position of the next byte to read. After three bytes from position 3 it is 6.
    EXPECT_EQ(f.Loc(), 3);
    EXPECT_EQ(f.InputBytes(3), "234");
    EXPECT_EQ(f.Loc(), 6);
    // Position 11 is right behind the ten bytes, so the write extends the file.
    f.WriteAt(11, Bytes("AB"));
    EXPECT_EQ(f.Lof(), 12);
    f.Seek(1);
    EXPECT_EQ(f.InputBytes(12), "0123456789AB");
    // The read before stopped exactly at the end. InputBytes raises an error there, where ReadAt
    // and Get fill up with zeros.
    EXPECT_EQ(DOS_ERROR_OF(f.InputBytes(1)), kInputPastEnd);
    f.Truncate(4);
    EXPECT_EQ(f.Lof(), 4);
  }
  EXPECT_EQ(Read("c/bin.dat"), "0123");
  File w = File::Open("C:\\NEWBIN.DAT", {Mode::Binary, Access::Write});
  EXPECT_TRUE(testsupport::FileExists(H("c/NEWBIN.DAT")));
  EXPECT_EQ(DOS_ERROR_OF(w.InputBytes(1)), kBadFileMode);
}

TEST_F(Files, ReadOnlyFilesAndDrivesRefuseWritingEvenForRoot) {
  Write("c/ro.txt", "keep");
  ::chmod(H("c/ro.txt").c_str(), 0444);
  Write("e/disc.txt", "disc");
  Map("C:=@c;E:=@e,cdrom;W:=@e,readonly");
  // A process running as root may write to a file of mode 0444 as far as the host is concerned, so
  // the layer has to check the mode itself.
  EXPECT_EQ(DOS_ERROR_OF(File::Open("C:\\RO.TXT", {Mode::Output})), kPathFileAccessError);
  EXPECT_EQ(DOS_ERROR_OF(File::Open("C:\\RO.TXT", {Mode::Append})), kPathFileAccessError);
  EXPECT_EQ(DOS_ERROR_OF(File::Open("C:\\RO.TXT", {Mode::Binary, Access::Write})),
            kPathFileAccessError);
  EXPECT_EQ(File::Open("C:\\RO.TXT", {Mode::Input}).LineInput(), "keep");
  // W: is the same host directory as E:, mapped with another option. NEW.TXT does not exist, yet
  // the refusal to write is reported rather than a missing file.
  for (const char* path : {"E:\\DISC.TXT", "E:\\NEW.TXT", "W:\\DISC.TXT"})
    EXPECT_EQ(DOS_ERROR_OF(File::Open(path, {Mode::Random})), kPathFileAccessError) << path;
  EXPECT_EQ(File::Open("E:\\DISC.TXT", {Mode::Input}).LineInput(), "disc");
  EXPECT_EQ(Read("c/ro.txt"), "keep");
}

TEST_F(Files, LofAndLocOfText) {
  File f = File::Open("C:\\T.TXT", {Mode::Output});
  f.Print("abc");
  EXPECT_EQ(f.Lof(), 3);
  // After three bytes the next position is 4, so Loc is one more than Lof at the end of the file.
  EXPECT_EQ(f.Loc(), 4);
  // The length is given because the text begins with a zero byte, where a plain C string would
  // end. Print writes the bytes as they are, the end mark 1Ah included.
  f.Print(std::string_view("\0\x1A\xFF", 3));
  EXPECT_EQ(f.Lof(), 6);
  f.Close();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(DOS_ERROR_OF(f.Print("x")), kBadFileNameOrNumber);
  EXPECT_EQ(Read("c/T.TXT"), std::string("abc\0\x1A\xFF", 6));
}

TEST(DosTime, WordsFromHostTimeAndBack) {
  // TZ=UTC in the tests: 1996-03-01 12:00:00 is 825681600.
  uint32_t dt = DosDateTimeFromUnix(825681600);
  // The date is in the upper 16 bits and the time in the lower: 1996 is 16 years after 1980,
  // followed by month 3 and day 1.
  EXPECT_EQ(dt >> 16, (16u << 9) | (3u << 5) | 1u);
  EXPECT_EQ(dt & 0xFFFF, 12u << 11);
  EXPECT_EQ(UnixFromDosDateTime(dt), 825681600);
  EXPECT_EQ(DosDateTimeFromUnix(825681601), dt);            // two-second steps
  EXPECT_EQ(DosDateTimeFromUnix(0), (1u << 5 | 1u) << 16);  // before 1980: 01-01-1980
}

TEST_F(Files, DateAndTimeByHandle) {
  Write("c/stamp.txt", "x");
  testsupport::SetMtime(H("c/stamp.txt"), 825681600);
  File f = File::Open("C:\\STAMP.TXT", {Mode::Binary, Access::ReadWrite});
  EXPECT_EQ(f.GetDateTime(), DosDateTimeFromUnix(825681600));
  // The time is an even number of seconds, so it survives the two-second steps and can be compared
  // exactly. It is checked after Close, which must not replace it with the current time.
  f.SetDateTime(DosDateTimeFromUnix(900000000));
  f.Close();
  EXPECT_EQ(testsupport::GetMtime(H("c/stamp.txt")), 900000000);
}

TEST_F(Files, ArmedFailures) {
  File f = File::Open("C:\\F.TXT", {Mode::Output});
  testing::FailNext(Op::Write, kDiskFull);
  EXPECT_EQ(DOS_ERROR_OF(f.Print("x")), kDiskFull);
  // The armed failure was used up by the print before, so this one gets through.
  f.Print("y");  // only the next one
  testing::FailNext(Op::SetTime, kPathFileAccessError);
  EXPECT_EQ(DOS_ERROR_OF(f.SetDateTime(0x21000000)), kPathFileAccessError);
  testing::FailNext(Op::Open, kTooManyFiles);
  EXPECT_EQ(DOS_ERROR_OF(File::Open("C:\\F.TXT", {Mode::Input})), kTooManyFiles);
}

TEST_F(Files, CopyContentsKeepingDate) {
  // The copy has to get past one 4096-byte stretch; the marks at 4095 and 9999 show whether the
  // end of the first stretch and of the file arrive.
  std::string content(10000, 'x');
  content[4095] = 'a';
  content[9999] = 'z';
  Write("c/src.bin", content);
  testsupport::SetMtime(H("c/src.bin"), 825681600);
  for (bool dateFails : {false, true}) {
    File in = File::Open("C:\\SRC.BIN", {Mode::Binary, Access::Read});
    File out = File::Open("C:\\DST.BIN", {Mode::Binary, Access::Write});
    if (dateFails) testing::FailNext(Op::SetTime, kPathFileAccessError);
    // Both files are closed whether or not the date could be set. A copy without its date counts
    // as failed and is deleted, so false means that there is no target file.
    bool copied = CopyContentsKeepingDate(in, out, "C:\\DST.BIN");
    EXPECT_FALSE(in.IsOpen());
    EXPECT_FALSE(out.IsOpen());
    if (dateFails) {
      EXPECT_FALSE(copied);
      EXPECT_FALSE(Exists("C:\\DST.BIN")) << "the copy without its date is removed";
    } else {
      EXPECT_TRUE(copied);
      // Comparing inside EXPECT_TRUE keeps 10000 characters out of the message when it fails.
      EXPECT_TRUE(testsupport::ReadFileText(H("c/DST.BIN")) == content);
      EXPECT_EQ(testsupport::GetMtime(H("c/DST.BIN")), 825681600);
      // The next round has to start without the file, or its check that the copy was removed would
      // mean less.
      Kill("C:\\DST.BIN");
    }
  }
}

// Offsets count from 0 here: 657 bytes are three records of 219, and (219, 219) is the second.
// Both opens belong to one process, so a lock has to belong to its open; ordinary fcntl record
// locks belong to the process and would not collide.
TEST_F(Files, RegionLocksExcludeOtherOpens) {
  Write("c/allnodes.zov", std::string(657, '\0'));
  File a = File::Open("C:\\ALLNODES.ZOV", {Mode::Random, Access::ReadWrite, Share::DenyNone, 219});
  File b = File::Open("C:\\ALLNODES.ZOV", {Mode::Random, Access::ReadWrite, Share::DenyNone, 219});
  a.LockRegion(219, 219, false);
  EXPECT_EQ(DOS_ERROR_OF(b.LockRegion(219, 219, false)), kPermissionDenied);
  // Bytes 300 to 309 lie inside the locked 219 to 437. Any overlap is refused, not just the same
  // region.
  EXPECT_EQ(DOS_ERROR_OF(b.LockRegion(300, 10, false)), kPermissionDenied);
  b.LockRegion(0, 219, false);  // another record is free
  a.UnlockRegion(219, 219);
  b.LockRegion(219, 219, false);
  b.Close();  // closing releases
  // Covers all three records, so it succeeds only if closing b released both of its regions.
  a.LockRegion(0, 657, false);
}

TEST_F(Files, RegionLockHoldsItsRegionWhileItLives) {
  Write("c/allnodes.zov", std::string(657, '\0'));
  File a = File::Open("C:\\ALLNODES.ZOV", {Mode::Random, Access::ReadWrite, Share::DenyNone, 219});
  File b = File::Open("C:\\ALLNODES.ZOV", {Mode::Random, Access::ReadWrite, Share::DenyNone, 219});
  {
    // The guard takes the lock when it is made and gives it back at the end of the block; the lock
    // by b after the block shows that it did.
    RegionLock held(a, 219, 219);
    EXPECT_EQ(DOS_ERROR_OF(b.LockRegion(219, 1, false)), kPermissionDenied);
  }
  b.LockRegion(219, 219, false);
  b.UnlockRegion(219, 219);
  {
    RegionLock held(a, 0, 1);
    a.Close();  // the close let the lock go; the guard's end does nothing
  }
  b.LockRegion(0, 1, false);
}

// A line that the disk cannot take in full is not left torn: the file keeps
// its length from before, so the next line does not join a broken one.
TEST_F(Files, ALineThatDoesNotFitOnAFullDiskLeavesNoTornLine) {
  for (Mode mode : {Mode::Append, Mode::Output}) {
    SCOPED_TRACE(mode == Mode::Append ? "append" : "output");
    std::string dir = Dir("c/FULL");
    {
      testsupport::FullDisk disk(dir);
      // A first line that nearly fills its page of the tmpfs.
      const std::string first = std::string(4088, 'a') + "\r\n";
      File f = File::Open("C:\\FULL\\LIST.TXT", {mode});
      f.Print(first);
      disk.Fill();
      Config config = ConfigFromEnvironment();
      // Where no small disk could be mounted, the layer is told to treat this directory as full.
      // That is set after the first line, which still has to get through.
      if (!disk.Mounted()) config.fullHostDir = dir;
      internal::SetConfig(config);
      EXPECT_EQ(DOS_ERROR_OF(f.Print(std::string(100, 'b') + "\r\n")), kDiskFull);
      // The length is back to 4090, so nothing of the refused line remains. The second attempt
      // then starts from the same place and fails the same way.
      EXPECT_EQ(f.Lof(), int64_t(first.size()));
      EXPECT_EQ(DOS_ERROR_OF(f.Print(std::string(100, 'c') + "\r\n")), kDiskFull);
      f.Close();
      EXPECT_EQ(Read("c/FULL/LIST.TXT"), first);
      testing::ResetAll();
    }
    std::filesystem::remove_all(dir);
  }
}

// Records read in blocks are the records Get reads one by one, the last
// partial one and the zeros past the end included.
TEST_F(Files, RecordBlocksGiveWhatGetGivesRecordByRecord) {
  std::string bytes;
  // Seven full records and 100 bytes of an eighth. The letters do not repeat with the record
  // length: record 1 starts with 'A', and record 2 at i = 219 with 219 * 31 % 26 = 3, a 'D'. A
  // record taken from the wrong offset would differ.
  for (int i = 0; i < 7 * 219 + 100; ++i) bytes += static_cast<char>('A' + (i * 31) % 26);
  Write("c/ALLNODES.ZOV", bytes);
  File f = File::Open(
      "C:\\ALLNODES.ZOV",
      {.mode = Mode::Random, .access = Access::Read, .share = Share::DenyNone, .recLen = 219});
  // 7 stops at the last full record, 8 includes the partial one and 9 goes past the end. 64 per
  // read is more than all the records asked for, while 3 leaves a shorter last block for 7 and 8.
  for (int32_t count : {0, 1, 7, 8, 9}) {
    for (int32_t perRead : {1, 3, 64}) {
      SCOPED_TRACE(std::to_string(count) + " records, " + std::to_string(perRead) + " per read");
      RecordBlocks blocks(f, 219, count, perRead);
      for (int32_t k = 1; k <= count; ++k) {
        auto got = blocks.Next();
        ASSERT_EQ(got.size(), 219u);
        EXPECT_EQ(blocks.Number(), k);
        std::vector<uint8_t> one(219, 0xEE);
        f.Get(k, one);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), one.begin()));
      }
      // An empty result marks the end, with a count of 0 already on the first call.
      EXPECT_TRUE(blocks.Next().empty());
    }
  }
}

// The lines taken from large blocks are the lines LineInput gives, also
// where a line or a CR LF is split between two blocks.
TEST_F(Files, ForEachTextLineGivesTheLinesOfLineInput) {
  std::string big;
  // Mixes the three line ends: CR LF where i is not a multiple of 3, otherwise LF for odd and CR
  // for even i. The text comes to 112890 bytes and so runs past one 64 KiB border.
  for (int i = 0; i < 9000; ++i)
    big += "2:5020/" + std::to_string(i) + (i % 3 ? "\r\n" : i % 2 ? "\n" : "\r");
  // The long texts below put their line ends around offset 65535, the last byte of the first 64
  // KiB: a CR there with its LF in the next block, a CR that ends the file, and a lone CR followed
  // by text.
  const size_t block = size_t{64} << 10;
  const std::string texts[] = {"",
                               "one",
                               "one\r\ntwo\r\n",
                               "a\rb\nc\r\n\r\nd",
                               "\r\r\n\n",
                               "x\x1Ay\r\n",
                               "\x1A",
                               "last\r",
                               big + "tail",
                               big + "\x1A" + big,
                               std::string(block - 1, 'a') + "\r\nb",
                               std::string(block - 1, 'a') + "\r",
                               std::string(block - 1, 'a') + "\rb",
                               std::string(block, 'a') + "\n" + std::string(block, 'b'),
                               std::string(block, 'a')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    Write("c/T.TXT", text);
    std::vector<std::string> byLine, taken;
    File a = File::Open("C:\\T.TXT", {.mode = Mode::Input});
    while (!a.Eof()) byLine.push_back(a.LineInput());
    File b = File::Open("C:\\T.TXT", {.mode = Mode::Input});
    // The callback gets a view, so the text is copied into a string to be compared after the call.
    b.ForEachTextLine([&](std::string_view line) { taken.emplace_back(line); });
    EXPECT_EQ(taken, byLine);
    // The file counts as ended also where a 1Ah stopped the reading before its last byte.
    EXPECT_TRUE(b.Eof());
  }
}

// The error of a failing host call keeps the host's errno beside its DOS
// number; a number the layer chose itself carries none.
TEST_F(Files, AFailureKeepsTheHostErrno) {
  // The name is in the directory but its target is not, so it is the host's open that fails, with
  // ENOENT. For MISSING.TXT below the DOS number is the same, but no errno comes with it.
  std::filesystem::create_symlink(H("nowhere"), H("c/GONE.TXT"));
  std::string dir = Dir("c/FULL");
  testsupport::FullDisk disk(dir);
  // Opened while there is still room and before the configuration changes, so that the print is
  // what fails.
  File full = File::Open("C:\\FULL\\LIST.TXT", {Mode::Output});
  disk.Fill();
  Config config = ConfigFromEnvironment();
  if (!disk.Mounted()) config.fullHostDir = dir;
  internal::SetConfig(config);
  struct Case {
    const char* what;
    std::function<void()> call;
    int error;
    const char* file;
    int hostErrno;
  } cases[] = {
      {"open through a dangling link", [] { File::Open("C:\\GONE.TXT", {Mode::Input}); },
       kFileNotFound, "C:\\GONE.TXT", ENOENT},
      {"write to a full disk", [&] { full.Print(std::string(8192, 'x')); }, kDiskFull,
       "C:\\FULL\\LIST.TXT", ENOSPC},
      {"missing file", [] { File::Open("C:\\MISSING.TXT", {Mode::Input}); }, kFileNotFound,
       "C:\\MISSING.TXT", 0},
      {"unmapped drive", [] { File::Open("R:\\X", {Mode::Input}); }, kDeviceUnavailable, "R:\\X",
       0},
  };
  for (const auto& c : cases) {
    // DOS_ERROR_OF would give just the number; here the errno and the DOS path carried by the
    // error are checked as well.
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const DosError& e) {
      EXPECT_EQ(e.number, c.error) << c.what;
      EXPECT_EQ(e.hostErrno, c.hostErrno) << c.what;
      EXPECT_EQ(e.file, c.file) << c.what;
    }
  }
  full.Close();
  testing::ResetAll();
}

}  // namespace
}  // namespace platform
