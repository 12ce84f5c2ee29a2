// The request list: its %-commands and names, the names with passwords, the
// removal of repeated names and the lines of the magic list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "requests/reqlist.h"
#include "requests/session.h"
#include "support/zovix_session.h"

namespace requests {
namespace {

// One line of the request list, applied to the parts of the run state it
// reads and changes.
bool ApplyRequestLine(RequestSession& s, const std::string& line) {
  // The qualified name picks the function that the header declares in requests; the helper here
  // has the same name but sits in the unnamed namespace and takes the whole session.
  return requests::ApplyRequestLine(s.setup, s.mailer, s.caller, s.node, s.request, s.texts,
                                    s.outputs, line);
}

// A command is known by its beginning, so %AREAS= and even %ARE= set the area and %TICKET works as
// %TIC. A minus in front switches an option off. The value starts after the last of several equal
// signs and is padded with blanks to its field, 12 characters for the area and 8 for the password,
// which is also put in upper case.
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
         // The option goes both into the caller's record and into the flag for this run, so a
         // change has to keep the two in step.
         return x.node.record.filesBbsFlag == "Y" && x.node.runFilesBbsFlag == "Y";
       }},
      {"-%BBS",
       [](const RequestSession& x) {
         return x.node.record.filesBbsFlag == "N" && x.node.runFilesBbsFlag == "N";
       }},
  };
  for (auto& c : cases) {
    // The cases share one session. Without this reset, a line that was not recognised would still
    // pass on the true left by the line before it.
    s.request.handled = false;
    ASSERT_TRUE(ApplyRequestLine(s, c.line));
    EXPECT_TRUE(c.check(s)) << c.line;
    EXPECT_TRUE(s.request.handled) << c.line;
  }
  // Lines taken as commands use up no slot in the list of names.
  EXPECT_EQ(s.request.count, 0);
  std::string before = std::string(s.node.record.ticArea);
  s.request.handled = false;
  // Without an equal sign the command is still recognised, but the area stays as it was; "%ARE="
  // above, with an empty value, blanks it.
  ApplyRequestLine(s, "%AREA");
  EXPECT_TRUE(s.request.handled);
  EXPECT_EQ(s.node.record.ticArea, before);
  // An unknown command is kept as an ordinary name. So is a known one behind a blank: the % has to
  // be the first character, and the blank is dropped only when the name is stored.
  ApplyRequestLine(s, "%FOO");
  ApplyRequestLine(s, " %NOMSG");
  ASSERT_EQ(s.request.count, 2);
  EXPECT_EQ(s.request.names[1].name, "%FOO");
  EXPECT_EQ(s.request.names[2].name, "%NOMSG");
}

// While the hit list is not enabled, %HIT is dropped silently: it is neither marked as handled
// nor, unlike %FOO, kept as a name.
TEST(RequestLines, HitListOnlyWhenEnabled) {
  RequestSession s;
  s.request.handled = false;
  ApplyRequestLine(s, "%HIT");
  EXPECT_FALSE(s.request.handled);
  EXPECT_EQ(s.request.count, 0);
}

// With room for two names the third line returns false, which tells the reader of the list to
// stop. The two names already stored stay valid.
TEST(RequestLines, FullListIsCutWithANote) {
  RequestSession s;
  s.mailer.maxNames = 2;
  s.texts.byPosition[1381] = "\r\nlimit:";
  EXPECT_TRUE(ApplyRequestLine(s, "a.zip"));
  EXPECT_TRUE(ApplyRequestLine(s, "b.zip"));
  EXPECT_FALSE(ApplyRequestLine(s, "c.zip"));
  EXPECT_EQ(s.request.count, 2);
  // The note goes to the refusal text and not to the report: the template text set above, then a
  // blank, the limit and a line end.
  EXPECT_EQ(s.texts.refusal, "\r\n \r\nlimit: 2\r\n");
  EXPECT_EQ(s.request.names[1].name, "A.ZIP");
}

// The move keeps the order within both groups, so B stays ahead of D. The names still carry their
// passwords here; the counter tells how many slots from 1 on hold such names.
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
    // Slot 0 is a placeholder: names count from 1, and the number passed to the function leaves it
    // out.
    std::vector<RequestedName> names(1);
    for (auto& n : in) names.push_back(RequestedName{n, ""});
    RemoveDuplicateNames(names, static_cast<int>(in.size()));
    std::vector<std::string> out;
    for (size_t i = 1; i < names.size(); ++i) out.push_back(names[i].name);
    return out;
  };
  // The vector keeps its size: later names move up and the freed slot at the end becomes empty.
  // Code that walks the list afterwards must therefore expect empty names.
  EXPECT_EQ(run({"A.ZIP", "A.ZIP", "B.ZIP"}), (std::vector<std::string>{"A.ZIP", "B.ZIP", ""}));
  // Only neighbours are compared, so the second A.ZIP survives behind B.ZIP.
  EXPECT_EQ(run({"A.ZIP", "B.ZIP", "A.ZIP"}),
            (std::vector<std::string>{"A.ZIP", "B.ZIP", "A.ZIP"}));
  // An empty name at the front is closed up in the same way as a repeated one.
  EXPECT_EQ(run({"", "B.ZIP", "C.ZIP"}), (std::vector<std::string>{"B.ZIP", "C.ZIP", ""}));
}

// The comment is cut off, with the blanks before it, before the line is judged. A > therefore
// rejects a line only when it stands ahead of the semicolon.
TEST(MagicList, CommentsAndLinesWithGreaterThan) {
  std::string e;
  EXPECT_TRUE(MagicEntryFromLine("FILES C:\\A\\ALL.ZIP ; the list", e));
  EXPECT_EQ(e, "FILES C:\\A\\ALL.ZIP");
  // True does not promise an entry: a line that is all comment is accepted and gives an empty
  // text, which the caller has to allow for.
  EXPECT_TRUE(MagicEntryFromLine("; only a comment", e));
  EXPECT_EQ(e, "");
  EXPECT_FALSE(MagicEntryFromLine("X > Y", e));
  EXPECT_TRUE(MagicEntryFromLine("X C:\\A ;> fine", e));
  EXPECT_EQ(e, "X C:\\A");
}

// The refusals that hold for the whole request, each made by what the
// speed window, the task, the mailer or the call gives; only the calls of
// the day used up go to the report instead of the refusal.
TEST(WholeRequestRefusals, EachByWhatTheRunGives) {
  // One run: what is set up beforehand, the extra words of the command line, and the result
  // expected. The word C200, for example, gives a cost above the 100 that the refusal names, and a
  // first limit of 0 means that no call of the day is left.
  struct Case {
    const char* what;
    std::function<void(testsupport::ZovixSession&)> set;
    std::vector<std::string> words;
    RefusalOutcome outcome;
    std::string text;  // in the refusal, or in the report for CallsUsedUp
  } cases[] = {
      {"nothing refuses", [](testsupport::ZovixSession&) {}, {}, RefusalOutcome::Proceed, ""},
      {"speed window at 0 %",
       [](testsupport::ZovixSession& c) { c.z.Write("C:\\ZOV\\9600.df1", "00:00 23:59 0\r\n"); },
       {},
       RefusalOutcome::Refused,
       "No file requests at this time."},
      {"call cost",
       [](testsupport::ZovixSession&) {},
       {"C200"},
       RefusalOutcome::Refused,
       "Test System Call cost above  100,\r\nrequest refused."},
      {"listed callers only",
       [](testsupport::ZovixSession& c) { c.z.Fd().RequestPolicy(12); },
       {},
       RefusalOutcome::Refused,
       " Test System serves listed nodes only."},
      {"a listed caller",
       [](testsupport::ZovixSession& c) { c.z.Fd().RequestPolicy(12); },
       {"WLISTED"},
       RefusalOutcome::Proceed,
       ""},
      {"no requests at all",
       [](testsupport::ZovixSession& c) { c.z.Fd().RequestPolicy(10); },
       {},
       RefusalOutcome::Refused,
       "Test Systemrefuses all requests."},
      {"calls of the day used up",
       [](testsupport::ZovixSession& c) { c.z.Setup().Limits(0, 60, 120, 5000, 10000, 20, 40); },
       {},
       RefusalOutcome::CallsUsedUp,
       "\r\nDaily limit reached: 0 calls\r\n"},
      {"too slow",
       [](testsupport::ZovixSession& c) { c.z.Setup().MinimumSpeed(19200); },
       {},
       RefusalOutcome::Refused,
       "Your connect speed is too low."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ZovixSession call;
    // This has to come before Prepare, so that the files and settings it changes are in place when
    // the session is made ready.
    c.set(call);
    call.Prepare(c.words);
    RequestSession& s = call.s;
    // The report may already hold text, so only what is added after this point is compared.
    const std::string reportBefore = s.outputs.report;
    EXPECT_EQ(ApplyWholeRequestRefusals(s.setup, s.mailer, s.caller, s.node, s.limits, s.texts,
                                        s.outputs.report),
              c.outcome);
    const std::string said = s.outputs.report.substr(reportBefore.size());
    if (c.outcome == RefusalOutcome::CallsUsedUp) {
      EXPECT_EQ(said, c.text);
      EXPECT_EQ(s.texts.refusal, "");
    } else {
      EXPECT_EQ(said, "");
      // This is the check that counts when nothing refuses: the expected text is then empty, and
      // the search for an empty text in the next line succeeds with whatever the refusal holds.
      EXPECT_EQ(s.texts.refusal.empty(), c.text.empty()) << s.texts.refusal;
      EXPECT_NE(s.texts.refusal.find(c.text), std::string::npos) << s.texts.refusal;
    }
  }
}

// The request list of the call: its %-commands switch the caller's
// options, its names come in upper case with the names that carry a
// password first, an empty line ends it, and a caller without a TIC
// password gets NOPW.
TEST(ReadRequestList, NamesAndCommandsOfTheCallersList) {
  testsupport::ZovixSession call;
  // later.zip stands behind the empty line and must not be read, so only two of the three names
  // arrive.
  call.Request("%NOMSG\r\nfile1.zip\r\nsecret.zip !pw\r\n%BBS\r\n\r\nlater.zip\r\n");
  call.Prepare();
  RequestSession& s = call.s;
  ReadRequestList(s.step.log, s.setup, s.mailer, s.caller, s.node, s.request, s.texts, s.outputs);
  ASSERT_EQ(s.request.count, 2);
  // The password is still part of the name at this stage; it is split off when the names are
  // resolved for the search.
  EXPECT_EQ(s.request.names[1].name, "SECRET.ZIP !PW");
  EXPECT_EQ(s.request.names[2].name, "FILE1.ZIP");
  EXPECT_EQ(s.request.passwordCounter, 1);
  EXPECT_TRUE(s.request.handled);
  EXPECT_EQ(s.node.record.noReportFlag, "Y");
  EXPECT_EQ(s.node.runFilesBbsFlag, "Y");
  EXPECT_EQ(s.node.record.ticPassword, "NOPW");
  EXPECT_EQ(s.node.runTicPassword, "NOPW");
}

// Without a request list the report says so, and no name is read.
TEST(ReadRequestList, AMissingListIsReported) {
  testsupport::ZovixSession call;
  // The R word names a list that does not exist; reading it adds a note to the report and returns
  // normally.
  call.Prepare({"RC:\\MAIL\\NONE.REQ"});
  RequestSession& s = call.s;
  const size_t before = s.outputs.report.size();
  ReadRequestList(s.step.log, s.setup, s.mailer, s.caller, s.node, s.request, s.texts, s.outputs);
  EXPECT_EQ(s.outputs.report.substr(before), "\r\n\r\nNo request list found.\r\n\r\n");
  EXPECT_EQ(s.request.count, 0);
}

// A secured session takes the secured magic list, any other session the
// task's own; a list's entries lose their comments.
TEST(LoadMagicList, TheListOfTheSession) {
  for (bool secured : {false, true}) {
    SCOPED_TRACE(secured ? "secured" : "unsecured");
    testsupport::ZovixSession call;
    // Both lists are present in both runs, so taking the wrong one would show up as the other
    // list's entry.
    call.z.Setup().MagicList("C:\\ZOV\\MAGIC.LST").SecuredMagicList("C:\\ZOV\\SECURED.LST");
    call.z.Write("C:\\ZOV\\MAGIC.LST", "NEWS C:\\FILES\\PUB\\NEWS.TXT ; the news\r\nX > Y\r\n");
    call.z.Write("C:\\ZOV\\SECURED.LST", "ALL C:\\FILES\\PUB\\*.ZIP\r\n");
    call.Prepare(secured ? std::vector<std::string>{"XSECURE"} : std::vector<std::string>{});
    RequestSession& s = call.s;
    LoadMagicList(s.step.log, s.caller, s.setup, s.request);
    // The line with > is left out altogether. Unlike the requested names, the magic entries have
    // no placeholder in slot 0.
    EXPECT_EQ(s.request.magic, secured ? std::vector<std::string>{"ALL C:\\FILES\\PUB\\*.ZIP"}
                                       : std::vector<std::string>{"NEWS C:\\FILES\\PUB\\NEWS.TXT"});
  }
}

}  // namespace
}  // namespace requests
