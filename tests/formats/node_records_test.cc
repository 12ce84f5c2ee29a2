/*
 * Pins the bytes of a 63-byte limit record and a 219-byte statistics record by parsing images made
 * by hand and writing them back, then tests the arithmetic on the statistics. Parsed text fields
 * keep their padding, and unused bytes are carried along, so writing gives back what was read. The
 * statistics hold calls, kilobytes, minutes and files for today, the month and in total. AddCall
 * and AddKilobytes raise these with sums that stop at the field's limit, and a mode tells them
 * whether today already includes the usage.
 */
#include "formats/node_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/field.h"
#include "support/hexdiff.h"
#include "test_bytes.h"

namespace formats {
namespace {

using formats_test::Image;

TEST(NodeLimitRecord, ReadsAndWritesTheHandMadeRecord) {
  Image img(63);
  img.Fill(0, 20, ' ').Text(0, "*SECURED *LINKS");
  img.Fill(20, 23, ' ').Text(20, "0:0/0");
  img.At(43, {'H', 0x00});
  img.At(45, {0x03, 0x00});
  img.At(47, {0x70, 0x11, 0x01, 0x00});  // 70000
  img.At(51, {0x1E, 0x00});
  img.At(53, {0x0A, 0x00});
  img.At(55, {0x40, 0x0D, 0x03, 0x00});  // 200000
  img.At(59, {0x78, 0x00});
  img.At(61, {0xFF, 0x7F});  // 32767
  auto r = NodeLimitRecord::Parse(img.b);
  // The parsed name still has its blanks up to 20 characters, so it is cleaned before the
  // comparison.
  EXPECT_EQ(CleanBlankNul(r.name), NodeLimitRecord::kSecuredLinksName);
  EXPECT_EQ(CleanBlankNul(r.address), "0:0/0");
  EXPECT_EQ(r.mailFlavour, 'H');
  EXPECT_EQ(r.callsPerDay, 3);
  EXPECT_EQ(r.kbPerCall, 70000);
  EXPECT_EQ(r.minutesPerCall, 30);
  EXPECT_EQ(r.filesPerCall, 10);
  EXPECT_EQ(r.kbPerDay, 200000);
  EXPECT_EQ(r.minutesPerDay, 120);
  EXPECT_EQ(r.filesPerDay, 32767);
  EXPECT_TRUE(testsupport::SameBytes(img.b, r.Bytes()));
}

// The limit record's table names every field once and covers the record end
// to end, each field right after the one before.
TEST(NodeLimitRecord, FieldTableCoversTheWholeRecordInOrder) {
  formats_test::TableSpan<NodeLimitRecord> span;
  VisitLimitFields(span);
  EXPECT_TRUE(span.ordered);
  // next is the offset behind the last field visited, so equality with the record size shows that
  // no bytes are left over at the end.
  EXPECT_EQ(span.next, static_cast<size_t>(NodeLimitRecord::kSize));
  EXPECT_TRUE(span.twice.empty());
  EXPECT_EQ(span.order, (std::vector<std::string>{"name", "address", "mailFlavour", "callsPerDay",
                                                  "kbPerCall", "minutesPerCall", "filesPerCall",
                                                  "kbPerDay", "minutesPerDay", "filesPerDay"}));
}

TEST(NodeLimitRecord, NewRecordIsZerosButForTheFieldsSet) {
  NodeLimitRecord r;
  r.name = "Joe";
  r.filesPerDay = 7;
  Image expected(63);
  // The short name is padded with blanks when written, but the address, which was not set, stays
  // NUL bytes instead of becoming blanks.
  expected.Fill(0, 20, ' ').Text(0, "Joe");
  expected.At(61, {0x07, 0x00});
  EXPECT_TRUE(testsupport::SameBytes(expected.b, r.Bytes()));
}

// The twelve counters all hold different values, so two swapped offsets show up when the fields
// are read. The unused ranges are filled with non-zero bytes for the round trip, where zeros could
// not reveal that they had been dropped.
Image HandMadeStats() {
  Image img(219);
  img.Fill(0, 20, ' ').Text(0, "Jane Caller");
  img.Fill(20, 25, ' ').Text(20, "2:240/5.7");
  img.At(45, {0x02, 0x00});
  img.At(47, {0x00, 0x04, 0x00, 0x00});  // 1024
  img.At(51, {0x05, 0x00});
  img.At(53, {0x03, 0x00});
  img.At(55, {0x0C, 0x00});
  img.At(57, {0x00, 0x00, 0x01, 0x00});  // 65536
  img.At(61, {0x2D, 0x00});
  img.At(63, {0x1F, 0x00});
  img.At(65, {0xE8, 0x03});              // 1000
  img.At(67, {0xFF, 0xFF, 0xFF, 0x7F});  // 2147483647
  img.At(71, {0x00, 0x80});              // -32768
  img.At(73, {0x64, 0x00});
  img.Text(75, "01-02-1995");
  img.Text(85, "Y").Text(86, "N").Text(87, "Y");
  img.Fill(88, 12, ' ').Text(88, "REQUEST");
  img.Text(100, "N");
  img.At(101, {0xF6, 0xFF});  // -10
  img.At(103, {0xAB, 0xCD});  // unused, kept
  img.At(105, {0x14, 0x00});
  img.At(107, {0x05, 0x00});
  img.Text(109, "05-20-1995");
  img.Fill(119, 8, ' ').Text(119, "NOPW");
  img.Fill(127, 92, 0x77);  // unused, kept
  return img;
}

TEST(NodeStatsRecord, ReadsEveryFieldAtItsOffset) {
  auto r = NodeStatsRecord::Parse(HandMadeStats().b);
  EXPECT_EQ(CleanBlankNul(r.name), "Jane Caller");
  EXPECT_EQ(CleanBlankNul(r.address), "2:240/5.7");
  EXPECT_EQ(r.callsToday, 2);
  EXPECT_EQ(r.kbToday, 1024);
  EXPECT_EQ(r.minutesToday, 5);
  EXPECT_EQ(r.filesToday, 3);
  EXPECT_EQ(r.callsMonth, 12);
  EXPECT_EQ(r.kbMonth, 65536);
  EXPECT_EQ(r.minutesMonth, 45);
  EXPECT_EQ(r.filesMonth, 31);
  EXPECT_EQ(r.callsTotal, 1000);
  EXPECT_EQ(r.kbTotal, 2147483647);
  EXPECT_EQ(r.minutesTotal, -32768);
  EXPECT_EQ(r.filesTotal, 100);
  EXPECT_EQ(r.firstCallDate, "01-02-1995");
  EXPECT_EQ(r.ticFlag, "Y");
  EXPECT_EQ(r.filesBbsFlag, "N");
  EXPECT_EQ(r.crcFlag, "Y");
  // Text fields are compared at full width here: seven letters and five blanks fill the 12 bytes.
  EXPECT_EQ(r.ticArea, "REQUEST     ");
  EXPECT_EQ(r.noReportFlag, "N");
  EXPECT_EQ(r.allowance, -10);
  EXPECT_EQ(r.lastCallDay, 20);
  EXPECT_EQ(r.lastCallMonth, 5);
  EXPECT_EQ(r.lastCallDate, "05-20-1995");
  EXPECT_EQ(r.ticPassword, "NOPW    ");
  EXPECT_FALSE(r.IsPurged());
}

TEST(NodeStatsRecord, RoundTripKeepsTheUnusedBytes) {
  Image img = HandMadeStats();
  // Comparing whole images covers the bytes at 103 and from 127 on, which have no named field to
  // check.
  EXPECT_TRUE(testsupport::SameBytes(img.b, NodeStatsRecord::Parse(img.b).Bytes()));
}

TEST(NodeStatsRecord, NewRecordIsZerosButForTheFieldsSet) {
  NodeStatsRecord r;
  r.name = "Bob";
  r.address = "1:2/3";
  r.ticArea = "REQUEST";
  r.callsToday = 1;
  Image expected(219);
  expected.Fill(0, 20, ' ').Text(0, "Bob");
  expected.Fill(20, 25, ' ').Text(20, "1:2/3");
  expected.Fill(88, 12, ' ').Text(88, "REQUEST");
  expected.At(45, {0x01, 0x00});
  EXPECT_TRUE(testsupport::SameBytes(expected.b, r.Bytes()));
}

TEST(NodeStatsRecord, ClearTodayKeepsTheMonthAndTheTotal) {
  NodeStatsRecord r = NodeStatsRecord::Parse(HandMadeStats().b);
  r.ClearToday();
  EXPECT_EQ(r.callsToday, 0);
  EXPECT_EQ(r.kbToday, 0);
  EXPECT_EQ(r.minutesToday, 0);
  EXPECT_EQ(r.filesToday, 0);
  Image expected = HandMadeStats();
  // Today's four counters lie together at offsets 45 to 54. Only these are zeroed in the expected
  // image, so a change anywhere else in the record makes the comparison fail.
  expected.At(45, {0, 0}).At(47, {0, 0, 0, 0}).At(51, {0, 0}).At(53, {0, 0});
  EXPECT_TRUE(testsupport::SameBytes(expected.b, r.Bytes()));
}

// The mark is the bytes 254, 32, 254 at the start of the name. What follows them does not matter:
// NULs in the first record, blanks in the second.
TEST(NodeStatsRecord, PurgeMark) {
  Image img(219);
  img.At(0, {254, 32, 254});
  EXPECT_TRUE(NodeStatsRecord::Parse(img.b).IsPurged());
  NodeStatsRecord r = NodeStatsRecord::Parse(HandMadeStats().b);
  r.MarkPurged();
  EXPECT_TRUE(r.IsPurged());
  // Marking overwrites the whole 20-byte name, three bytes of mark and 17 blanks, so the caller's
  // name is gone afterwards while the counters remain.
  EXPECT_EQ(r.name, std::string("\xFE \xFE") + std::string(17, ' '));
  EXPECT_EQ(r.kbTotal, NodeStatsRecord::Parse(HandMadeStats().b).kbTotal);
}

// The counters of a record after one call, as {calls, kb, minutes, files}
// of today, the month and in total.
struct Counters {
  // These are wider than the record's fields, so the one type serves for the 16-bit and the 32-bit
  // counters alike.
  int64_t calls, kb, minutes, files;
  bool operator==(const Counters&) const = default;
};
Counters TodayOf(const NodeStatsRecord& r) {
  return {r.callsToday, r.kbToday, r.minutesToday, r.filesToday};
}
Counters MonthOf(const NodeStatsRecord& r) {
  return {r.callsMonth, r.kbMonth, r.minutesMonth, r.filesMonth};
}
Counters TotalOf(const NodeStatsRecord& r) {
  return {r.callsTotal, r.kbTotal, r.minutesTotal, r.filesTotal};
}

// The casts narrow to the field widths, so starting values must fit 16 bits, or 32 bits for the
// kilobytes; a larger one would silently become another number.
NodeStatsRecord WithCounters(Counters today, Counters month, Counters total) {
  NodeStatsRecord r;
  r.callsToday = int16_t(today.calls), r.kbToday = int32_t(today.kb);
  r.minutesToday = int16_t(today.minutes), r.filesToday = int16_t(today.files);
  r.callsMonth = int16_t(month.calls), r.kbMonth = int32_t(month.kb);
  r.minutesMonth = int16_t(month.minutes), r.filesMonth = int16_t(month.files);
  r.callsTotal = int16_t(total.calls), r.kbTotal = int32_t(total.kb);
  r.minutesTotal = int16_t(total.minutes), r.filesTotal = int16_t(total.files);
  return r;
}

// AlreadyCounted does more than leave today alone: the call count is not raised for the month or
// the total either, while kilobytes, minutes and files are still added there. In the second case
// the month goes from 3 calls and 30 KB to 3 calls and 35 KB.
TEST(NodeStatsRecord, AddCallCountsTheCallAndItsUsage) {
  using Today = NodeStatsRecord::Today;
  struct Case {
    const char* what;
    Counters today, month, total;
    // The usage is given as kilobytes, minutes, files: {5, 4, 2} turns today's {1, 10, 2, 1} into
    // {2, 15, 6, 3}, the call itself adding the 1.
    CallUsage usage;
    Today mode;
    Counters todayAfter, monthAfter, totalAfter;
  };
  // The third case adds nothing, yet today's counters are brought into range: at least one call,
  // and no negative kilobytes, minutes or files. In the last one 2147483000 + 1000 would overflow
  // 32 bits and stops at 2147483647; a count of 32767 calls likewise stays where it is.
  const Case cases[] = {
      {"a call added everywhere",
       {1, 10, 2, 1},
       {3, 30, 6, 3},
       {9, 90, 18, 9},
       {5, 4, 2},
       Today::Add,
       {2, 15, 6, 3},
       {4, 35, 10, 5},
       {10, 95, 22, 11}},
      {"today already holds the call",
       {2, 15, 6, 3},
       {3, 30, 6, 3},
       {9, 90, 18, 9},
       {5, 4, 2},
       Today::AlreadyCounted,
       {2, 15, 6, 3},
       {3, 35, 10, 5},
       {9, 95, 22, 11}},
      {"today's counters kept in range",
       {0, -7, -1, -2},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0},
       Today::AlreadyCounted,
       {1, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0}},
      {"sums stop at the field's limits",
       {32767, 2147483000, 32767, 32767},
       {32767, 0, 0, 0},
       {32767, 0, 0, 0},
       {1000, 1, 1},
       Today::Add,
       {32767, 2147483647, 32767, 32767},
       {32767, 1000, 1, 1},
       {32767, 1000, 1, 1}},
  };
  for (const Case& c : cases) {
    NodeStatsRecord r = WithCounters(c.today, c.month, c.total);
    r.AddCall(c.usage, c.mode);
    EXPECT_TRUE(TodayOf(r) == c.todayAfter) << c.what;
    EXPECT_TRUE(MonthOf(r) == c.monthAfter) << c.what;
    EXPECT_TRUE(TotalOf(r) == c.totalAfter) << c.what;
  }
}

// Unlike AddCall, this does not lift negative counters to zero: -7 + 2 stays -5. AlreadyCounted
// leaves today's kilobytes as they are, while the month still grows from 30 to 35.
TEST(NodeStatsRecord, AddKilobytesTouchesOnlyTheKilobytes) {
  using Today = NodeStatsRecord::Today;
  struct Case {
    const char* what;
    Counters today;
    int32_t kb;
    Today mode;
    int64_t kbTodayAfter, kbMonthAfter;
  };
  const Case cases[] = {
      {"added everywhere", {1, 10, 2, 1}, 5, Today::Add, 15, 35},
      {"today left alone", {1, 10, 2, 1}, 5, Today::AlreadyCounted, 10, 35},
      {"today's counters not put in range", {0, -7, -1, -2}, 2, Today::Add, -5, 32},
      {"a sum stops at the field's limit",
       {0, 2147483000, 0, 0},
       1000,
       Today::Add,
       2147483647,
       1030},
  };
  for (const Case& c : cases) {
    // Month and total start the same in each case, so the expected month is 30 plus the kilobytes
    // added.
    NodeStatsRecord r = WithCounters(c.today, {3, 30, 6, 3}, {9, 90, 18, 9});
    r.AddKilobytes(c.kb, c.mode);
    EXPECT_EQ(r.kbToday, c.kbTodayAfter) << c.what;
    EXPECT_EQ(r.kbMonth, c.kbMonthAfter) << c.what;
    EXPECT_EQ(r.kbTotal, 90 + c.kb) << c.what;
    // The kilobytes are set to 0 on both sides to take them out of the comparison; today's other
    // three counters must be exactly what they were.
    EXPECT_TRUE((Counters{r.callsToday, 0, r.minutesToday, r.filesToday} ==
                 Counters{c.today.calls, 0, c.today.minutes, c.today.files}))
        << c.what;
  }
}

}  // namespace
}  // namespace formats
