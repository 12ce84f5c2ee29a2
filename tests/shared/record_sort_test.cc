/*
 * Runs the record sort on real files in a temporary directory that stands in for the DOS drives,
 * then compares the resulting bytes, the status in done, the COPY trace and the directory listing.
 * The first fixture steers a sort to memory or disk through the free room it declares for C:, so a
 * test calls Start before it sorts. Tests on both paths share one parameterised suite, while
 * refusals, operator questions, the RAM disk and injected failures have tests of their own. The
 * second fixture feeds generated records to the in-memory sort and checks them against a reference
 * order that also fixes the order of equal keys. Throughout, done is -1 after a completed sort and
 * 0 when the file was left alone.
 */
#include "shared/record_sort.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/testing.h"

namespace shared {
namespace {

// Twelve key bytes, two tag bytes and CR LF; Record must keep adding up to this length.
constexpr int16_t kRecLen = 16;

// A 16-byte record: the key blank-padded to 12 bytes, a 2-byte tag, CR LF.
std::string Record(const std::string& key, int tag) {
  // A longer key is cut and a shorter one padded, so the tag starts at offset 12 whatever the key.
  std::string r = key.substr(0, 12);
  r.resize(12, ' ');
  // The tag pair repeats after 676 values: 24 and 700 both give "Ay". Tests that tell records
  // apart by tag alone must stay below that count.
  r += static_cast<char>('A' + tag / 26 % 26);
  r += static_cast<char>('a' + tag % 26);
  r += "\r\n";
  return r;
}

// Splits bytes into whole records and drops a shorter remainder: 54 bytes at length 16 give three
// records, and the last 6 bytes are left out. recLen must not be zero, or the loop would not
// advance.
std::vector<std::string> Records(const std::string& bytes, size_t recLen = kRecLen) {
  std::vector<std::string> out;
  for (size_t i = 0; i + recLen <= bytes.size(); i += recLen)
    out.push_back(bytes.substr(i, recLen));
  return out;
}

std::string Join(const std::vector<std::string>& records) {
  std::string out;
  for (const std::string& r : records) out += r;
  return out;
}

// The path a test wants the sort to take. Start turns it into free room on C:, since
// SortRecordFile has no parameter for it.
enum class SortPath { Memory, Disk };

class SortFileTest : public ::testing::Test {
 protected:
  // Only the directories are made here. No drive is mapped until the test calls Start, because the
  // mapping differs from test to test.
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zov_sort_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    std::filesystem::create_directory(root_ + "/c");
    std::filesystem::create_directory(root_ + "/c/work");
    std::filesystem::create_directory(root_ + "/r");
  }
  void TearDown() override {
    unsetenv("ZOVDRIVES");
    unsetenv("ZOVKEYS");
    platform::testing::ResetAll();
    std::filesystem::remove_all(root_);
  }

  // Maps C: (and optionally more drives) onto the temporary directory.  A C:
  // with almost no free room makes the sort take the disk path.
  void Start(SortPath path, const std::string& more = "") {
    std::string drives = "C:=" + root_ + "/c";
    // The room belongs to the C: entry and so goes in before further drives, which bring their own
    // leading semicolon: "C:=<root>/c,free=10;R:=<root>/r,ramdisk".
    if (path == SortPath::Disk) drives += ",free=10";
    drives += more;
    setenv("ZOVDRIVES", drives.c_str(), 1);
    platform::testing::ResetAll();
  }

  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the sort opens it.
  void WriteFile(const std::string& relative, const std::string& bytes) {
    std::ofstream(Host(relative), std::ios::binary) << bytes;
  }
  // Binary mode keeps CR LF and control bytes as they are. A file that cannot be opened reads as
  // an empty string, so tests use Listing to tell a missing file from an empty one.
  std::string ReadFile(const std::string& relative) {
    std::ifstream in(Host(relative), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Directory iteration has no defined order, hence the sort. Subdirectories are listed too, which
  // is why "work" turns up in the expected lists for c, after the upper-case names.
  std::vector<std::string> Listing(const std::string& relative) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Host(relative))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs the sort with a screen dump taken at the first key the boxes ask
  // for, followed by the given answer; returns the dumped screen.
  std::string SortAndDumpBox(const std::string& file, int16_t keyStart, int16_t keyLen,
                             int16_t recLen, int16_t& done, const std::string& answer) {
    // The dump lies beside the drive directories, not inside one, so it does not appear in the
    // listings of c or r.
    const std::string dump = Host("screen.dump");
    // The keys have to be queued first, because SortRecordFile returns only after its boxes have
    // been answered.
    platform::testing::PushKeys("{dump " + dump + "}" + answer);
    SortRecordFile(file, keyStart, keyLen, recLen, done);
    return ReadFile("screen.dump");
  }

  // The COPY commands run since the last reset, as the trace records them.
  static std::vector<std::string> Copies() {
    std::vector<std::string> copies;
    for (const std::string& e : platform::testing::TraceEvents()) {
      // rfind with position 0 matches only at the start of the event, so an event that merely
      // contains the word is not counted.
      if (e.rfind("copy ", 0) == 0) copies.push_back(e);
    }
    return copies;
  }

  std::string root_;
};

// Adds the path parameter to the plain fixture. SortFileTest itself stays without one, so that
// TEST_F can still use it.
class SortBothPaths : public SortFileTest, public ::testing::WithParamInterface<SortPath> {};

TEST_P(SortBothPaths, ThreeRecordsComeOutInOrder) {
  Start(GetParam());
  WriteFile("c/work/RUN.001", Record("C", 0) + Record("A", 1) + Record("B", 2));
  // 7 is neither of the two results the tests expect, so the check below also proves that the sort
  // assigned done.
  int16_t done = 7;
  SortRecordFile("C:\\WORK\\RUN.001", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(ReadFile("c/work/RUN.001"), Record("A", 1) + Record("B", 2) + Record("C", 0));
  // The in-memory path rewrites the file from RUN.TMP beside it; the disk
  // path copies nothing.  No temporary copy stays behind.
  if (GetParam() == SortPath::Memory) {
    EXPECT_EQ(Copies(), std::vector<std::string>{"copy C:\\WORK\\RUN.001 C:\\WORK\\RUN.TMP ok"});
  } else {
    EXPECT_TRUE(Copies().empty());
  }
  EXPECT_EQ(Listing("c/work"), std::vector<std::string>{"RUN.001"});
}

TEST_P(SortBothPaths, KeysDifferingOnlyInTheirLastByte) {
  Start(GetParam());
  const std::string stem(11, 'K');
  // The stem fills 11 of the 12 key bytes, leaving the decision to the last one. Comparing as
  // signed char would put \x80 and \xff ahead of the digits.
  const std::vector<std::string> input = {Record(stem + "\x80", 0), Record(stem + "3", 1),
                                          Record(stem + "\x7f", 2), Record(stem + "1", 3),
                                          Record(stem + "2", 4),    Record(stem + "\xff", 5)};
  WriteFile("c/RUN.002", Join(input));
  int16_t done = 0;
  SortRecordFile("C:\\RUN.002", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  // Key bytes compare as unsigned values.
  EXPECT_EQ(ReadFile("c/RUN.002"),
            Join({input[3], input[4], input[1], input[2], input[0], input[5]}));
}

TEST_P(SortBothPaths, EqualKeysAllSurvive) {
  Start(GetParam());
  std::mt19937 random(12345);
  std::vector<std::string> input;
  // 300 records share four keys, so ties are plentiful, and 300 is low enough for every tag to be
  // different.
  for (int i = 0; i < 300; ++i) {
    input.push_back(Record(std::string(1, static_cast<char>('A' + random() % 4)), i));
  }
  WriteFile("c/RUN.003", Join(input));
  int16_t done = 0;
  SortRecordFile("C:\\RUN.003", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  std::vector<std::string> output = Records(ReadFile("c/RUN.003"));
  ASSERT_EQ(output.size(), input.size());
  EXPECT_TRUE(std::is_sorted(output.begin(), output.end(), [](const auto& a, const auto& b) {
    return a.compare(0, 12, b, 0, 12) < 0;
  }));
  // The order among equal keys is not checked here. Sorting both sides by the whole record shows
  // that no record was lost, doubled or altered, whichever way the ties fell.
  std::sort(input.begin(), input.end());
  std::sort(output.begin(), output.end());
  EXPECT_EQ(output, input);
}

TEST_P(SortBothPaths, RunOf1500RandomRecords) {
  Start(GetParam());
  std::mt19937 random(777);
  std::vector<std::string> input;
  for (int i = 0; i < 1500; ++i) {
    std::string key;
    // Keys take any byte value, including zero, CR, LF and \x1a, so a sort that treated the file
    // as text would fail here.
    for (int k = 0; k < 12; ++k) key += static_cast<char>(random() % 256);
    input.push_back(Record(key, i));
  }
  WriteFile("c/RUN.015", Join(input));
  int16_t done = 0;
  SortRecordFile("C:\\RUN.015", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  // The expected order is worked out independently of the sort. The cast matters because plain
  // char may be signed, which would order bytes from \x80 upwards wrongly.
  std::sort(input.begin(), input.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.begin() + 12, b.begin(), b.begin() + 12,
        [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
  });
  EXPECT_EQ(Records(ReadFile("c/RUN.015")), input);
}

TEST_P(SortBothPaths, KeyEndingOnTheLastByteOfTheRecord) {
  Start(GetParam());
  // Key in bytes 5 to 16: the records sort by their ending.
  const std::string a = "0001xxxxxxxxxxxC", b = "0002xxxxxxxxxxxA", c = "0003xxxxxxxxxxxB";
  WriteFile("c/RUN.004", a + b + c);
  int16_t done = 0;
  // The last key byte is 5 + 12 - 1 = 16, exactly the record length, so this is the furthest a
  // 12-byte key may start. The leading digits run against the expected order and must have no
  // influence.
  SortRecordFile("C:\\RUN.004", 5, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(ReadFile("c/RUN.004"), b + c + a);
}

TEST_P(SortBothPaths, PartialTrailingRecordStaysInPlace) {
  Start(GetParam());
  // Six bytes after three whole records make a file of 54 bytes. They belong to no record and must
  // neither move nor be cut off.
  const std::string tail = "TAIL\r\n";
  WriteFile("c/RUN.005", Record("Z", 0) + Record("M", 1) + Record("A", 2) + tail);
  int16_t done = 0;
  SortRecordFile("C:\\RUN.005", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(ReadFile("c/RUN.005"), Record("A", 2) + Record("M", 1) + Record("Z", 0) + tail);
}

// The DOS name is given in lower case while the host file is in upper case. The listing shows that
// the sort keeps the file's own name and leaves no temporary file, even without an extension to
// replace.
TEST_P(SortBothPaths, FileWithoutExtension) {
  Start(GetParam());
  WriteFile("c/work/RUNFILE", Record("B", 0) + Record("A", 1));
  int16_t done = 0;
  SortRecordFile("c:\\work\\runfile", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(ReadFile("c/work/RUNFILE"), Record("A", 1) + Record("B", 0));
  EXPECT_EQ(Listing("c/work"), std::vector<std::string>{"RUNFILE"});
}

// Runs each TEST_P once per path; the lambda makes the test names end in Memory or Disk instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Paths, SortBothPaths, ::testing::Values(SortPath::Memory, SortPath::Disk),
                         [](const auto& info) {
                           return info.param == SortPath::Memory ? "Memory" : "Disk";
                         });

// One byte too far: a key starting at 6 with 12 bytes would end at 17 in a 16-byte record. The
// sort shows a box, reports 0 and does not touch the file.
TEST_F(SortFileTest, KeyPastTheRecordIsRefused) {
  Start(SortPath::Memory);
  const std::string bytes = Record("B", 0) + Record("A", 1);
  WriteFile("c/RUN.006", bytes);
  int16_t done = 7;
  const std::string screen = SortAndDumpBox("C:\\RUN.006", 6, 12, kRecLen, done, "{Enter}");
  EXPECT_EQ(done, 0);
  EXPECT_NE(screen.find("Bad record length!"), std::string::npos);
  EXPECT_EQ(ReadFile("c/RUN.006"), bytes);
}

TEST_F(SortFileTest, KeyOrRecordOfNoBytesIsRefused) {
  Start(SortPath::Memory);
  const std::string bytes = Record("B", 0) + Record("A", 1);
  WriteFile("c/RUN.006", bytes);
  // Each row breaks a lower bound: a start below 1, a key of no bytes, or a record length of zero
  // or less. The start counts from 1, so 0 is already invalid.
  const struct {
    int16_t keyStart, keyLen, recLen;
  } cases[] = {{0, 12, 16}, {1, 0, 16}, {1, 0, 0}, {-3, 4, 16}, {1, 12, -16}};
  for (const auto& c : cases) {
    int16_t done = 7;
    SortRecordFile("C:\\RUN.006", c.keyStart, c.keyLen, c.recLen, done);
    EXPECT_EQ(done, 0) << c.keyStart << " " << c.keyLen << " " << c.recLen;
    EXPECT_EQ(ReadFile("c/RUN.006"), bytes);
  }
}

TEST_F(SortFileTest, MissingOrEmptyFile) {
  Start(SortPath::Memory);
  int16_t done = 7;
  std::string screen = SortAndDumpBox("C:\\NOTHERE.001", 1, 12, kRecLen, done, "{Enter}");
  EXPECT_EQ(done, 0);
  EXPECT_NE(screen.find("File not found!"), std::string::npos);

  // An empty file gets the same answer as a missing one. The listing further down shows that the
  // missing file was not created and the empty one not deleted.
  WriteFile("c/EMPTY.001", "");
  done = 7;
  screen = SortAndDumpBox("C:\\EMPTY.001", 1, 12, kRecLen, done, "{Enter}");
  EXPECT_EQ(done, 0);
  EXPECT_NE(screen.find("File not found!"), std::string::npos);
  EXPECT_EQ(Listing("c"), (std::vector<std::string>{"EMPTY.001", "work"}));
}

TEST_F(SortFileTest, FileShorterThanOneRecordStaysAsItIs) {
  Start(SortPath::Memory);
  WriteFile("c/RUN.016", "SHORT");
  int16_t done = 0;
  // No whole record: the in-memory index cannot serve, the operator's
  // default answer takes the disk path, which has nothing to do.
  SortRecordFile("C:\\RUN.016", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(ReadFile("c/RUN.016"), "SHORT");
}

TEST_F(SortFileTest, NoToTheQuestionLeavesTheFileUnchanged) {
  Start(SortPath::Disk);
  // The three extra bytes need an explicit length, since the zero byte would otherwise end the
  // literal after \x1a. They show that a refused sort leaves even an odd tail as it was.
  const std::string bytes =
      Record("C", 0) + Record("A", 1) + Record("B", 2) + std::string("\x1a\x00\xff", 3);
  WriteFile("c/RUN.007", bytes);
  int16_t done = 7;
  const std::string screen = SortAndDumpBox("C:\\RUN.007", 1, 12, kRecLen, done, "N");
  EXPECT_EQ(done, 0);
  EXPECT_NE(screen.find("Unable to sort in Memory, use Disk?"), std::string::npos);
  EXPECT_EQ(ReadFile("c/RUN.007"), bytes);
  EXPECT_EQ(Listing("c"), (std::vector<std::string>{"RUN.007", "work"}));
}

TEST_F(SortFileTest, InMemoryBoundIs32767Records) {
  Start(SortPath::Memory);
  std::vector<std::string> input;
  // 7919 has no common factor with 32767, so the products modulo 32767 run through every number
  // from 0 to 32766 once, in scattered order: i = 1 gives 7919, i = 5 gives 6828. All keys are
  // therefore different.
  for (int i = 0; i < 32767; ++i) input.push_back(Record(std::to_string((i * 7919) % 32767), i));
  WriteFile("c/BIG.001", Join(input));
  int16_t done = 0;
  SortRecordFile("C:\\BIG.001", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  std::vector<std::string> output = Records(ReadFile("c/BIG.001"));
  // Whole records may be compared because no two keys are equal. The order is that of text, not of
  // numbers: "10" comes before "2".
  EXPECT_TRUE(std::is_sorted(output.begin(), output.end()));

  // One record more: the operator is asked first.
  input.push_back(Record("0", 32767));
  const std::string bytes = Join(input);
  WriteFile("c/BIG.002", bytes);
  done = 7;
  const std::string screen = SortAndDumpBox("C:\\BIG.002", 1, 12, kRecLen, done, "N");
  EXPECT_EQ(done, 0);
  EXPECT_NE(screen.find("Unable to sort in Memory, use Disk?"), std::string::npos);
  EXPECT_EQ(ReadFile("c/BIG.002"), bytes);
}

// The RAM disk serves the disk path: the file is copied there, sorted and
// copied back, and the RAM disk is left as it was.
TEST_F(SortFileTest, DiskPathOnTheRamDisk) {
  Start(SortPath::Disk, ";R:=" + root_ + "/r,ramdisk");
  WriteFile("c/work/RUN.008", Record("C", 0) + Record("A", 1) + Record("B", 2));
  int16_t done = 0;
  SortRecordFile("C:\\WORK\\RUN.008", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(ReadFile("c/work/RUN.008"), Record("A", 1) + Record("B", 2) + Record("C", 0));
  // Both copies are expected in this order: out to the RAM disk, then back over the original under
  // its full name.
  EXPECT_EQ(Copies(), (std::vector<std::string>{"copy C:\\WORK\\RUN.008 R: ok",
                                                "copy R:\\RUN.008 C:\\WORK\\RUN.008 ok"}));
  EXPECT_TRUE(Listing("r").empty());
  EXPECT_EQ(Listing("c/work"), std::vector<std::string>{"RUN.008"});
  // The window is closed again.
  EXPECT_EQ(platform::ScreenRow(20).find("Sorting file on Ramdisk"), std::string::npos);
}

TEST_F(SortFileTest, RamDiskWithoutRoomIsNotUsed) {
  // The RAM disk exists but declares free=20 against a file of 48 bytes, so the file is sorted
  // where it lies and no copy is even tried.
  Start(SortPath::Disk, ";R:=" + root_ + "/r,ramdisk,free=20");
  WriteFile("c/RUN.009", Record("C", 0) + Record("A", 1) + Record("B", 2));
  int16_t done = 0;
  SortRecordFile("C:\\RUN.009", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(ReadFile("c/RUN.009"), Record("A", 1) + Record("B", 2) + Record("C", 0));
  EXPECT_TRUE(Copies().empty());
  EXPECT_TRUE(Listing("r").empty());
}

// Calls the disk sort directly, without the choice between memory and disk. With no shell there is
// no COPY, so the sort works on the original file and the trace stays empty.
TEST_F(SortFileTest, RamDiskUnusedWhenTheInterpreterCannotStart) {
  Start(SortPath::Disk, ";R:=" + root_ + "/r,ramdisk");
  platform::testing::SetShellAvailable(false);
  WriteFile("c/RUN.010", Record("C", 0) + Record("A", 1) + Record("B", 2));
  int16_t done = 0;
  SortFileOnDisk("C:\\RUN.010", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(ReadFile("c/RUN.010"), Record("A", 1) + Record("B", 2) + Record("C", 0));
  EXPECT_TRUE(Copies().empty());
  EXPECT_TRUE(Listing("r").empty());
}

// Little room on R: rules out the in-memory rewrite, which needs a copy beside the file. As the
// file is already on the RAM disk, the disk path sorts it in place.
TEST_F(SortFileTest, FileAlreadyOnTheRamDiskIsSortedThereWithoutACopy) {
  Start(SortPath::Memory, ";R:=" + root_ + "/r,ramdisk,free=10");
  WriteFile("r/RUN.011", Record("C", 0) + Record("A", 1) + Record("B", 2));
  int16_t done = 0;
  SortRecordFile("r:\\RUN.011", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(ReadFile("r/RUN.011"), Record("A", 1) + Record("B", 2) + Record("C", 0));
  EXPECT_EQ(Listing("r"), std::vector<std::string>{"RUN.011"});
  EXPECT_TRUE(Copies().empty());
}

// The in-memory path rewrites the file from its temporary copy. If that copy cannot be made, the
// sort must give up before it writes to the original.
TEST_F(SortFileTest, NoTemporaryCopyMeansNoRewrite) {
  Start(SortPath::Memory);
  const std::string bytes = Record("C", 0) + Record("A", 1) + Record("B", 2);
  WriteFile("c/RUN.012", bytes);
  platform::testing::SetShellAvailable(false);
  int16_t done = 7;
  SortRecordFile("C:\\RUN.012", 1, 12, kRecLen, done);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(ReadFile("c/RUN.012"), bytes);
  EXPECT_EQ(Listing("c"), (std::vector<std::string>{"RUN.012", "work"}));
}

TEST_F(SortFileTest, FailedTemporaryCopyMeansNoRewrite) {
  Start(SortPath::Memory);
  const std::string bytes = Record("C", 0) + Record("A", 1) + Record("B", 2);
  WriteFile("c/RUN.013", bytes);
  platform::testing::FailNext(platform::Op::Write, 61);  // the copy's first write
  int16_t done = 7;
  SortRecordFile("C:\\RUN.013", 1, 12, kRecLen, done);
  EXPECT_EQ(done, 0);
  // Unlike a shell that cannot start, a copy that breaks off is traced, as "fail". The listing
  // below also requires that no partial RUN.TMP remains.
  EXPECT_EQ(Copies(), std::vector<std::string>{"copy C:\\RUN.013 C:\\RUN.TMP fail"});
  EXPECT_EQ(ReadFile("c/RUN.013"), bytes);
  EXPECT_EQ(Listing("c"), (std::vector<std::string>{"RUN.013", "work"}));
}

// A failed copy to the RAM disk is no reason to give up, unlike a failed temporary copy on the
// in-memory path: the original is still whole and is sorted in place, so done is -1.
TEST_F(SortFileTest, FailedRamDiskCopySortsTheFileItself) {
  Start(SortPath::Disk, ";R:=" + root_ + "/r,ramdisk");
  WriteFile("c/RUN.014", Record("C", 0) + Record("A", 1) + Record("B", 2));
  platform::testing::FailNext(platform::Op::Write, 61);
  int16_t done = 0;
  SortRecordFile("C:\\RUN.014", 1, 12, kRecLen, done);
  EXPECT_EQ(done, -1);
  EXPECT_EQ(ReadFile("c/RUN.014"), Record("A", 1) + Record("B", 2) + Record("C", 0));
  EXPECT_EQ(Copies(), std::vector<std::string>{"copy C:\\RUN.014 R: fail"});
  EXPECT_TRUE(Listing("r").empty());
}

// The temporary name is the file's own with the extension TMP, which here is the file itself. With
// no separate copy to rewrite from, the sort reports 0 and leaves the bytes alone.
TEST_F(SortFileTest, FileWhoseCopyNameIsItselfIsNotRewritten) {
  Start(SortPath::Memory);
  const std::string bytes = Record("C", 0) + Record("A", 1) + Record("B", 2);
  WriteFile("c/RUN.TMP", bytes);
  int16_t done = 7;
  SortRecordFile("C:\\RUN.TMP", 1, 12, kRecLen, done);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(ReadFile("c/RUN.TMP"), bytes);
}

// The in-memory record sort on its bulk and record-by-record paths, keys of
// every length, and the order of records with equal keys.
class SortBulkTest : public ::testing::Test {
 protected:
  // C: is mapped without a limit on free room, and there is no second drive, so tests here need no
  // Start.
  void SetUp() override {
    char tmpl[] = "/tmp/zov_sortbulk_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    std::filesystem::create_directory(root_ + "/c");
    setenv("ZOVDRIVES", ("C:=" + root_ + "/c").c_str(), 1);
    platform::testing::ResetAll();
  }
  void TearDown() override {
    unsetenv("ZOVDRIVES");
    platform::testing::ResetAll();
    std::filesystem::remove_all(root_);
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ + "/c/" + name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(root_ + "/c/" + name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_ + "/c"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string root_;
};

// Records of recLen bytes with keys of keyLen bytes at keyStart (1-based):
// the first and the last two key bytes drawn from a small alphabet, 'K'
// between, so that many keys are equal and many differ only after a long
// common prefix.  The bytes outside the key carry the record's number.
std::vector<std::string> MakeRecords(size_t count, size_t keyStart, size_t keyLen, size_t recLen,
                                     unsigned seed) {
  // The standard fixes the output of mt19937 for a given seed, so a failing case can be repeated
  // with the same records.
  std::mt19937 random(seed);
  // The values lie on both sides of the step from \x7f to \x80, where signed and unsigned
  // comparison part. Being an array of single characters it has no closing zero, so sizeof gives
  // 5.
  const char alphabet[] = {'A', 'B', '\x7f', '\x80', '\xff'};
  auto inKey = [&](size_t at) { return at >= keyStart - 1 && at < keyStart - 1 + keyLen; };
  std::vector<std::string> records;
  for (size_t i = 0; i < count; ++i) {
    std::string r(recLen, '.');
    for (size_t k = 0; k < keyLen; ++k) {
      // With 12 key bytes, k = 0, 10 and 11 are drawn, which allows 125 different keys; 1500
      // records must then contain many ties. A one-byte key has only five values.
      bool drawn = k == 0 || k + 2 >= keyLen;
      r[keyStart - 1 + k] = drawn ? alphabet[random() % sizeof alphabet] : 'K';
    }
    std::string digits = std::to_string(i);
    size_t put = recLen;
    // Writes the number from its last digit leftwards, stepping over the key: with the key in
    // bytes 5 to 20 of 24, record 123 ends in "123" at offsets 21 to 23.
    for (size_t d = digits.size(); d-- > 0;) {
      while (put > 0 && inKey(put - 1)) --put;
      // When the key fills the whole record there is no room for a number, and records with equal
      // keys are identical.
      if (put == 0) break;
      r[--put] = digits[d];
    }
    records.push_back(r);
  }
  return records;
}

// The order the sort has always given, equal keys included: the record
// numbers put in order by std::sort comparing the key bytes.  Equal names in
// FILES.ZOV keep their order from one version to the next only if this does.
std::vector<std::string> ReferenceOrder(const std::vector<std::string>& records, size_t keyStart,
                                        size_t keyLen) {
  // Record numbers start at 1 and must fit int16_t, so this serves at most 32767 records.
  std::vector<int16_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int16_t>(i + 1);
  // std::sort is not stable, so equal keys come out as its algorithm leaves them, not in input
  // order. Using std::stable_sort here would change the expected result.
  std::sort(order.begin(), order.end(), [&](int16_t a, int16_t b) {
    return std::memcmp(records[a - 1].data() + keyStart - 1, records[b - 1].data() + keyStart - 1,
                       keyLen) < 0;
  });
  std::vector<std::string> out;
  for (int16_t n : order) out.push_back(records[n - 1]);
  return out;
}

TEST_F(SortBulkTest, KeysOfEveryLengthAndTheirTies) {
  // The key lengths include 8 and 9 as well as 16 and 17, and the last row has a key that fills
  // its record.
  const struct {
    size_t keyStart, keyLen, recLen, count;
  } cases[] = {{1, 12, 16, 1500}, {1, 1, 4, 700},   {3, 8, 16, 900},  {1, 9, 12, 900},
               {5, 16, 24, 1000}, {1, 17, 20, 800}, {2, 40, 48, 600}, {1, 13, 13, 300}};
  unsigned seed = 1;
  for (const auto& c : cases) {
    auto records = MakeRecords(c.count, c.keyStart, c.keyLen, c.recLen, seed++);
    WriteFile("RUN.001", Join(records) + "TL");  // a partial record stays at the end
    int16_t done = 0;
    // Calls the index sort directly, so the case tests that path and not the choice between memory
    // and disk.
    SortFileViaIndex("C:\\RUN.001", int16_t(c.keyStart), int16_t(c.keyLen), int16_t(c.recLen),
                     done);
    EXPECT_EQ(done, -1) << c.keyLen;
    EXPECT_EQ(ReadFile("RUN.001"), Join(ReferenceOrder(records, c.keyStart, c.keyLen)) + "TL")
        << "key " << c.keyStart << "+" << c.keyLen << " in " << c.recLen;
    EXPECT_EQ(Listing(), std::vector<std::string>{"RUN.001"});
  }
}

// Beyond what is read in one piece (16 MiB) the records go one by one, with
// the same result.
TEST_F(SortBulkTest, RecordsTooManyBytesForOneReadAreSortedOneByOne) {
  // 1024 * 16500 is 16,896,000 bytes, just above the 16,777,216 of 16 MiB, while the count stays
  // well below the 32767 records the index can hold. This kRecLen hides the 16-byte one of the
  // namespace.
  constexpr size_t kRecLen = 1024, kCount = 16500;
  ASSERT_GT(kRecLen * kCount, size_t{16} << 20);
  auto records = MakeRecords(kCount, 1, 12, kRecLen, 99);
  WriteFile("BIG.001", Join(records));
  int16_t done = 0;
  SortRecordFile("C:\\BIG.001", 1, 12, int16_t(kRecLen), done);
  EXPECT_EQ(done, -1);
  // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of nearly 17 million
  // bytes.
  EXPECT_TRUE(ReadFile("BIG.001") == Join(ReferenceOrder(records, 1, 12)));
  EXPECT_EQ(Listing(), std::vector<std::string>{"BIG.001"});
}

}  // namespace
}  // namespace shared
