// The request list: its %-commands and names, the names with passwords, the
// removal of repeated names and the lines of the magic list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "requests/reqlist.h"
#include "requests/session.h"

namespace requests {
namespace {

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
