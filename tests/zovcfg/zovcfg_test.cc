#include "zovcfg/zovcfg.h"

#include <gtest/gtest.h>

#include "formats/node_records.h"
#include "formats/packet.h"
#include "formats/setup_record.h"

namespace zovcfg {
namespace {

std::string Str(const std::vector<uint8_t>& b, size_t off, size_t n) {
  return std::string(b.begin() + static_cast<long>(off), b.begin() + static_cast<long>(off + n));
}

TEST(ZovCfgSetup, MakesRecordsAtTheirOffsets) {
  Result r = Make(Kind::Setup,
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
  ASSERT_EQ(r.bytes.size(), 2u * 1880);
  EXPECT_EQ(r.bytes[0], 1);
  EXPECT_EQ(Str(r.bytes, 82, 17), "C:\\FIDO\\ZOVIX.LOG");
  EXPECT_EQ(r.bytes[82 + 17], ' ');
  EXPECT_EQ(r.bytes[1472], 0x70);  // 70000 = 0x11170
  EXPECT_EQ(r.bytes[1473], 0x11);
  EXPECT_EQ(r.bytes[1474], 0x01);
  EXPECT_EQ(Str(r.bytes, 470, 2), "F:");
  EXPECT_EQ(r.bytes[1686], 'Y');
  EXPECT_EQ(r.bytes[162], 0) << "fields not given stay binary zeros";
  EXPECT_EQ(r.bytes[1880], 3);
  EXPECT_EQ(r.bytes[1880 + 1462], 0xFF);
  EXPECT_EQ(r.bytes[1880 + 1463], 0xFF);
}

TEST(ZovCfgSetup, ShowReadsBackWhatMakeWrote) {
  Result made =
      Make(Kind::Setup, "[task 2]\nsystemName = Test BBS\nfilesPerCall = 12\ncdDrive1 = E:\n");
  ASSERT_TRUE(made.ok);
  Result shown = Show(Kind::Setup, made.bytes);
  ASSERT_TRUE(shown.ok);
  EXPECT_NE(shown.text.find("[task 2]\n"), std::string::npos);
  EXPECT_NE(shown.text.find("systemName = Test BBS\n"), std::string::npos);
  EXPECT_NE(shown.text.find("cdDrive1 = E:\n"), std::string::npos);
  Result again = Make(Kind::Setup, shown.text);
  ASSERT_TRUE(again.ok) << again.error;
  Result shownAgain = Show(Kind::Setup, again.bytes);
  EXPECT_EQ(shownAgain.text, shown.text);
}

// The directories of a task record end in a backslash (a host path in a
// slash), since the programs put a file name right behind them: a work
// directory C:\ZOVWORK would send a disc's CDFILE.ZIP as C:\ZOVWORKC.ZIP.
TEST(ZovCfgSetup, DirectoriesEndInABackslash) {
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {
      {"C:\\ZOVWORK", "C:\\ZOVWORK\\"},      {"C:\\ZOVWORK\\", "C:\\ZOVWORK\\"},     {"C:", "C:\\"},
      {"/srv/fido/work", "/srv/fido/work/"}, {"/srv/fido/work/", "/srv/fido/work/"}, {"", ""},
  };
  for (const auto& c : cases) {
    for (const char* field : {"workDir", "holdDir"}) {
      Result r = Make(Kind::Setup, std::string("[task 1]\n") + field + " = " + c.given + "\n");
      ASSERT_TRUE(r.ok) << field << " " << c.given << ": " << r.error;
      formats::SetupRecord rec = formats::SetupRecord::Parse(formats::ByteSpan(r.bytes));
      EXPECT_EQ(formats::CleanBlankNul(field == std::string("workDir") ? rec.workDir : rec.holdDir),
                c.stored)
          << field << " " << c.given;
    }
  }
  // The backslash counts towards the field's 64 characters.
  Result full = Make(Kind::Setup, "[task 1]\nworkDir = C:\\" + std::string(61, 'W') + "\n");
  EXPECT_FALSE(full.ok);
  EXPECT_EQ(full.error, "line 2: 'workDir' holds at most 64 characters (with its final \\)");
}

TEST(ZovCfgSetup, Errors) {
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
    Result r = Make(Kind::Setup, c.source);
    EXPECT_FALSE(r.ok) << c.source;
    EXPECT_EQ(r.error, c.error) << c.source;
  }
}

TEST(ZovCfgMessages, TextsLieAtTheirPositions) {
  Result r = Make(Kind::Messages,
                  "1: yes\n"
                  "21: \"Options:  \"\n"
                  "1531: not found\n"
                  "2161: too many matches\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.bytes.size(), 2221u);
  EXPECT_EQ(Str(r.bytes, 0, 10), "yes       ");
  EXPECT_EQ(Str(r.bytes, 20, 20), "Options:            ");
  EXPECT_EQ(Str(r.bytes, 1530, 9), "not found");
  EXPECT_EQ(Str(r.bytes, 2160, 16), "too many matches");
  EXPECT_EQ(r.bytes[2220], ' ');
  Result shown = Show(Kind::Messages, r.bytes);
  EXPECT_NE(shown.text.find("21: \"Options:            \"\n"), std::string::npos);
  EXPECT_NE(shown.text.find("1531: not found\n"), std::string::npos);
  Result again = Make(Kind::Messages, shown.text);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.bytes, r.bytes);

  EXPECT_EQ(Make(Kind::Messages, "2: x\n").error, "line 1: no text starts at position 2");
  EXPECT_EQ(Make(Kind::Messages, "1: eleven char\n").error,
            "line 1: the text at 1 holds at most 10 characters");
}

TEST(ZovCfgTemplate, MissingLinesAreLeftOut) {
  Result r = Make(Kind::Template,
                  "[record 1]\n"
                  "Hello @DSYSOP@\n"
                  "~\n"
                  "\n"
                  "[record 3]\n"
                  "Files: @NUM@\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.bytes.size(), 10u * 304);
  EXPECT_EQ(Str(r.bytes, 0, 14), "Hello @DSYSOP@");
  EXPECT_EQ(Str(r.bytes, 76, 76), std::string(76, ' ')) << "~ is an empty line";
  EXPECT_EQ(r.bytes[152], 1) << "lines not given begin with byte 1";
  EXPECT_EQ(r.bytes[304], 1) << "a record not given is left out whole";
  EXPECT_EQ(Str(r.bytes, 608, 12), "Files: @NUM@");
  Result shown = Show(Kind::Template, r.bytes);
  Result again = Make(Kind::Template, shown.text);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.bytes, r.bytes);
  EXPECT_FALSE(Make(Kind::Template, "[record 11]\n").ok);
  EXPECT_FALSE(Make(Kind::Template, "[record 1]\na\nb\nc\nd\ne\n").ok);
  EXPECT_FALSE(Make(Kind::Template, "[record 1]\n" + std::string(77, 'x') + "\n").ok);
}

// The seven limits every [node] section gives.
std::string Limits(int kbPerDay = 4000) {
  return "callsPerDay = 5\nkbPerCall = 1000\nminutesPerCall = 30\nfilesPerCall = 50\n"
         "kbPerDay = " +
         std::to_string(kbPerDay) + "\nminutesPerDay = 60\nfilesPerDay = 100\n";
}

TEST(ZovCfgLimits, NodeRecords) {
  Result r = Make(Kind::Limits, "[node]\nname = *SECURED *LINKS\naddress = 0:0/0\n" + Limits() +
                                    "[node]\nname = Joe Sysop\naddress = 2:246/10\nflavour = H\n" +
                                    Limits(100000));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.bytes.size(), 2u * 63);
  auto second = formats::NodeLimitRecord::Parse(formats::ByteSpan(r.bytes.data() + 63, 63));
  EXPECT_EQ(second.name, "Joe Sysop           ");
  EXPECT_EQ(second.address, "2:246/10               ");
  EXPECT_EQ(second.mailFlavour, 'H');
  EXPECT_EQ(second.kbPerDay, 100000);
  Result shown = Show(Kind::Limits, r.bytes);
  Result again = Make(Kind::Limits, shown.text);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.bytes, r.bytes);
  EXPECT_FALSE(Make(Kind::Limits, "[node]\nflavour = HH\n" + Limits()).ok);
}

// Every limit that a [node] section names lands at its offset in the
// 63-byte record, and show lists the fields in the record's order.
TEST(ZovCfgLimits, FieldsLieAtTheirOffsets) {
  Result r = Make(Kind::Limits,
                  "[node]\nname = Joe Sysop\naddress = 2:246/10.1\nflavour = C\n"
                  "callsPerDay = 3\nkbPerCall = 70000\nminutesPerCall = 30\nfilesPerCall = 10\n"
                  "kbPerDay = 200000\nminutesPerDay = 120\nfilesPerDay = 32767\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.bytes.size(), 63u);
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
  Result shown = Show(Kind::Limits, r.bytes);
  ASSERT_TRUE(shown.ok);
  EXPECT_EQ(shown.text,
            "[node]\nname = Joe Sysop\naddress = 2:246/10.1\ncallsPerDay = 3\n"
            "kbPerCall = 70000\nminutesPerCall = 30\nfilesPerCall = 10\nkbPerDay = 200000\n"
            "minutesPerDay = 120\nfilesPerDay = 32767\nflavour = C\n");
  EXPECT_EQ(Make(Kind::Limits, "[node]\nmailFlavour = 67\n" + Limits()).error,
            "line 2: unknown field 'mailFlavour'");
  EXPECT_EQ(Make(Kind::Limits, "[node]\nname = " + std::string(21, 'x') + "\n" + Limits()).error,
            "line 2: 'name' holds at most 20 characters");
}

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
  ASSERT_TRUE(setup.ok && messages.ok && templ.ok && limits.ok);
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
  for (const auto* good : {&setup, &limits})
    EXPECT_TRUE(Show(good == &setup ? Kind::Setup : Kind::Limits, good->bytes).ok);
  EXPECT_TRUE(Show(Kind::Messages, messages.bytes).ok);
  EXPECT_TRUE(Show(Kind::Template, templ.bytes).ok);
}

}  // namespace
}  // namespace zovcfg

namespace zovcfg {
namespace {

TEST(ZovCfgPacket, ShowsHeaderAndText) {
  auto h = formats::PacketHeader::WithFixedFields();
  h.origZone = 2;
  h.origNet = 246;
  h.origNode = 1;
  h.destZone = 2;
  h.destNet = 246;
  h.destNode = 10;
  h.destPoint = 3;
  h.year = 1996;
  h.month = 4;
  h.day = 20;
  h.hour = 10;
  h.minute = 5;
  h.second = 9;
  h.packetType = 2;
  std::vector<uint8_t> bytes;
  auto hb = h.Bytes();
  bytes.insert(bytes.end(), hb.begin(), hb.end());
  formats::PackedMessageHeader m;
  m.messageType = 2;
  m.dateTime = "20 May 96  10:05:09";
  m.toName = "Joe Sysop";
  m.fromName = "Zovix";
  m.subject = "Request";
  auto mb = m.Bytes();
  bytes.insert(bytes.end(), mb.begin(), mb.end());
  std::string text = "\x01MSGID: 2:246/1 1234\r\nHello\r\nBye\r\n";
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.insert(bytes.end(), {0, 0, 0});
  Result r = Show(Kind::Packet, bytes);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(
      r.text,
      "packet type 2 from 2:246/1 to 2:246/10.3, 1996-05-20 10:05:09\n"
      "\nFrom:    Zovix\nTo:      Joe Sysop\nSubject: Request\nDate:    20 May 96  10:05:09\n\n"
      "^AMSGID: 2:246/1 1234\nHello\nBye\n");
  EXPECT_FALSE(Show(Kind::Packet, std::vector<uint8_t>(10)).ok);
  EXPECT_FALSE(Make(Kind::Packet, "").ok);
}

}  // namespace
}  // namespace zovcfg
