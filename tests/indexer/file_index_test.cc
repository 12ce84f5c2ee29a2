// Runs of 1500 records, the merge passes and the final copy with its
// terminator.
#include "indexer/file_index.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "formats/index_records.h"
#include "indexer/errors.h"
#include "indexer_fixture.h"
#include "support/fixtures.h"

namespace indexer {
namespace {

using formats::FileListRecord;

// Drives the index build from single records to the finished files and checks the bytes that land
// on disk. Records go through Add into run files of 1500 in C:\TMP; SortAndMerge sorts the runs
// and merges them into FILES.$$$ behind which it puts a terminator; CommitIndex then gives the new
// files their final names. BeginRuns comes before the first Add, and run_.runs carries the run
// number, record count and target from call to call. A build that cannot go on answers with a
// Refusal, while an unwritable target raises a DosError.
struct Rec {
  std::string name;
  int16_t dir;
  bool operator==(const Rec&) const = default;
};

// Cuts the file into 16-byte records; bytes after the last whole record are ignored. The flag is
// only ever set to true, so the caller has to start it at false.
std::vector<Rec> ReadList(const std::string& hostPath, bool* terminated = nullptr) {
  std::vector<uint8_t> bytes = testsupport::ReadFileBytes(hostPath);
  std::vector<Rec> out;
  size_t n = bytes.size() / 16;
  for (size_t i = 0; i < n; ++i) {
    FileListRecord r = FileListRecord::Parse(formats::ByteSpan(bytes.data() + 16 * i, 16));
    // Only the last record may end the list. A terminator further up is returned like any other
    // record and so shows up as a difference in the comparison.
    if (i + 1 == n && r.IsTerminator()) {
      if (terminated) *terminated = true;
      break;
    }
    out.push_back({r.name, r.directoryNumber});
  }
  return out;
}

class RunsTest : public IndexerTest {
 protected:
  void SetUp() override {
    IndexerTest::SetUp();
    // The build writes to target, but its log lines and refusals name targetShown, the name the
    // file gets once it is committed.
    run_.runs.target = "C:\\ZOV\\FILES.$$$";
    run_.runs.targetShown = "C:\\ZOV\\FILES.ZOV";
  }
  // Adds `count` records with names from a scrambled sequence.
  std::vector<Rec> AddScrambled(int count) {
    std::vector<Rec> added;
    for (int i = 0; i < count; ++i) {
      // 7919 is a prime larger than the counts used here, so the products modulo count give each
      // number from 0 to count - 1 once, out of order and without duplicate names. For 1500 the
      // sequence starts 0, 419, 838, 1257, 176. With a count of 0 the loop body, and so the
      // division, is not reached.
      int v = (i * 7919) % count;
      std::string name = "F" + std::to_string(v) + ".ZIP";
      int16_t dir = static_cast<int16_t>(1 + i % 7);
      EXPECT_FALSE(Add(FileListRecord::Make(name, dir)));
      // The name is kept in its key form, the form in which ReadList gets it back from a record;
      // the plain name might not compare equal.
      added.push_back({formats::FileListKey(name), dir});
    }
    return added;
  }
  std::vector<std::string> TempFiles() { return testsupport::ListDir(H("c/TMP")); }
  // An empty result means the record was taken; a Refusal carries the text that tells why it was
  // not.
  std::optional<Refusal> Add(const FileListRecord& record) {
    return AddToRuns(run_.runs, run_.work, run_.task, run_.step.log, record);
  }
  std::optional<Refusal> SortAndMerge() {
    return SortAndMergeIndex(run_.paths, run_.work, run_.runs, run_.task, run_.step.log);
  }
  std::string Target() { return H("c/ZOV/FILES.$$$"); }
};

TEST_F(RunsTest, FifteenHundredRecordsMakeOneRunAndTheNextStartsRunTwo) {
  BeginRuns(run_.runs, run_.work, run_.step.log);
  AddScrambled(1500);
  EXPECT_EQ(run_.runs.number, 1);
  EXPECT_EQ(run_.runs.records, 1500);
  // The full run is not closed by its 1500th record: only the next one starts run 2, and the
  // record count begins again at 1.
  EXPECT_FALSE(Add(FileListRecord::Make("LAST.ZIP", 1)));
  EXPECT_EQ(run_.runs.number, 2);
  EXPECT_EQ(run_.runs.records, 1);
  // Run 2 is still open for more records, so it is closed before the file sizes are read. Both
  // sizes are bare multiples of 16, as a run has no terminator.
  CloseRun(run_.runs);
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/TMP/$$files.001")).size(), 1500u * 16);
  EXPECT_EQ(testsupport::ReadFileBytes(H("c/TMP/$$files.002")).size(), 16u);
}

TEST_F(RunsTest, RunAndMergeAtTheBoundaries) {
  // The counts stand for no run, one record, one full run, one record over, two full runs and one
  // record, and three full runs. They share one fixture, so each build also has to replace the
  // longer or shorter target of the one before.
  for (int count : {0, 1, 1500, 1501, 3001, 4500}) {
    SCOPED_TRACE(count);
    BeginRuns(run_.runs, run_.work, run_.step.log);
    std::vector<Rec> added = AddScrambled(count);
    EXPECT_FALSE(SortAndMerge());
    bool terminated = false;
    std::vector<Rec> got = ReadList(Target(), &terminated);
    EXPECT_TRUE(terminated);
    EXPECT_EQ(testsupport::ReadFileBytes(Target()).size(), 16u * (count + 1));
    std::vector<std::string> names, sortedNames;
    for (const Rec& r : got) names.push_back(r.name);
    sortedNames = names;
    std::sort(sortedNames.begin(), sortedNames.end());
    // Order and content are checked apart: first the names as read must already be sorted, then
    // both lists are sorted by name and directory to show that no record was lost, doubled or
    // changed.
    EXPECT_EQ(names, sortedNames);
    auto key = [](const Rec& a, const Rec& b) {
      return a.name != b.name ? a.name < b.name : a.dir < b.dir;
    };
    std::sort(added.begin(), added.end(), key);
    std::vector<Rec> gotSorted = got;
    std::sort(gotSorted.begin(), gotSorted.end(), key);
    EXPECT_EQ(gotSorted, added);
    // Run number 0 means that no run is open, the state from which the next round begins.
    EXPECT_EQ(run_.runs.number, 0);
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});  // nothing is left behind
    std::vector<std::string> log = LogLines();
    // The log grows over all counts, so only its last two lines belong to this build. The
    // assertion also keeps size() - 2 from wrapping around. The size in the last line includes the
    // terminator: 1501 files give 24032 bytes.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "- 10:00:00  " + std::to_string(count) + " files sorted");
    EXPECT_EQ(log.back(), "- 10:00:00  C:\\ZOV\\FILES.ZOV does exist ! (" +
                              std::to_string(16 * (count + 1)) + "bytes)");
  }
}

TEST_F(RunsTest, NoFileGivesTheTerminatorAlone) {
  BeginRuns(run_.runs, run_.work, run_.step.log);
  EXPECT_FALSE(SortAndMerge());
  // The terminator is a record of 16 zero bytes.
  EXPECT_EQ(testsupport::ReadFileBytes(Target()), std::vector<uint8_t>(16, 0));
  std::vector<std::string> log = LogLines();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "+ 10:00:00  Sorting all",
                     "+ 10:00:00  checking existance of C:\\ZOV\\FILES.ZOV",
                     "- 10:00:00  0 files sorted",
                     "- 10:00:00  C:\\ZOV\\FILES.ZOV does exist ! (16bytes)",
                 }));
}

TEST_F(RunsTest, EqualNamesOfTwoRunsComeInRunOrder) {
  BeginRuns(run_.runs, run_.work, run_.step.log);
  // Fills run 1 exactly, with A7.X of directory 1 in it, so that the second A7.X must go to run 2
  // and the two meet only in the merge.
  for (int i = 0; i < 1500; ++i)
    ASSERT_FALSE(Add(FileListRecord::Make("A" + std::to_string(i) + ".X", 1)));
  ASSERT_FALSE(Add(FileListRecord::Make("A7.X", 2)));  // run 2
  ASSERT_FALSE(SortAndMerge());
  std::vector<Rec> got = ReadList(Target());
  auto first = std::find_if(got.begin(), got.end(),
                            [](const Rec& r) { return r.name == formats::FileListKey("A7.X"); });
  ASSERT_NE(first, got.end());
  EXPECT_EQ(first->dir, 1);
  EXPECT_EQ((first + 1)->name, first->name);
  EXPECT_EQ((first + 1)->dir, 2);
}

TEST_F(RunsTest, LeftoversOfAnInterruptedBuildAreRemovedFirst) {
  std::string junk(16, 'J');
  // Carriage return and line feed in the last two bytes give the junk the shape of a real record,
  // so a merge that picked it up would carry it into the target. Number 007 matters too: a build
  // of one run would not overwrite that file.
  junk[14] = '\r';
  junk[15] = '\n';
  Write("c/TMP/$$files.007", junk);
  Write("c/TMP/$$FILES$.002", junk + junk);
  Write("c/TMP/$$$FILES.ZOV", junk);
  BeginRuns(run_.runs, run_.work, run_.step.log);
  ASSERT_FALSE(Add(FileListRecord::Make("ONLY.ZIP", 3)));
  ASSERT_FALSE(SortAndMerge());
  EXPECT_EQ(ReadList(Target()), (std::vector<Rec>{{formats::FileListKey("ONLY.ZIP"), 3}}));
}

TEST_F(RunsTest, MergeTakesTheRestOfTheLongerInputOnce) {
  testsupport::WriteFileList(H("c/TMP/A.RUN"), {{"B.ZIP", 1}}, true, false);
  testsupport::WriteFileList(H("c/TMP/B.RUN"), {{"A.ZIP", 2}, {"C.ZIP", 2}, {"D.ZIP", 2}}, true,
                             false);
  // After B.ZIP the first input is used up while the second still holds C.ZIP and D.ZIP; both must
  // follow once each. The result is the number of records written.
  EXPECT_EQ(MergeAllRunFiles(run_.task, run_.step.log, {"C:\\TMP\\A.RUN", "C:\\TMP\\B.RUN"},
                             "C:\\TMP\\O.RUN"),
            4);
  std::vector<Rec> got = ReadList(H("c/TMP/O.RUN"));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].name, formats::FileListKey("A.ZIP"));
  EXPECT_EQ(got[1].name, formats::FileListKey("B.ZIP"));
  EXPECT_EQ(got[3].name, formats::FileListKey("D.ZIP"));
}

// The two-way merge of one pairwise pass, over the bytes of two sorted
// record files: by name; of equal names the first input's record, then the
// second's, both taken at once; the rest of the longer input at the end.
std::vector<uint8_t> MergeTwo(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // The first 12 bytes are the name and the only part compared; the directory number and line end
  // behind it just travel along. Both inputs must be whole records, or take would read past their
  // end.
  constexpr size_t kRecord = 16, kName = 12;
  std::vector<uint8_t> out;
  size_t i = 0, j = 0;
  auto take = [&](const std::vector<uint8_t>& from, size_t& at) {
    out.insert(out.end(), from.begin() + static_cast<std::ptrdiff_t>(at),
               from.begin() + static_cast<std::ptrdiff_t>(at + kRecord));
    at += kRecord;
  };
  while (i < a.size() || j < b.size()) {
    // The two end checks come first, because the comparison below reads a record from each input.
    if (i == a.size()) {
      take(b, j);
    } else if (j == b.size()) {
      take(a, i);
    } else {
      // The order is computed once, before take moves an index. On equal names both conditions
      // hold, so two records N1 in each input come out as a, b, a, b and not as a, a, b, b. This
      // alternation is what the one-pass merge has to reproduce.
      int order = std::memcmp(&a[i], &b[j], kName);
      if (order <= 0) take(a, i);
      if (order >= 0) take(b, j);
    }
  }
  return out;
}

// The one-pass merge against the pairwise passes it stands for, with names
// that several runs share (several times in one run too), for run counts
// around powers of two.
TEST_F(RunsTest, OnePassMergeGivesTheOrderOfThePairwisePasses) {
  for (int runs : {2, 3, 4, 5, 7, 8, 9, 13, 16, 17}) {
    SCOPED_TRACE(runs);
    std::vector<std::string> inputs;
    for (int r = 0; r < runs; ++r) {
      std::vector<testsupport::FileEntry> files;
      for (int i = 0; i < 40 + 11 * r; ++i) {
        // Only 23 names exist and each run has at least 40 records, so names repeat within a run
        // as well as across runs. In run 0, records 0 and 23 are both N0.ZIP.
        int v = (i * 37 + r * 11) % 23;
        // The directory number marks where a record came from, 203 being record 3 of run 2, so
        // equal names in the wrong order change the bytes.
        files.push_back({"N" + std::to_string(v) + ".ZIP", static_cast<int16_t>(100 * r + i)});
      }
      std::string name = "C:\\TMP\\IN" + std::to_string(r) + ".RUN";
      inputs.push_back(name);
      // The merge needs sorted inputs. A stable sort leaves records of one name in the order they
      // were made.
      std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return formats::FileListKey(a.name) < formats::FileListKey(b.name);
      });
      testsupport::WriteFileList(H("c/TMP/IN" + std::to_string(r) + ".RUN"), files, false, false);
    }
    // The pairwise passes over the inputs' bytes.
    std::vector<std::vector<uint8_t>> pass;
    for (int r = 0; r < runs; ++r)
      pass.push_back(testsupport::ReadFileBytes(H("c/TMP/IN" + std::to_string(r) + ".RUN")));
    while (pass.size() > 1) {
      std::vector<std::vector<uint8_t>> next;
      // Neighbours are merged and an odd last file moves up unchanged: 5 files become 3, then 2,
      // then 1. The pairing decides how equal names alternate, so it must not be regrouped.
      for (size_t i = 0; i < pass.size(); i += 2)
        next.push_back(i + 1 == pass.size() ? pass[i] : MergeTwo(pass[i], pass[i + 1]));
      pass = next;
    }
    int64_t written = MergeAllRunFiles(run_.task, run_.step.log, inputs, "C:\\TMP\\ALL.RUN");
    const std::vector<uint8_t>& pairwise = pass[0];
    EXPECT_EQ(testsupport::ReadFileBytes(H("c/TMP/ALL.RUN")), pairwise);
    EXPECT_EQ(written * 16, static_cast<int64_t>(pairwise.size()));
    // Empties the directory, inputs and output alike, before the next run count.
    for (const std::string& f : TempFiles()) std::remove(H("c/TMP/" + f).c_str());
  }
}

TEST_F(RunsTest, AThousandthRunIsRefused) {
  BeginRuns(run_.runs, run_.work, run_.step.log);
  ASSERT_FALSE(Add(FileListRecord::Make("X.ZIP", 1)));
  // Moves the counters to a full run 999 instead of adding 999 * 1500 = 1498500 records. The next
  // record would need run 1000, which no longer fits a three-digit extension.
  run_.runs.number = 999;
  run_.runs.records = 1500;
  std::optional<Refusal> refusal = Add(FileListRecord::Make("Y.ZIP", 1));
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->text, "  more than 1498500 files for C:\\ZOV\\FILES.ZOV, not rebuilt !");
  EXPECT_EQ(run_.runs.records, 1500) << "the record is not added";
}

TEST_F(RunsTest, ARunThatCannotBeSortedRefusesTheBuild) {
  BeginRuns(run_.runs, run_.work, run_.step.log);
  AddScrambled(20);
  // The switch lies outside the fixture's run_, so it is turned on again below. The refusal is
  // returned, not thrown, and leaves no target behind.
  platform::testing::SetShellAvailable(false);  // the sort cannot copy the run
  std::optional<Refusal> refused = SortAndMerge();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text,
            "  C:\\TMP\\$$files.001 could not be sorted, C:\\ZOV\\FILES.ZOV not rebuilt !");
  platform::testing::SetShellAvailable(true);
  EXPECT_FALSE(testsupport::FileExists(Target()));
}

TEST_F(RunsTest, ATargetThatCannotBeWrittenRaisesAnError) {
  run_.runs.target = "C:\\NODIR\\FILES.$$$";
  run_.runs.targetShown = "C:\\NODIR\\FILES.ZOV";
  BeginRuns(run_.runs, run_.work, run_.step.log);
  try {
    (void)SortAndMerge();
    // Unlike a run that cannot be sorted, this is no Refusal: the caller must be ready for an
    // exception here. No record was added, so the terminator alone is enough to fail.
    FAIL() << "the target cannot be written";
  } catch (const platform::DosError& e) {
    EXPECT_NE(e.number, 0);
  }
}

TEST_F(RunsTest, CommitPutsBothFilesInPlaceAndRecoveryCompletesAHalfCommit) {
  Write("c/ZOV/DIRS.ZOV", "old dirs");
  Write("c/ZOV/FILES.ZOV", "old files");
  Write("c/ZOV/DIRS.$$$", "new dirs");
  Write("c/ZOV/FILES.$$$", "new files");
  CommitIndex(run_.paths, run_.step.log);
  EXPECT_EQ(Read("c/ZOV/DIRS.ZOV"), "new dirs");
  EXPECT_EQ(Read("c/ZOV/FILES.ZOV"), "new files");
  EXPECT_FALSE(testsupport::FileExists(H("c/ZOV/DIRS.$$$")));

  // Stopped after DIRS.ZOV was put in place: the next run completes the pair.
  Write("c/ZOV/FILES.$$$", "newer files");
  // Recovery reads the state from which new files are left. FILES.$$$ without DIRS.$$$ means the
  // directory file was already replaced, so the old FILES.ZOV no longer fits it and the commit has
  // to be finished. This depends on CommitIndex replacing DIRS.ZOV first.
  RecoverInterruptedIndex(run_.paths, run_.step.log);
  EXPECT_EQ(Read("c/ZOV/FILES.ZOV"), "newer files");
  EXPECT_FALSE(testsupport::FileExists(H("c/ZOV/FILES.$$$")));

  // Stopped before: the new files are dropped, the old pair stays.
  Write("c/ZOV/DIRS.$$$", "half dirs");
  Write("c/ZOV/FILES.$$$", "half files");
  // With both new files still there nothing was replaced yet, and they may be incomplete, so the
  // old pair is the one that belongs together.
  RecoverInterruptedIndex(run_.paths, run_.step.log);
  EXPECT_EQ(Read("c/ZOV/DIRS.ZOV"), "new dirs");
  EXPECT_EQ(Read("c/ZOV/FILES.ZOV"), "newer files");
  EXPECT_FALSE(testsupport::FileExists(H("c/ZOV/DIRS.$$$")));
  EXPECT_FALSE(testsupport::FileExists(H("c/ZOV/FILES.$$$")));
}

TEST(RunNames, ThreeDigits) {
  // The number is filled up with zeros to three digits and appended; the dot is part of the prefix
  // the caller gives.
  EXPECT_EQ(RunFileName("C:\\TMP\\$$files.", 1), "C:\\TMP\\$$files.001");
  EXPECT_EQ(RunFileName("C:\\TMP\\$$FILES$.", 42), "C:\\TMP\\$$FILES$.042");
  EXPECT_EQ(RunFileName("X.", 999), "X.999");
}

}  // namespace
}  // namespace indexer
