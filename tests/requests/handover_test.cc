// The mailer's hand-over: speed, the InterMail request-list copy, letter
// words, SRIF lines, the remote-info file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "formats/mailer_setup.h"
#include "platform/testing.h"
#include "requests/handover.h"
#include "requests/session.h"
#include "requests/startup.h"
#include "support/zovix_fixture.h"

namespace requests {
namespace {

// Checks how a Caller is filled from the sources a mailer may offer: letter words of the command
// tail, SRIF lines and the binary remote-info record. HandOver bundles the parts involved;
// WithTail must take the tail into the Invocation before ParseSessionSwitches reads it from there.
// The mailer kind matters too, since the same letter can mean different things under different
// mailers.
TEST(Speed, CharactersPerSecond) {
  // The expected values equal the line speed divided by 9.2 and rounded: 2400 / 9.2 = 260.9, so
  // 261. Text that is no number gives 0, and large speeds stop at 32767.
  EXPECT_EQ(CpsFromSpeed("2400"), 261);
  EXPECT_EQ(CpsFromSpeed("9600"), 1043);
  EXPECT_EQ(CpsFromSpeed("fast"), 0);
  EXPECT_EQ(CpsFromSpeed("115200"), 12522);
  EXPECT_EQ(CpsFromSpeed("99999999"), 32767);
}

TEST(InterMailCopy, Names) {
  // A task of one character is filled up on the left with the letter O, which keeps the base name
  // at eight characters. The extension comes from the request list.
  EXPECT_EQ(InterMailCopyName("1", "C:\\IM\\X.REQ"), "IMREQNO1.REQ");
  EXPECT_EQ(InterMailCopyName("12", "C:\\IM\\X.001"), "IMREQN12.001");
}

// The parts the hand-over reads and the caller it fills.
struct HandOver {
  Invocation run;
  MailerContext mailer;
  Caller caller;
};

HandOver WithTail(std::string tail, formats::MailerKind kind) {
  HandOver s;
  TakeCommandTail(tail, s.run);
  s.mailer.kind = kind;
  s.mailer.systemDir = "C:\\FD\\";
  return s;
}

void ParseSessionSwitches(HandOver& s) {
  // The qualified name reaches the function under test rather than this helper of the same name.
  requests::ParseSessionSwitches(s.run, s.mailer, s.caller, {});
}

TEST(LetterWords, CallerValues) {
  HandOver s = WithTail("A-1:2/3 B2400 OJOHN_SMITH Nberlin XSECURE C4.6 H30",
                        formats::MailerKind::FrontDoor);
  ParseSessionSwitches(s);
  EXPECT_EQ(s.caller.addresses[1], "-1:2/3");
  // An address with a negative zone is stored in the list but does not become the main address,
  // unlike 2:5020/2 in the next test.
  EXPECT_EQ(s.caller.mainAddress, "0:0/0");
  EXPECT_EQ(s.caller.speedText, "2400");
  EXPECT_EQ(s.caller.cps, 261);
  EXPECT_EQ(s.caller.sysop, "John Smith");
  EXPECT_EQ(s.caller.location, "BERLIN");
  EXPECT_EQ(s.caller.secured, 1);
  // XSECURE sets both flags, whereas wlisted below sets only this one.
  EXPECT_EQ(s.caller.listed, 1);
  EXPECT_EQ(s.caller.callCost, 5);
}

TEST(LetterWords, PathsKeepTheSpellingGiven) {
  HandOver s =
      WithTail("a2:5020/2 wlisted Rc:\\Mail\\in.req Tc:\\Mail\\Out.rsp Fc:\\Mail\\remote.dat",
               formats::MailerKind::McMail);
  ParseSessionSwitches(s);
  EXPECT_EQ(s.caller.mainAddress, "2:5020/2");
  EXPECT_EQ(s.caller.listed, 1);
  EXPECT_EQ(s.caller.secured, 0);
  EXPECT_EQ(s.caller.requestListPath, "c:\\Mail\\in.req");
  EXPECT_EQ(s.caller.responseListPath, "c:\\Mail\\Out.rsp");
  EXPECT_EQ(s.caller.remoteInfoPath, "c:\\Mail\\remote.dat");
  // FrontDoor uses Q, E and M where the McMail case uses R, T and F. A bare name is placed in the
  // mailer's system directory; the paths above, which have a drive, are kept as given.
  s = WithTail("Qreq.lst Eresp.lst Mremote.dat", formats::MailerKind::FrontDoor);
  ParseSessionSwitches(s);
  EXPECT_EQ(s.caller.requestListPath, "C:\\FD\\req.lst");
  EXPECT_EQ(s.caller.responseListPath, "C:\\FD\\resp.lst");
  EXPECT_EQ(s.caller.remoteInfoPath, "C:\\FD\\remote.dat");
}

TEST(LetterWords, InterMailNamesNoListWithR) {
  HandOver s = WithTail("M45 H10 Rx.req", formats::MailerKind::InterMail);
  ParseSessionSwitches(s);
  EXPECT_EQ(s.caller.requestListPath, "");
  EXPECT_EQ(s.caller.remoteInfoPath, "");
}

TEST(SrifLines, ItemsByTheirFirstFourCharacters) {
  HandOver s;
  // Four characters are needed to tell Sysop from SystemStatus, which part only at the fourth; "x"
  // is shorter than such a key.
  for (std::string line :
       {"Sysop Node_Two sysop", "AKA 2:5020/2@fidonet", "AKA 2:5020/22", "Baud 115200", "Time -1",
        "RequestList /var/spool/binkd/inb/7d8d6f3c.req", "ResponseList C:\\X\\139c0002.rsp",
        "RemoteStatus PROTECTED", "SystemStatus LISTED", "Site Somewhere", "CallerID 127.0.0.1",
        "x"})
    ApplySrifLine(s.caller, line);
  EXPECT_EQ(s.caller.sysop, "Node Two Sysop");
  EXPECT_EQ(s.caller.addressCount, 2);
  EXPECT_EQ(s.caller.addresses[1], "2:5020/2");
  // The domain after @ is cut off, and 2:5020/22 counts as a second address although it begins
  // with the first.
  EXPECT_EQ(s.caller.addresses[2], "2:5020/22");
  EXPECT_EQ(s.caller.speedText, "115200");
  EXPECT_EQ(s.caller.responseListPath, "C:\\X\\139c0002.rsp");
  EXPECT_EQ(s.caller.secured, 1);
  EXPECT_EQ(s.caller.listed, 1);
  EXPECT_EQ(s.caller.location, "Somewhere");
  HandOver t;
  // Mixed case does not count as LISTED, nor does UNPROTECTED count for containing PROTECTED.
  ApplySrifLine(t.caller, "SystemStatus Listed");
  ApplySrifLine(t.caller, "RemoteStatus UNPROTECTED");
  EXPECT_EQ(t.caller.listed, 0);
  EXPECT_EQ(t.caller.secured, 0);
}

TEST(RemoteInfo, NamesLocationAndAddresses) {
  const std::string b = testsupport::RemoteInfoBuilder()
                            .Name("jane DOE")
                            .Location("Berlin")
                            .Address(1, 2, 5020, 2, 0)
                            .Address(2, -1, 5, 6, 7)
                            .Bytes();
  HandOver s;
  s.mailer.kind = formats::MailerKind::FrontDoor;
  s.caller.sysop = "Command Line";
  s.caller.mainAddress = "2:5020/9";
  ApplyRemoteInfo(s.mailer.kind, b, s.caller);
  // The record replaces the name set beforehand and capitalises it, while the main address set
  // beforehand stays.
  EXPECT_EQ(s.caller.sysop, "Jane Doe");
  EXPECT_EQ(s.caller.location, "Berlin");
  EXPECT_EQ(s.caller.addresses[1], "2:5020/2.0");
  // The entry with the negative zone takes the main address; the main
  // address itself stays.
  EXPECT_EQ(s.caller.addresses[2], "2:5020/9");
  EXPECT_EQ(s.caller.addressCount, 2);
  EXPECT_EQ(s.caller.mainAddress, "2:5020/9");
  HandOver m;
  m.mailer.kind = formats::MailerKind::McMail;
  ApplyRemoteInfo(m.mailer.kind, std::string(500, '\0'), m.caller);
  EXPECT_EQ(m.caller.sysop, "");
  EXPECT_EQ(m.caller.addresses[1], "");
}

}  // namespace
}  // namespace requests
