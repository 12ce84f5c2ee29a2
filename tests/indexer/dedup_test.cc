// Duplicate directories: the one-pass grouping gives exactly the result of
// comparing every pair through the file.
#include <gtest/gtest.h>

#include <random>

#include "formats/field.h"
#include "formats/index_records.h"
#include "indexer/directory_lists.h"

namespace indexer {
namespace {

using formats::DirectoryClass;
using formats::DirectoryRecord;

// The pairwise comparison as the records are read and written one by one.
void PairwiseReference(std::vector<DirectoryRecord>& file) {
  size_t n = file.size();
  // Written as i + 1 < n because n - 1 would wrap around to a huge value for an empty list.
  for (size_t i = 0; i + 1 < n; ++i) {
    // This copy lives through the whole inner loop, so a class set to 0 by one match also decides
    // the later ones. Reading it afresh for each i is what makes records blanked earlier get
    // skipped.
    DirectoryRecord a = file[i];
    if (BlankPath(a)) continue;
    for (size_t j = i + 1; j < n; ++j) {
      DirectoryRecord b = file[j];
      if (BlankPath(b)) continue;
      if (formats::UpperAscii(a.path) != formats::UpperAscii(b.path)) continue;
      // Equal paths merge only if one side has class 0. Two restricted records, say classes 2 and
      // 3, both stay.
      if (a.directoryClass == 0 || b.directoryClass == 0) {
        a.directoryClass = 0;
        // The path is blanked and the record kept, so the positions of the others do not shift.
        b.path = std::string(64, ' ');
        file[i] = a;
        file[j] = b;
      }
    }
  }
}

// The sequence number runs on from test to test, so Summary leaves it out.
DirectoryRecord R(std::string_view path, int cls, std::string_view text = {}) {
  static int16_t seq = 0;
  return DirectoryRecord::Make(path, ++seq, static_cast<DirectoryClass>(cls), text);
}

// Gives path/class/first three characters of the text, so "2:246" shows as "2:2"; a removed record
// shows as "-".
std::vector<std::string> Summary(const std::vector<DirectoryRecord>& records) {
  std::vector<std::string> out;
  for (const DirectoryRecord& r : records)
    out.push_back(BlankPath(r) ? "-"
                               : r.Path() + "/" + std::to_string(r.directoryClass) + "/" +
                                     r.Text().substr(0, 3));
  return out;
}

TEST(Dedup, CasesOfTheSources) {
  std::vector<DirectoryRecord> records = {
      R("C:\\PW", 1, "VER"),        // password list, as a directory
      R("C:\\SAME", 1, "PWX"),      // password list
      R("C:\\ZONE\\", 2, "2:"),     // zone-specific
      R("C:\\ZONE\\", 3, "2:246"),  // secured zone-specific
      R("C:\\SAME", 4),             // secured inbound
      R("C:\\PW", 0),               // unsecured inbound: merges into the first
      R("C:\\FILES\\", 2, "1:"),    // "\" at the end: another path
      R("C:\\FILES", 0),
  };
  // The result names the positions that were altered: 0, whose class fell from 1 to 0, and 5,
  // which was blanked.
  std::vector<size_t> changed = DeduplicateDirectories(records);
  EXPECT_EQ(Summary(records),
            (std::vector<std::string>{"C:\\PW/0/VER", "C:\\SAME/1/PWX",
                                      "C:\\ZONE\\/2/2:", "C:\\ZONE\\/3/2:2", "C:\\SAME/4/", "-",
                                      "C:\\FILES\\/2/1:", "C:\\FILES/0/"}));
  EXPECT_EQ(changed, (std::vector<size_t>{0, 5}));
}

TEST(Dedup, CaseDoesNotMatterAndTheFirstSpellingStays) {
  std::vector<DirectoryRecord> records = {R("c:\\files", 4), R("C:\\FILES", 0), R("C:\\Files", 0)};
  DeduplicateDirectories(records);
  EXPECT_EQ(Summary(records), (std::vector<std::string>{"c:\\files/0/", "-", "-"}));
}

// Record 0 (class 4) passes over record 1 (class 2), then turns to class 0 on meeting record 2.
// From there it absorbs record 3 as well, though that one has class 3. Record 1 finds only blanked
// records after it and stays.
TEST(Dedup, RecordsBeforeTheFirstUnrestrictedOneStay) {
  std::vector<DirectoryRecord> records = {R("C:\\A", 4), R("C:\\A", 2, "2:"), R("C:\\A", 0),
                                          R("C:\\A", 3, "3:")};
  DeduplicateDirectories(records);
  EXPECT_EQ(Summary(records), (std::vector<std::string>{"C:\\A/0/", "C:\\A/2/2:", "-", "-"}));
}

TEST(Dedup, SameResultAsEveryPairOnRandomLists) {
  // The fixed seed gives the same lists on every run, so a reported round can be repeated.
  std::mt19937 random(4711);
  const char* paths[] = {"C:\\A", "C:\\B", "c:\\a", "C:\\A\\", "D:\\X", "C:\\B"};
  for (int round = 0; round < 400; ++round) {
    std::vector<DirectoryRecord> records;
    int n = static_cast<int>(random() % 14);
    for (int i = 0; i < n; ++i) {
      // Values 0 to 5 pick a path and 6 makes a record with a blank path, which must neither merge
      // nor change. The few paths, one of them listed twice and one in lower case, make collisions
      // frequent.
      int p = static_cast<int>(random() % 7);
      int cls = static_cast<int>(random() % 5);
      if (p == 6)
        records.push_back(
            DirectoryRecord::Make("", static_cast<int16_t>(i + 1), DirectoryClass::Unrestricted));
      else
        records.push_back(DirectoryRecord::Make(paths[p], static_cast<int16_t>(i + 1),
                                                static_cast<DirectoryClass>(cls),
                                                std::to_string(i)));
    }
    std::vector<DirectoryRecord> expected = records;
    PairwiseReference(expected);
    DeduplicateDirectories(records);
    ASSERT_EQ(records.size(), expected.size());
    // Comparing whole records also covers the sequence number and the text, which holds the
    // record's index and so shows which duplicate survived.
    for (size_t i = 0; i < records.size(); ++i)
      ASSERT_EQ(records[i].Bytes(), expected[i].Bytes()) << "round " << round << " record " << i;
  }
}

}  // namespace
}  // namespace indexer
