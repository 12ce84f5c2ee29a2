/*
 * Checks how [task N] and [node] sections become fixed-size binary records and how those records
 * turn back into text. Sources are short strings passed to MakeSetup or MakeLimits; the resulting
 * bytes are checked at fixed offsets or parsed with the record types of formats. Where a test goes
 * round, the shown text is made again and must give the same result. Error texts, where compared,
 * are matched whole, line number included.
 */
#include "zovcfg/record_sections.h"

#include <gtest/gtest.h>

#include "formats/node_records.h"
#include "formats/setup_record.h"
#include "test_sources.h"

namespace zovcfg {
namespace {

using zovcfg_test::Limits;
using zovcfg_test::Str;

TEST(ZovCfgSetup, MakesRecordsAtTheirOffsets) {
  Result r = MakeSetup(
      "# two tasks\n"
      "[task 1]\n"
      "logFile = C:\\FIDO\\ZOVIX.LOG\n"
      "kbPerDay = 70000\n"
      "cdDrive2 = F:\n"
      "allowanceCheck = Y\n"
      "\n"
      "[task 3]\n"
      "callsPerDay = -1\n");
  ASSERT_TRUE(r.ok) << r.error;
  // Records follow one another without a gap for the missing task 2, so task 3 starts at offset
  // 1880.
  ASSERT_EQ(r.bytes.size(), 2u * 1880);
  EXPECT_EQ(r.bytes[0], 1);
  EXPECT_EQ(Str(r.bytes, 82, 17), "C:\\FIDO\\ZOVIX.LOG");
  EXPECT_EQ(r.bytes[82 + 17], ' ');
  // Numbers are stored low byte first.
  EXPECT_EQ(r.bytes[1472], 0x70);  // 70000 = 0x11170
  EXPECT_EQ(r.bytes[1473], 0x11);
  EXPECT_EQ(r.bytes[1474], 0x01);
  EXPECT_EQ(Str(r.bytes, 470, 2), "F:");
  EXPECT_EQ(r.bytes[1686], 'Y');
  EXPECT_EQ(r.bytes[162], 0) << "fields not given stay binary zeros";
  EXPECT_EQ(r.bytes[1880], 3);
  // -1 fills both bytes of the 16-bit field.
  EXPECT_EQ(r.bytes[1880 + 1462], 0xFF);
  EXPECT_EQ(r.bytes[1880 + 1463], 0xFF);
}

TEST(ZovCfgSetup, ShowReadsBackWhatMakeWrote) {
  Result made = MakeSetup("[task 2]\nsystemName = Test BBS\nfilesPerCall = 12\ncdDrive1 = E:\n");
  ASSERT_TRUE(made.ok);
  Result shown = ShowSetup(made.bytes);
  ASSERT_TRUE(shown.ok);
  EXPECT_NE(shown.text.find("[task 2]\n"), std::string::npos);
  EXPECT_NE(shown.text.find("systemName = Test BBS\n"), std::string::npos);
  EXPECT_NE(shown.text.find("cdDrive1 = E:\n"), std::string::npos);
  Result again = MakeSetup(shown.text);
  ASSERT_TRUE(again.ok) << again.error;
  Result shownAgain = ShowSetup(again.bytes);
  EXPECT_EQ(shownAgain.text, shown.text);
}

// The directories of a task record end in a backslash (a host path in a
// slash), since the programs put a file name right behind them: a work
// directory C:\ZOVWORK would send a disc's CDFILE.ZIP as C:\ZOVWORKC.ZIP.
TEST(ZovCfgSetup, DirectoriesEndInABackslash) {
  // A bare drive C: gets its backslash too, a path with slashes gets a slash, an ending already
  // there is not doubled, and an empty value stays empty instead of becoming a root directory.
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {
      {"C:\\ZOVWORK", "C:\\ZOVWORK\\"},      {"C:\\ZOVWORK\\", "C:\\ZOVWORK\\"},     {"C:", "C:\\"},
      {"/srv/fido/work", "/srv/fido/work/"}, {"/srv/fido/work/", "/srv/fido/work/"}, {"", ""},
  };
  for (const auto& c : cases) {
    for (const char* field : {"workDir", "holdDir"}) {
      Result r = MakeSetup(std::string("[task 1]\n") + field + " = " + c.given + "\n");
      ASSERT_TRUE(r.ok) << field << " " << c.given << ": " << r.error;
      formats::SetupRecord rec = formats::SetupRecord::Parse(formats::ByteSpan(r.bytes));
      // CleanBlankNul takes the field's padding off before the comparison.
      EXPECT_EQ(formats::CleanBlankNul(field == std::string("workDir") ? rec.workDir : rec.holdDir),
                c.stored)
          << field << " " << c.given;
    }
  }
  // The backslash counts towards the field's 64 characters.
  Result full = MakeSetup("[task 1]\nworkDir = C:\\" + std::string(61, 'W') + "\n");
  EXPECT_FALSE(full.ok);
  EXPECT_EQ(full.error, "line 2: 'workDir' holds at most 64 characters (with its final \\)");
}

TEST(ZovCfgSetup, Errors) {
  // Field names match case exactly, so logfile is not logFile. The last source has no section at
  // all, so its error carries no line number.
  struct Case {
    const char* source;
    const char* error;
  } cases[] = {
      {"logFile = X\n", "line 1: a field before the first [task N]"},
      {"[task x]\n", "line 1: expected a header [task N]"},
      {"[task 1]\nlogfile = X\n", "line 2: unknown field 'logfile'"},
      {"[task 1]\ncallsPerDay = 40000\n",
       "line 2: 'callsPerDay' needs a number from -32768 to 32767"},
      {"[task 1]\nallowanceCheck = YES\n", "line 2: 'allowanceCheck' holds at most 1 characters"},
      {"[task 1]\ncdDrive11 = E:\n", "line 2: unknown field 'cdDrive11'"},
      {"[task 1]\njust words\n", "line 2: expected name = value"},
      {"# nothing\n", "no [task N] section"},
  };
  for (const auto& c : cases) {
    Result r = MakeSetup(c.source);
    EXPECT_FALSE(r.ok) << c.source;
    EXPECT_EQ(r.error, c.error) << c.source;
  }
}

TEST(ZovCfgLimits, NodeRecords) {
  // Limits(100000) changes only kbPerDay, to a value too large for 16 bits.
  Result r =
      MakeLimits("[node]\nname = *SECURED *LINKS\naddress = 0:0/0\n" + Limits() +
                 "[node]\nname = Joe Sysop\naddress = 2:246/10\nflavour = H\n" + Limits(100000));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.bytes.size(), 2u * 63);
  auto second = formats::NodeLimitRecord::Parse(formats::ByteSpan(r.bytes.data() + 63, 63));
  // Parse keeps the blanks that fill the name to 20 and the address to 23 characters.
  EXPECT_EQ(second.name, "Joe Sysop           ");
  EXPECT_EQ(second.address, "2:246/10               ");
  EXPECT_EQ(second.mailFlavour, 'H');
  EXPECT_EQ(second.kbPerDay, 100000);
  Result shown = ShowLimits(r.bytes);
  Result again = MakeLimits(shown.text);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.bytes, r.bytes);
  EXPECT_FALSE(MakeLimits("[node]\nflavour = HH\n" + Limits()).ok);
}

// Every limit that a [node] section names lands at its offset in the
// 63-byte record, and show lists the fields in the record's order.
TEST(ZovCfgLimits, FieldsLieAtTheirOffsets) {
  Result r = MakeLimits(
      "[node]\nname = Joe Sysop\naddress = 2:246/10.1\nflavour = C\n"
      "callsPerDay = 3\nkbPerCall = 70000\nminutesPerCall = 30\nfilesPerCall = 10\n"
      "kbPerDay = 200000\nminutesPerDay = 120\nfilesPerDay = 32767\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.bytes.size(), 63u);
  // The fields adjoin: name and address take offsets 0 to 42, the flavour two bytes at 43, then
  // come the limits, four bytes for the two kilobyte fields and two for the others. Low bytes come
  // first: 200000 is 0x30D40 and is stored as 40 0D 03 00.
  struct Field {
    size_t offset;
    std::vector<uint8_t> bytes;
  } fields[] = {
      {43, {'C', 0x00}},  {45, {0x03, 0x00}}, {47, {0x70, 0x11, 0x01, 0x00}},
      {51, {0x1E, 0x00}}, {53, {0x0A, 0x00}}, {55, {0x40, 0x0D, 0x03, 0x00}},
      {59, {0x78, 0x00}}, {61, {0xFF, 0x7F}},
  };
  EXPECT_EQ(Str(r.bytes, 0, 20), "Joe Sysop           ");
  EXPECT_EQ(Str(r.bytes, 20, 23), "2:246/10.1             ");
  for (const auto& f : fields)
    EXPECT_EQ(std::vector<uint8_t>(r.bytes.begin() + static_cast<long>(f.offset),
                                   r.bytes.begin() + static_cast<long>(f.offset + f.bytes.size())),
              f.bytes)
        << "at " << f.offset;
  Result shown = ShowLimits(r.bytes);
  ASSERT_TRUE(shown.ok);
  // The flavour comes last in the text although it lies before the limits in the record.
  EXPECT_EQ(shown.text,
            "[node]\nname = Joe Sysop\naddress = 2:246/10.1\ncallsPerDay = 3\n"
            "kbPerCall = 70000\nminutesPerCall = 30\nfilesPerCall = 10\nkbPerDay = 200000\n"
            "minutesPerDay = 120\nfilesPerDay = 32767\nflavour = C\n");
  EXPECT_EQ(MakeLimits("[node]\nmailFlavour = 67\n" + Limits()).error,
            "line 2: unknown field 'mailFlavour'");
  EXPECT_EQ(MakeLimits("[node]\nname = " + std::string(21, 'x') + "\n" + Limits()).error,
            "line 2: 'name' holds at most 20 characters");
}

}  // namespace
}  // namespace zovcfg
