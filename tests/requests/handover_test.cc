// Start-up values and the mailer's hand-over: task text, usage test, speed,
// letter words, SRIF lines, the remote-info file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "formats/mailer_setup.h"
#include "platform/testing.h"
#include "requests/handover.h"
#include "requests/reqlist.h"
#include "requests/session.h"
#include "requests/startup.h"

namespace requests {
namespace {

TEST(TaskText, ValueWithoutItsSignPosition) {
  struct Case {
    std::optional<std::string> value;
    std::string text;
    int number;
  } cases[] = {{std::nullopt, "1", 1}, {"", "1", 1},     {"0", "1", 1},  {"abc", "1", 1},
               {"07", "7", 7},         {"12", "12", 12}, {" 3", "3", 3}, {"-3", "3", 3}};
  for (const auto& c : cases) {
    int16_t n = 0;
    EXPECT_EQ(TaskTextFromValue(c.value, n), c.text);
    EXPECT_EQ(n, c.number);
  }
}

TEST(UsageTail, WholeTailIsCompared) {
  EXPECT_TRUE(IsUsageTail(UpperTail("")));
  EXPECT_TRUE(IsUsageTail(UpperTail(" /?")));
  EXPECT_TRUE(IsUsageTail(UpperTail("/h")));
  EXPECT_TRUE(IsUsageTail(UpperTail("-H")));
  EXPECT_FALSE(IsUsageTail(UpperTail("/? ")));
  EXPECT_FALSE(IsUsageTail(UpperTail("/?x")));
  EXPECT_FALSE(IsUsageTail(UpperTail("SRIF")));
}

TEST(CommandTail, LeadingBlanksGoTrailingOnesStayAndTheSpellingIsKept) {
  Invocation run;
  TakeCommandTail("  srif c:\\Mailer\\x.srf ", run);
  EXPECT_EQ(run.commandTailAsGiven, "srif c:\\Mailer\\x.srf ");
  EXPECT_EQ(run.commandTail, "SRIF C:\\MAILER\\X.SRF ");
  EXPECT_TRUE(run.srif);
  TakeCommandTail(" 2:240/5 S0 ", run);
  EXPECT_FALSE(run.srif);
}

TEST(Speed, CharactersPerSecond) {
  EXPECT_EQ(CpsFromSpeed("2400"), 261);
  EXPECT_EQ(CpsFromSpeed("9600"), 1043);
  EXPECT_EQ(CpsFromSpeed("fast"), 0);
  EXPECT_EQ(CpsFromSpeed("115200"), 12522);
  EXPECT_EQ(CpsFromSpeed("99999999"), 32767);
}

TEST(InterMailCopy, Names) {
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
  requests::ParseSessionSwitches(s.run, s.mailer, s.caller, {});
}

TEST(LetterWords, CallerValues) {
  HandOver s = WithTail("A-1:2/3 B2400 OJOHN_SMITH Nberlin XSECURE C4.6 H30",
                        formats::MailerKind::FrontDoor);
  ParseSessionSwitches(s);
  EXPECT_EQ(s.caller.addresses[1], "-1:2/3");
  EXPECT_EQ(s.caller.mainAddress, "0:0/0");
  EXPECT_EQ(s.caller.speedText, "2400");
  EXPECT_EQ(s.caller.cps, 261);
  EXPECT_EQ(s.caller.sysop, "John Smith");
  EXPECT_EQ(s.caller.location, "BERLIN");
  EXPECT_EQ(s.caller.secured, 1);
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
  for (std::string line :
       {"Sysop Node_Two sysop", "AKA 2:5020/2@fidonet", "AKA 2:5020/22", "Baud 115200", "Time -1",
        "RequestList /var/spool/binkd/inb/7d8d6f3c.req", "ResponseList C:\\X\\139c0002.rsp",
        "RemoteStatus PROTECTED", "SystemStatus LISTED", "Site Somewhere", "CallerID 127.0.0.1",
        "x"})
    ApplySrifLine(s.caller, line);
  EXPECT_EQ(s.caller.sysop, "Node Two Sysop");
  EXPECT_EQ(s.caller.addressCount, 2);
  EXPECT_EQ(s.caller.addresses[1], "2:5020/2");
  EXPECT_EQ(s.caller.addresses[2], "2:5020/22");
  EXPECT_EQ(s.caller.speedText, "115200");
  EXPECT_EQ(s.caller.responseListPath, "C:\\X\\139c0002.rsp");
  EXPECT_EQ(s.caller.secured, 1);
  EXPECT_EQ(s.caller.listed, 1);
  EXPECT_EQ(s.caller.location, "Somewhere");
  HandOver t;
  ApplySrifLine(t.caller, "SystemStatus Listed");
  ApplySrifLine(t.caller, "RemoteStatus UNPROTECTED");
  EXPECT_EQ(t.caller.listed, 0);
  EXPECT_EQ(t.caller.secured, 0);
}

TEST(RemoteInfo, NamesLocationAndAddresses) {
  std::string b(500, '\0');
  b.replace(82, 10, "jane DOE");
  b.replace(163, 6, "Berlin");
  auto put = [&](size_t at, int16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  put(391, 2);
  put(393, 5020);
  put(395, 2);
  put(397, 0);
  put(401, -1);
  put(403, 5);
  put(405, 6);
  put(407, 7);
  HandOver s;
  s.mailer.kind = formats::MailerKind::FrontDoor;
  s.caller.sysop = "Command Line";
  s.caller.mainAddress = "2:5020/9";
  ApplyRemoteInfo(s.mailer.kind, b, s.caller);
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

// One line of the request list, applied to the parts of the run state it
// reads and changes.
bool ApplyRequestLine(RequestSession& s, const std::string& line) {
  return requests::ApplyRequestLine(s.setup, s.mailer, s.caller, s.node, s.request, s.texts,
                                    s.outputs, line);
}

TEST(RequestLines, PercentCommands) {
  RequestSession s;
  s.mailer.maxNames = 50;
  s.setup.helpName = "ZOVIX.HLP ";
  struct Case {
    std::string line;
    std::function<bool(const RequestSession&)> check;
  } cases[] = {
      {"%NOMSG", [](const RequestSession& x) { return x.node.record.noReportFlag == "Y"; }},
      {"%AREA=MYAREA",
       [](const RequestSession& x) { return x.node.record.ticArea == "MYAREA      "; }},
      {"%AREAS=X", [](const RequestSession& x) { return x.node.record.ticArea == "X           "; }},
      {"%AREA==X", [](const RequestSession& x) { return x.node.record.ticArea == "X           "; }},
      {"%ARE=",
       [](const RequestSession& x) { return x.node.record.ticArea == std::string(12, ' '); }},
      {"%PASSWORD=secret",
       [](const RequestSession& x) { return x.node.record.ticPassword == "SECRET  "; }},
      {"%TICKET", [](const RequestSession& x) { return x.node.record.ticFlag == "Y"; }},
      {"-%TIC", [](const RequestSession& x) { return x.node.record.ticFlag == "N"; }},
      {"%CRC", [](const RequestSession& x) { return x.node.record.crcFlag == "Y"; }},
      {"%BBS",
       [](const RequestSession& x) {
         return x.node.record.filesBbsFlag == "Y" && x.node.runFilesBbsFlag == "Y";
       }},
      {"-%BBS",
       [](const RequestSession& x) {
         return x.node.record.filesBbsFlag == "N" && x.node.runFilesBbsFlag == "N";
       }},
  };
  for (auto& c : cases) {
    s.request.handled = false;
    ASSERT_TRUE(ApplyRequestLine(s, c.line));
    EXPECT_TRUE(c.check(s)) << c.line;
    EXPECT_TRUE(s.request.handled) << c.line;
  }
  EXPECT_EQ(s.request.count, 0);
  std::string before = std::string(s.node.record.ticArea);
  s.request.handled = false;
  ApplyRequestLine(s, "%AREA");
  EXPECT_TRUE(s.request.handled);
  EXPECT_EQ(s.node.record.ticArea, before);
  ApplyRequestLine(s, "%FOO");
  ApplyRequestLine(s, " %NOMSG");
  ASSERT_EQ(s.request.count, 2);
  EXPECT_EQ(s.request.names[1].name, "%FOO");
  EXPECT_EQ(s.request.names[2].name, "%NOMSG");
}

TEST(RequestLines, HitListOnlyWhenEnabled) {
  RequestSession s;
  s.request.handled = false;
  ApplyRequestLine(s, "%HIT");
  EXPECT_FALSE(s.request.handled);
  EXPECT_EQ(s.request.count, 0);
}

TEST(RequestLines, FullListIsCutWithANote) {
  RequestSession s;
  s.mailer.maxNames = 2;
  s.texts.byPosition[1381] = "\r\nlimit:";
  EXPECT_TRUE(ApplyRequestLine(s, "a.zip"));
  EXPECT_TRUE(ApplyRequestLine(s, "b.zip"));
  EXPECT_FALSE(ApplyRequestLine(s, "c.zip"));
  EXPECT_EQ(s.request.count, 2);
  EXPECT_EQ(s.texts.refusal, "\r\n \r\nlimit: 2\r\n");
  EXPECT_EQ(s.request.names[1].name, "A.ZIP");
}

TEST(RequestLines, PasswordNamesMoveToTheFront) {
  RequestSession s;
  for (std::string l : {"a.zip", "b.zip !pw1", "c.zip", "d.zip !pw2"}) ApplyRequestLine(s, l);
  MovePasswordNamesToFront(s.request);
  EXPECT_EQ(s.request.names[1].name, "B.ZIP !PW1");
  EXPECT_EQ(s.request.names[2].name, "D.ZIP !PW2");
  EXPECT_EQ(s.request.passwordCounter, 2);
}

TEST(RemoveDuplicateNames, NeighboursOnly) {
  auto run = [](std::vector<std::string> in) {
    std::vector<RequestedName> names(1);
    for (auto& n : in) names.push_back(RequestedName{n, ""});
    RemoveDuplicateNames(names, static_cast<int>(in.size()));
    std::vector<std::string> out;
    for (size_t i = 1; i < names.size(); ++i) out.push_back(names[i].name);
    return out;
  };
  EXPECT_EQ(run({"A.ZIP", "A.ZIP", "B.ZIP"}), (std::vector<std::string>{"A.ZIP", "B.ZIP", ""}));
  EXPECT_EQ(run({"A.ZIP", "B.ZIP", "A.ZIP"}),
            (std::vector<std::string>{"A.ZIP", "B.ZIP", "A.ZIP"}));
  EXPECT_EQ(run({"", "B.ZIP", "C.ZIP"}), (std::vector<std::string>{"B.ZIP", "C.ZIP", ""}));
}

TEST(MagicList, CommentsAndLinesWithGreaterThan) {
  std::string e;
  EXPECT_TRUE(MagicEntryFromLine("FILES C:\\A\\ALL.ZIP ; the list", e));
  EXPECT_EQ(e, "FILES C:\\A\\ALL.ZIP");
  EXPECT_TRUE(MagicEntryFromLine("; only a comment", e));
  EXPECT_EQ(e, "");
  EXPECT_FALSE(MagicEntryFromLine("X > Y", e));
  EXPECT_TRUE(MagicEntryFromLine("X C:\\A ;> fine", e));
  EXPECT_EQ(e, "X C:\\A");
}

}  // namespace
}  // namespace requests
