/*
 * Runs Make and Show through their Kind argument and checks what they refuse. The first test feeds
 * Make sources that are incomplete or give something twice and compares the whole error text. The
 * second makes one valid file of each kind but Packet, then offers each to Show under a wrong kind
 * and finally under its own.
 */
#include "zovcfg/zovcfg.h"

#include <gtest/gtest.h>

#include "test_sources.h"

namespace zovcfg {
namespace {

using zovcfg_test::Limits;

// A section that leaves a limit out, a field or a section given twice: the
// file is refused with the line, never made with a silent 0 or a lost value.
TEST(ZovCfg, RefusesWhatWouldBeSilentlyWrong) {
  struct Case {
    Kind kind;
    std::string source;
    std::string error;
  } cases[] = {
      {Kind::Limits, "# limits\n[node]\nname = Joe\naddress = 2:246/10\nfilesPerCall = 5\n",
       "line 2: this section lacks callsPerDay, kbPerCall, minutesPerCall, kbPerDay, "
       "minutesPerDay, "
       "filesPerDay (a limit left out would be 0 and refuse the node)"},
      {Kind::Limits, "[node]\nname = Joe\naddress = 2:246/10\n" + Limits() + "[node]\nname = Ann\n",
       "line 11: this section lacks callsPerDay, kbPerCall, minutesPerCall, filesPerCall, "
       "kbPerDay, "
       "minutesPerDay, filesPerDay (a limit left out would be 0 and refuse the node)"},
      {Kind::Limits,
       "[node]\nname = Joe\naddress = 2:246/10\n" + Limits() +
           "[node]\nname = Joe\naddress = 2:246/10\n" + Limits(),
       "line 11: [node] of Joe, 2:246/10 is given twice (first on line 1)"},
      {Kind::Setup, "[task 1]\nlogLevel = 2\nlogLevel = 1\n",
       "line 3: 'logLevel' is given twice in this section (first on line 2)"},
      {Kind::Setup, "[task 1]\ncdDrive1 = E:\ncdDrive1 = F:\n",
       "line 3: 'cdDrive1' is given twice in this section (first on line 2)"},
      {Kind::Setup, "[task 1]\nlogLevel = 2\n\n[task 1]\nlogLevel = 1\n",
       "line 4: [task 1] is given twice (first on line 1)"},
      {Kind::Messages, "1: yes\n1: no\n", "line 2: the text at 1 is given twice (first on line 1)"},
      {Kind::Template, "[record 2]\na\n[record 2]\nb\n",
       "line 3: [record 2] is given twice (first on line 1)"},
  };
  for (const auto& c : cases) {
    Result r = Make(c.kind, c.source);
    EXPECT_FALSE(r.ok) << c.source;
    EXPECT_EQ(r.error, c.error) << c.source;
  }
}

TEST(ZovCfg, ShowRefusesAFileOfAnotherKind) {
  Result setup = Make(Kind::Setup, "[task 1]\nlogLevel = 2\n");
  Result messages = Make(Kind::Messages, "1: yes\n");
  Result templ = Make(Kind::Template, "[record 1]\na\n");
  Result limits = Make(Kind::Limits, "[node]\nname = Joe\naddress = 2:246/10\n" + Limits());
  // The sizes in the errors below come from these files, so all four must be made first.
  ASSERT_TRUE(setup.ok && messages.ok && templ.ok && limits.ok);
  // The table refers to the bytes of the four results, which must outlive it. The 1880 bytes of
  // one task are no whole number of 63-byte records: 29 take 1827 and 30 take 1890.
  struct Case {
    Kind kind;
    const std::vector<uint8_t>& bytes;
    std::string error;
  } cases[] = {
      {Kind::Setup, messages.bytes, "not a file of 1880-byte [task N] records (2221 bytes)"},
      {Kind::Limits, setup.bytes, "not a file of 63-byte [node] records (1880 bytes)"},
      {Kind::Messages, templ.bytes, "not a messages.zov: it holds 2221 bytes, this file 3040"},
      {Kind::Template, limits.bytes,
       "not a TEMPLATE.ZOV: up to ten records of 304 bytes, this file 63 bytes"},
      {Kind::Packet, setup.bytes, "not a type-2 packet (packet type 0)"},
  };
  for (const auto& c : cases) {
    Result r = Show(c.kind, c.bytes);
    EXPECT_FALSE(r.ok) << c.error;
    EXPECT_EQ(r.error, c.error);
  }
  // The address tells which result is at hand and so which kind to show it as.
  for (const auto* good : {&setup, &limits})
    EXPECT_TRUE(Show(good == &setup ? Kind::Setup : Kind::Limits, good->bytes).ok);
  EXPECT_TRUE(Show(Kind::Messages, messages.bytes).ok);
  EXPECT_TRUE(Show(Kind::Template, templ.bytes).ok);
}

}  // namespace
}  // namespace zovcfg
