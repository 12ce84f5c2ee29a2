// The dense rules of the netmail scan: the ages of messages, the recognition
// of netmail requests with their addresses, the purge's own messages and
// attached files.
#include "indexer/netmail_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

#include "formats/stored_message.h"
#include "support/date_time.h"

namespace indexer {
namespace {

using formats::NodeAddress;
using formats::StoredMessage;

platform::DateTime Day(int y, int m, int d) { return testsupport::DateTimeAt(y, m, d); }

// The age is the difference of the days of the year plus 365 for each year between. Leap days do
// not count: 1 March is day 60 in 1996 too, so from 01 Mar 94 to 1 March 1996 it is 60 - 60 + 2 x
// 365 = 730, although 731 days have passed. A date ahead of today gives a negative age.
TEST(NetmailAge, DaysOfTheYearAndYearsBack) {
  struct Case {
    const char* dateField;
    platform::DateTime today;
    // Empty when the field holds no date that can be read, which keeps such a message apart from
    // one written today, whose age is 0.
    std::optional<int32_t> age;
  } cases[] = {
      {"15 Dec 95  10:00:00", Day(1996, 1, 10), 26},  // 10 - 349 + 365
      {"01 Mar 96  10:00:00", Day(1996, 3, 31), 30},
      {"01 Mar 96  10:00:00", Day(1996, 4, 1), 31},
      {"01 mar 96  10:00:00", Day(1996, 4, 1), 31},   // the month without regard to case
      {"15 Dec 99  10:00:00", Day(2000, 1, 10), 26},  // over the turn of the century
      {"01 Mar 94  10:00:00", Day(1996, 3, 1), 730},
      // A later year is the future, up to 50 years ahead; beyond, the past.
      {"20 May 96  10:00:00", Day(1995, 5, 21), 141 - 140 - 365},
      {"01 Mar 45  10:00:00", Day(1995, 3, 1), -50 * 365},
      {"01 Mar 46  10:00:00", Day(1995, 3, 1), 49 * 365},
      {"20 Jun 95  10:00:00", Day(1995, 5, 21), 141 - 171},
      {"01 Xyz 96  10:00:00", Day(1996, 3, 1), std::nullopt},
      {"", Day(1996, 3, 1), std::nullopt},
  };
  // The two-digit year is placed relative to today. Seen from 1995, 45 is 2045, exactly 50 years
  // ahead, and gives -18250; 46 would be 51 years ahead, so it is taken as 1946 and gives 17885.
  for (const Case& c : cases) EXPECT_EQ(NetmailAgeDays(c.dateField, c.today), c.age) << c.dateField;
}

// The task's own number is held within 0 to 50: 51 and 32767 both come out as 50, and a negative
// setting counts as 0 instead of turning into a huge limit.
TEST(NetmailRequest, AtMostTheFilesPerCallOfTheTaskUpToFiftyNames) {
  struct Case {
    int16_t filesPerCall;
    int most;
  } cases[] = {{20, 20}, {50, 50}, {51, 50}, {32767, 50}, {0, 0}, {-3, 0}};
  for (const Case& c : cases) {
    formats::SetupRecord setup;
    setup.filesPerCall = c.filesPerCall;
    EXPECT_EQ(MostQueuedPerRequest(setup), c.most) << c.filesPerCall;
  }
}

// A stored message as a tosser leaves it: header fields, then the text and
// its NUL.
std::string Message(std::string_view from, std::string_view to, std::string_view subject,
                    uint16_t attribute, NodeAddress orig, NodeAddress dest, std::string text) {
  // The point of dest is not copied into the header, so a case for a point has to carry a TOPT
  // line in its text.
  StoredMessage m;
  m.fromName = std::string(from);
  m.toName = std::string(to);
  m.subject = std::string(subject);
  // The length 20 is given because the text has 19 characters and the closing NUL belongs to the
  // field; without it the string would end before the NUL.
  m.dateTime = std::string("01 Mar 96  10:00:00\0", 20);
  m.origZone = static_cast<uint16_t>(orig.zone);
  m.origNet = static_cast<uint16_t>(orig.net);
  m.origNode = static_cast<uint16_t>(orig.node);
  m.origPoint = static_cast<uint16_t>(orig.point);
  m.destZone = static_cast<uint16_t>(dest.zone);
  m.destNet = static_cast<uint16_t>(dest.net);
  m.destNode = static_cast<uint16_t>(dest.node);
  // The attribute word is stored as two bytes: the cast keeps the lower eight bits, the shift
  // brings down the upper eight.
  m.attributeLow = static_cast<uint8_t>(attribute);
  m.attributeHigh = static_cast<uint8_t>(attribute >> 8);
  // Built with a count, since appending the literal "\0" would add nothing: it is read as an empty
  // C string.
  m.text = text + std::string(1, '\0');
  std::vector<uint8_t> bytes = m.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// Each entry serves a case below: the point 2:246/1.5 is what TOPT 5 has to reach, and 3:33/3 lies
// in another zone, so a header without a zone finds it only through INTL.
const std::vector<NodeAddress> kOwn = {
    NodeAddress::Parse("2:246/1"), NodeAddress::Parse("2:246/1.5"), NodeAddress::Parse("3:33/3")};
// Not among the own addresses, so a message to it is someone else's and a message from it came
// from outside.
const NodeAddress kCaller = NodeAddress::Parse("2:246/7");
const NodeAddress kHere = NodeAddress::Parse("2:246/1");
const NodeAddress kZoneless = NodeAddress::Parse("0:246/1");
constexpr uint16_t kArrived = StoredMessage::kPrivate;

// The request a message is to the own addresses; nothing when it is none or
// is malformed.
std::optional<NetmailRequest> RequestIn(std::string_view message) {
  // The result is a variant of which only the request is passed on, so a false in the table below
  // does not tell an ordinary message from a malformed one. MalformedBecause looks at that other
  // alternative.
  auto read = ReadNetmailRequest(message, kOwn);
  if (const auto* request = std::get_if<NetmailRequest>(&read)) return *request;
  return std::nullopt;
}

// Why a message is malformed; nothing when it is not.
std::optional<std::string> MalformedBecause(std::string_view message) {
  auto read = ReadNetmailRequest(message, kOwn);
  if (const auto* bad = std::get_if<MalformedMessage>(&read)) return bad->reason;
  return std::nullopt;
}

// Name, subject, attribute and destination must all fit. Names compare without regard to case. The
// destination is put together from header and control lines before it is looked up: header 0:33/3
// with INTL 3:33/3 becomes the own 3:33/3, while TOPT 6 turns 2:246/1 into 2:246/1.6, which is not
// in kOwn.
TEST(NetmailRequest, RecognisedOnlyWhenItArrivedForTheRequestProcessor) {
  const std::string lines = "FILE1.ZIP\r";
  struct Case {
    const char* what;
    std::string message;
    bool request;
  } cases[] = {
      {"to Zovix, subject Request",
       Message("Joe", "Zovix", "Request", kArrived, kCaller, kHere, lines), true},
      {"to FAttach, subject with ZOVIX",
       Message("Joe", "fattach", "via zovix", kArrived, kCaller, kHere, lines), true},
      {"to another name", Message("Joe", "Sysop", "Request", kArrived, kCaller, kHere, lines),
       false},
      {"another subject", Message("Joe", "ZOVIX", "Hello", kArrived, kCaller, kHere, lines), false},
      {"written here (Local)",
       Message("Sysop", "ZOVIX", "Request", StoredMessage::kLocal, kHere, kCaller, lines), false},
      {"to another node", Message("Joe", "ZOVIX", "Request", kArrived, kCaller, kCaller, lines),
       false},
      {"to an own point by TOPT",
       Message("Joe", "ZOVIX", "Request", kArrived, kCaller, kHere, "\x01TOPT 5\r" + lines), true},
      {"to a foreign point by TOPT",
       Message("Joe", "ZOVIX", "Request", kArrived, kCaller, kHere, "\x01TOPT 6\r" + lines), false},
      {"zone from INTL",
       Message("Joe", "ZOVIX", "Request", kArrived, kCaller, NodeAddress::Parse("0:33/3"),
               "\x01INTL 3:33/3 2:246/7\r" + lines),
       true},
      {"header zone 0 is the own zone",
       Message("Joe", "ZOVIX", "Request", kArrived, kCaller, kZoneless, lines), true},
  };
  for (const Case& c : cases) EXPECT_EQ(RequestIn(c.message).has_value(), c.request) << c.what;
}

// INTL names the destination first and the origin second, so "2:246/1 7:5020/2" makes the
// requester 7:5020/2, and the blank after it does no harm. FMPT then adds the point. Numbers run
// up to 65535, hence the row above 32767, where a signed 16-bit value would turn negative.
TEST(NetmailRequest, RequesterAddressFromIntlHeaderAndFmpt) {
  struct Case {
    const char* what;
    NodeAddress orig;
    std::string control;
    const char* address;
  } cases[] = {
      {"header zone", NodeAddress::Parse("2:5020/2"), "", "2:5020/2"},
      {"header zone 0: the own zone", NodeAddress::Parse("0:5020/2"), "", "2:5020/2"},
      {"INTL zone wins", NodeAddress::Parse("0:5020/2"), "\x01INTL 2:246/1 7:5020/2 \r",
       "7:5020/2"},
      {"FMPT point", NodeAddress::Parse("2:5020/2"),
       "\x01"
       "FMPT 12\r",
       "2:5020/2.12"},
      {"FMPT of five digits", NodeAddress::Parse("2:5020/2"),
       "\x01"
       "FMPT 65535\r",
       "2:5020/2.65535"},
      {"net and node above 32767", NodeAddress::Parse("2:40000/50000"), "", "2:40000/50000"},
  };
  for (const Case& c : cases) {
    auto r = RequestIn(
        Message("Joe Sysop", "ZOVIX", "Request", kArrived, c.orig, kHere, c.control + "A.ZIP\r"));
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->address, c.address) << c.what;
    EXPECT_EQ(r->requester, "Joe Sysop");
  }
  // Too many digits, a value above 65535, no digit and no value at all share one reason. The
  // literal is closed after \x01 because a hex escape takes in every hex digit that follows:
  // "\x01F" would be the single character 0x1F and the F of FMPT would be lost.
  for (const char* bad : {"\x01"
                          "FMPT 123456\r",
                          "\x01"
                          "FMPT 70000\r",
                          "\x01"
                          "FMPT x\r",
                          "\x01"
                          "FMPT \r"})
    EXPECT_EQ(MalformedBecause(Message("Joe", "ZOVIX", "Request", kArrived, kCaller, kHere,
                                       std::string(bad) + "A.ZIP\r")),
              "the FMPT line is malformed")
        << bad;
  // One byte less than the 190 bytes of a stored message's header.
  EXPECT_EQ(MalformedBecause(std::string(189, 'x')), "shorter than a message header");
  // A from name cannot break or end a line of the list it goes into.
  auto forged = RequestIn(
      Message("Joe\r\nX.ZIP\x1A", "ZOVIX", "Request", kArrived, kCaller, kHere, "A.ZIP\r"));
  ASSERT_TRUE(forged);
  // CR, LF and 0x1A, the DOS end-of-file mark, each become one blank, so the name keeps its
  // length.
  EXPECT_EQ(forged->requester, "Joe  X.ZIP ");
}

// Lines end at CR, an LF after it is dropped, and names come out in upper case and in the order of
// the text. A line that is not a plain 8.3 name or pattern is passed over without an error: "hello
// world" has a blank, "..\X" a path, "toolongname" eleven characters. A control line without CR
// reaches to the end of the text.
TEST(NetmailRequest, NamesOfTheTextLines) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"tear line and prose left out",
       "FILE1.ZIP\r---\rhello world\rREADME\r",
       {"FILE1.ZIP", "README"}},
      {"CR LF lines", "file1.zip\r\nreadme.txt\r\n", {"FILE1.ZIP", "README.TXT"}},
      {"last line without CR", "A.ZIP\rB.ZIP", {"A.ZIP", "B.ZIP"}},
      {"control lines cut out",
       "\x01MSGID: 2:5020/2 1\rA.ZIP\r\x01PID: x\rB.ZIP\r",
       {"A.ZIP", "B.ZIP"}},
      {"control line without CR", "A.ZIP\r\x01PATH 2:5020/2", {"A.ZIP"}},
      {"wildcards are names", "NEWS*.ZIP\rFILE?.ZIP\r", {"NEWS*.ZIP", "FILE?.ZIP"}},
      {"dash after blanks", "  -A.ZIP\rB.ZIP\r", {"B.ZIP"}},
      {"no valid name", "hello\\there\r..\\X\rtoolongname.zip\r", {}},
  };
  for (const Case& c : cases) {
    auto r = RequestIn(Message("Joe", "ZOVIX", "Request", kArrived, kCaller, kHere, c.text));
    // Holds for the last row too: a message whose text gives no valid name is still a request,
    // with an empty list.
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->names, c.names) << c.what;
  }
}

// All three conditions must hold together. The name needs to begin with ZOV_Index in either case,
// with or without a version after it; "ZOV_Inde" is one letter short.
TEST(OwnNetmail, FromNameLocalAndOwnOrigin) {
  const NodeAddress caller = NodeAddress::Parse("2:5020/2");
  constexpr uint16_t kLocalNotice = StoredMessage::kPrivate | StoredMessage::kLocal;
  auto own = [&](std::string from, uint16_t attribute, NodeAddress orig) {
    std::string bytes = Message(from, "Joe", "subject", attribute, orig, caller, "text\r");
    // The message is parsed back from its stored bytes, so the check sees the fields as they come
    // from disk. The bytes stay in a named string because the span only points at them.
    return IsOwnNetmail(StoredMessage::Parse(formats::ByteSpan(
                            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())),
                        kOwn);
  };
  EXPECT_TRUE(own("ZOV_Index v1.18", kLocalNotice, kHere));
  EXPECT_TRUE(own("zov_index", kLocalNotice, NodeAddress::Parse("2:246/1")));
  EXPECT_FALSE(own("ZOV_Index v1.18", StoredMessage::kPrivate, kHere));  // arrived: forged
  EXPECT_FALSE(own("ZOV_Index v1.18", kLocalNotice, caller));            // from elsewhere
  EXPECT_FALSE(own("ZOV_Inde", kLocalNotice, kHere));
}

// An attach subject may list several names separated by blanks, and a tab at the end adds no empty
// name. A name is in the hold directory when it starts with the DOS or the host form of it,
// without regard to case, and the rest is one plain file name: no wildcard, no "..", no further
// directory, not empty.
TEST(Purge, AttachedNamesAndTheHoldDirectory) {
  EXPECT_EQ(AttachedFileNames("/srv/hold/A.ZIP"), (std::vector<std::string>{"/srv/hold/A.ZIP"}));
  EXPECT_EQ(AttachedFileNames("/srv/hold/A.ZIP /srv/hold/B.ZIP\t"),
            (std::vector<std::string>{"/srv/hold/A.ZIP", "/srv/hold/B.ZIP"}));
  struct Case {
    const char* name;
    bool in;
  } cases[] = {
      {"/srv/hold/A.ZIP", true},       {"/SRV/HOLD/a.zip", true}, {"C:\\HOLD\\A.ZIP", true},
      {"c:\\hold\\A.ZIP", true},       {"/srv/hold/*.*", false},  {"/srv/hold/A?.ZIP", false},
      {"/srv/hold/../x/A.ZIP", false}, {"/srv/hold/..", false},   {"/srv/hold/", false},
      {"/srv/other/A.ZIP", false},     {"A.ZIP", false},          {"", false},
      {"/srv/hold/sub/A.ZIP", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InHoldDirectory(c.name, "C:\\HOLD\\", "/srv/hold/"), c.in) << c.name;
}

}  // namespace
}  // namespace indexer
