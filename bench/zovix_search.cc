// The index search of zovix on its own: a plain name and a wildcard looked
// up by bisection in a sorted list of 1,000,000 records held in memory, and
// the DOS wildcard match of one name.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/index_records.h"
#include "requests/search.h"
#include "requests/wildcard.h"

namespace {

// Holds its records in a vector, filled and sorted by the constructor and unchanged afterwards, so
// reading a record touches no file.
class MemoryList : public requests::FileListSource {
 public:
  explicit MemoryList(size_t n) {
    std::vector<std::string> names;
    names.reserve(n);
    char b[16];
    for (size_t i = 0; i < n; ++i) {
      // Three letters, five digits and ".ZIP" make exactly the 12 characters of the name field: i
      // = 27 gives "BBA00027.ZIP". The letters repeat after 17,576 names and the digits after
      // 100,000, but not both together within a million, so no name occurs twice.
      std::snprintf(b, sizeof b, "%c%c%c%05zu.ZIP", 'A' + static_cast<int>(i % 26),
                    'A' + static_cast<int>(i / 26 % 26), 'A' + static_cast<int>(i / 676 % 26),
                    i % 100000);
      names.push_back(b);
    }
    // The generated names are not in order, and bisection needs them ascending.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) records_.push_back(formats::FileListRecord::Make(name, 1));
  }
  int32_t Count() override { return static_cast<int32_t>(records_.size()); }
  // Record numbers run from 1 to Count(); 0 would wrap to a huge index, and nothing checks for it.
  formats::FileListRecord Read(int32_t n) override { return records_[static_cast<size_t>(n - 1)]; }

 private:
  std::vector<formats::FileListRecord> records_;
};

MemoryList& List() {
  // Built on the first call and then shared. The benchmarks call List() before their timed loop,
  // which keeps the building out of the measurement.
  static MemoryList list(1000000);
  return list;
}

void BM_PlainName(benchmark::State& state) {
  MemoryList& list = List();
  for (auto _ : state) {
    int hits = 0;
    requests::ForEachMatch(
        list, "QKA12345.ZIP",
        [&](int32_t, const formats::FileListRecord&, const std::string&) { return ++hits, true; });
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_PlainName);

void BM_Wildcard(benchmark::State& state) {
  MemoryList& list = List();
  for (auto _ : state) {
    int hits = 0;
    // The callback returns false at the twentieth hit, where the plain-name one returns true each
    // time.
    requests::ForEachMatch(
        list, "QKA1234?.*",
        [&](int32_t, const formats::FileListRecord&, const std::string&) { return ++hits < 20; });
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_Wildcard);

void BM_WildcardMatch(benchmark::State& state) {
  for (auto _ : state) {
    std::string result;
    formats::WildcardMatch("F?L*X.Z*", "FILEONEX.ZIP", result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_WildcardMatch);

}  // namespace

BENCHMARK_MAIN();
