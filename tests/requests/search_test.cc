// The bisection over a file list and the search for the matches of a
// requested name.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/index_records.h"
#include "requests/search.h"

namespace requests {
namespace {

// A file list held in memory, so that the searches can be tested without an index file. Records
// are numbered from 1, as the searches expect; a number outside 1 to Count() makes at() throw, so
// a search that runs off the list fails its test.
class VectorSource : public FileListSource {
 public:
  explicit VectorSource(std::vector<formats::FileListRecord> r) : records_(std::move(r)) {}
  int32_t Count() override { return static_cast<int32_t>(records_.size()); }
  formats::FileListRecord Read(int32_t n) override {
    ++reads;
    return records_.at(static_cast<size_t>(n - 1));
  }
  // Counts the records fetched, which lets a test tell a bisection from a walk through the whole
  // list.
  int reads = 0;

 private:
  std::vector<formats::FileListRecord> records_;
};

// The bisection relies on the order of FileListKey, so the names are sorted by that key and not as
// plain strings. Every record gets directory 1, because records with directory 0 are skipped.
VectorSource Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return formats::FileListKey(a) < formats::FileListKey(b);
  });
  std::vector<formats::FileListRecord> r;
  for (const auto& n : names) r.push_back(formats::FileListRecord::Make(n, 1));
  return VectorSource(r);
}

// Collects the names in list order; the callback returns true so that the search goes on to the
// last match.
std::vector<std::string> Hits(FileListSource& src, const std::string& pattern) {
  std::vector<std::string> hits;
  ForEachMatch(src, pattern, [&](int32_t, const formats::FileListRecord&, const std::string& n) {
    hits.push_back(n);
    return true;
  });
  return hits;
}

TEST(IndexSearch, FindsEveryMatchWhateverTheNeighbours) {
  VectorSource src = Sorted({"FILE1.ZIP", "FILE10.ZIP", "FILE2.ZIP", "FILEA.ZIP", "FOOB.ZIP",
                             "README", "README.TXT", "A.ZIP", "AB.ZIP", "AXB.ZIP", "Z.ARJ"});
  // FILE10.ZIP has the same beginning but one character too many for the ?, and must be passed
  // over without ending the search.
  EXPECT_EQ(Hits(src, "FILE?.ZIP"),
            (std::vector<std::string>{"FILE1.ZIP", "FILE2.ZIP", "FILEA.ZIP"}));
  // A pattern without an extension matches only a name without one, so README.TXT is no hit.
  EXPECT_EQ(Hits(src, "README"), (std::vector<std::string>{"README"}));
  EXPECT_EQ(Hits(src, "README.TXT"), (std::vector<std::string>{"README.TXT"}));
  // The * may also stand for nothing, which is why AB.ZIP matches.
  EXPECT_EQ(Hits(src, "A*B.ZIP"), (std::vector<std::string>{"AB.ZIP", "AXB.ZIP"}));
  EXPECT_EQ(Hits(src, "*.ARJ"), (std::vector<std::string>{"Z.ARJ"}));
  EXPECT_TRUE(Hits(src, "NOSUCH").empty());
  EXPECT_TRUE(Hits(src, "FILE*.ARJ").empty());
}

// Equal names are not merged, and their hits come in the order of the list, 3 before 1, not by
// directory number.
TEST(IndexSearch, SameNameInSeveralDirectoriesGivesOneHitEach) {
  std::vector<formats::FileListRecord> r = {formats::FileListRecord::Make("A.ZIP", 3),
                                            formats::FileListRecord::Make("A.ZIP", 1),
                                            formats::FileListRecord::Make("B.ZIP", 2)};
  VectorSource src(r);
  std::vector<int16_t> dirs;
  ForEachMatch(src, "A.ZIP", [&](int32_t, const formats::FileListRecord& rec, const std::string&) {
    dirs.push_back(rec.directoryNumber);
    return true;
  });
  EXPECT_EQ(dirs, (std::vector<int16_t>{3, 1}));
}

// The record with directory 0 never reaches the callback. The first call, for directory 2, returns
// false, so directory 3 is not offered either.
TEST(IndexSearch, SkipsDirectoryZeroAndStopsOnRequest) {
  std::vector<formats::FileListRecord> r = {formats::FileListRecord::Make("A.ZIP", 0),
                                            formats::FileListRecord::Make("A.ZIP", 2),
                                            formats::FileListRecord::Make("A.ZIP", 3)};
  VectorSource src(r);
  int calls = 0;
  ForEachMatch(src, "A.ZIP", [&](int32_t, const formats::FileListRecord& rec, const std::string&) {
    EXPECT_EQ(rec.directoryNumber, 2);
    ++calls;
    return false;
  });
  EXPECT_EQ(calls, 1);
}

TEST(IndexSearch, BisectionEndsForUnsortedAndEmptyLists) {
  VectorSource empty({});
  // The result is the place where the name would belong, up to one past the last record: 1 for an
  // empty list, at most 1001 for 1000 records.
  EXPECT_EQ(FirstRecordFrom(empty, "A"), 1);
  EXPECT_TRUE(Hits(empty, "*.*").empty());
  std::vector<formats::FileListRecord> garbage;
  // The factor scatters the letters, A, P, E and so on, so the list is in no useful order.
  for (int i = 0; i < 1000; ++i)
    garbage.push_back(formats::FileListRecord::Make(
        std::string(1, static_cast<char>('A' + (i * 7919) % 26)) + ".ZIP", 1));
  VectorSource src(garbage);
  for (const char* p : {"A", "M", "Z", "", "ZZZZZZZZZZZZZ"}) {
    int32_t first = FirstRecordFrom(src, p);
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 1001);
  }
  // Five searches share this budget. Halving 1000 records takes about ten reads each, so the limit
  // also catches a search that stops halving.
  EXPECT_LT(src.reads, 100);
}

// One walk for all names without a literal beginning finds, for each, what
// its own search finds, in the same order, also past the records it keeps.
TEST(IndexSearch, OneWalkForLeadingWildcardsFindsWhatEachSearchFinds) {
  // The names are entered three times, with directories 0, 1 and 2, so the walk has to skip the
  // first copy just as the single search does.
  std::vector<formats::FileListRecord> r;
  std::vector<std::string> names = {"A.ZIP",  "AB.ARJ", "B.ZIP", "README", "README.TXT",
                                    "X1.Q01", "X2.Q01", "Y.Q02", "Z.ZIP",  "ZZ.ZIP"};
  for (int copy = 0; copy < 3; ++copy)
    for (const auto& n : names)
      r.push_back(formats::FileListRecord::Make(n, static_cast<int16_t>(copy)));
  // Names as a damaged list may hold them: lower case, tabs and blanks
  // around, a NUL, a negative directory number.
  for (std::string raw : {std::string(" a.zip\t    "), std::string("\tq\tr.Q01  "),
                          std::string("C.ZIP\0XX.ZIP"), std::string("            ")}) {
    formats::FileListRecord odd = formats::FileListRecord::Make("X", 4);
    // The name is set directly on the record so that its blanks, tabs and lower case do not depend
    // on what Make does with them.
    odd.name = raw;
    r.push_back(odd);
  }
  r.push_back(formats::FileListRecord::Make("NEG.ZIP", -2));
  std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  VectorSource src(r);
  const std::vector<std::string> patterns = {"*.ZIP", "*.Q01", "?.ZIP", "*",
                                             "*.*",   "*.T?T", "*B.*",  "*.NONE"};
  // Keeping 1 or 2 records is too few for patterns such as *.ZIP, while 4096 is more than the
  // whole list holds; the results must be the same either way.
  for (size_t keep : {size_t{1}, size_t{2}, size_t{4096}}) {
    LeadingWildcardMatches walk;
    walk.Scan(src, patterns, keep);
    for (const std::string& p : patterns) {
      SCOPED_TRACE(p + " keep " + std::to_string(keep));
      // Holds tells that the pattern was part of the scan, not that it has matches: it is true for
      // *.NONE as well.
      EXPECT_TRUE(walk.Holds(p));
      std::vector<std::pair<int32_t, std::string>> own, shared;
      ForEachMatch(src, p, [&](int32_t k, const formats::FileListRecord&, const std::string& n) {
        // The record number is compared too, since the same name stands in several records.
        own.emplace_back(k, n);
        return true;
      });
      walk.ForEachMatch(src, p,
                        [&](int32_t k, const formats::FileListRecord&, const std::string& n) {
                          shared.emplace_back(k, n);
                          return true;
                        });
      EXPECT_EQ(shared, own);
      // A search stopped by its caller stops there.
      int calls = 0;
      walk.ForEachMatch(src, p, [&](int32_t, const formats::FileListRecord&, const std::string&) {
        return ++calls < 2;
      });
      // The callback stops at its second call; a pattern with fewer matches gives fewer calls, and
      // *.NONE gives none.
      EXPECT_EQ(calls, std::min<int>(2, static_cast<int>(own.size())));
    }
  }
}

TEST(IndexSearch, ProbesLogarithmically) {
  std::vector<std::string> names;
  // Starting at 100000 gives every number six digits, so all names have the same length.
  for (int i = 0; i < 100000; ++i) names.push_back("F" + std::to_string(100000 + i) + ".ZIP");
  VectorSource src = Sorted(names);
  src.reads = 0;
  EXPECT_EQ(Hits(src, "F150000.ZIP"), (std::vector<std::string>{"F150000.ZIP"}));
  // Halving 100000 records takes about 17 reads; the rest of the limit is room for reading the
  // match and the record that ends the search.
  EXPECT_LT(src.reads, 25);
}

}  // namespace
}  // namespace requests
