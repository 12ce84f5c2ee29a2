// The in-memory record sort on its bulk and record-by-record paths, keys of
// every length, and the order of records with equal keys.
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

#include "platform/testing.h"
#include "shared/record_sort.h"

namespace shared {
namespace {

class SortBulkTest : public ::testing::Test {
 protected:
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
  std::mt19937 random(seed);
  const char alphabet[] = {'A', 'B', '\x7f', '\x80', '\xff'};
  auto inKey = [&](size_t at) { return at >= keyStart - 1 && at < keyStart - 1 + keyLen; };
  std::vector<std::string> records;
  for (size_t i = 0; i < count; ++i) {
    std::string r(recLen, '.');
    for (size_t k = 0; k < keyLen; ++k) {
      bool drawn = k == 0 || k + 2 >= keyLen;
      r[keyStart - 1 + k] = drawn ? alphabet[random() % sizeof alphabet] : 'K';
    }
    std::string digits = std::to_string(i);
    size_t put = recLen;
    for (size_t d = digits.size(); d-- > 0;) {
      while (put > 0 && inKey(put - 1)) --put;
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
  std::vector<int16_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int16_t>(i + 1);
  std::sort(order.begin(), order.end(), [&](int16_t a, int16_t b) {
    return std::memcmp(records[a - 1].data() + keyStart - 1, records[b - 1].data() + keyStart - 1,
                       keyLen) < 0;
  });
  std::vector<std::string> out;
  for (int16_t n : order) out.push_back(records[n - 1]);
  return out;
}

std::string Join(const std::vector<std::string>& records) {
  std::string out;
  for (const auto& r : records) out += r;
  return out;
}

TEST_F(SortBulkTest, KeysOfEveryLengthAndTheirTies) {
  const struct {
    size_t keyStart, keyLen, recLen, count;
  } cases[] = {{1, 12, 16, 1500}, {1, 1, 4, 700},   {3, 8, 16, 900},  {1, 9, 12, 900},
               {5, 16, 24, 1000}, {1, 17, 20, 800}, {2, 40, 48, 600}, {1, 13, 13, 300}};
  unsigned seed = 1;
  for (const auto& c : cases) {
    auto records = MakeRecords(c.count, c.keyStart, c.keyLen, c.recLen, seed++);
    WriteFile("RUN.001", Join(records) + "TL");  // a partial record stays at the end
    int16_t done = 0;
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
  constexpr size_t kRecLen = 1024, kCount = 16500;
  ASSERT_GT(kRecLen * kCount, size_t{16} << 20);
  auto records = MakeRecords(kCount, 1, 12, kRecLen, 99);
  WriteFile("BIG.001", Join(records));
  int16_t done = 0;
  SortRecordFile("C:\\BIG.001", 1, 12, int16_t(kRecLen), done);
  EXPECT_EQ(done, -1);
  EXPECT_TRUE(ReadFile("BIG.001") == Join(ReferenceOrder(records, 1, 12)));
  EXPECT_EQ(Listing(), std::vector<std::string>{"BIG.001"});
}

}  // namespace
}  // namespace shared
