/*
 * Tests how the lines of a McMail configuration become values: a line is cleaned and split, its
 * keyword is compared, and the result goes into a McMailValues that is filled line by line.
 * McMailRules chooses which keywords are taken and how AKA lines are read. A later line replaces
 * the earlier value of its keyword, except for AKAs, which are collected up to a limit.
 */
#include "formats/mcmail_config.h"

#include <gtest/gtest.h>

namespace formats {
namespace {

constexpr McMailKeywords kAll{true, true, true, true, true, true};

// A McMail line: cleaned by the NUL rule, a comment gives no value, the value
// is what follows the first blank, trimmed; a line without a blank is no
// value or its own.
TEST(McMailLine, ValueAfterTheFirstBlank) {
  const McMailRules passedOver{};
  McMailRules ownValue;
  ownValue.lineWithoutBlankIsValue = true;
  // The two AKA lines differ only in their NUL rule: Blank keeps the x after the NUL, Cut drops
  // it. The comment line is refused even under the rule that makes a line without a blank its own
  // value.
  struct Case {
    std::string line;
    NulRule nul;
    const McMailRules& rules;
    bool taken;
    std::string cleaned;
    std::string value;
  } cases[] = {
      {"  Semaphore C:\\SEMA  ", NulRule::Blank, passedOver, true, "Semaphore C:\\SEMA",
       "C:\\SEMA"},
      {std::string("AKA\t2:240/5@fidonet") + '\0' + "x", NulRule::Blank, passedOver, true,
       "AKA 2:240/5@fidonet x", "2:240/5@fidonet x"},
      {std::string("AKA\t2:240/5@fidonet") + '\0' + "x", NulRule::Cut, passedOver, true,
       "AKA 2:240/5@fidonet", "2:240/5@fidonet"},
      {"Inbound  E:\\IN", NulRule::Blank, passedOver, true, "Inbound  E:\\IN", "E:\\IN"},
      {"; Semaphore C:\\SEMA", NulRule::Blank, ownValue, false, "", ""},
      {"Netmail", NulRule::Blank, passedOver, false, "", ""},
      {" SYSOP\t", NulRule::Cut, ownValue, true, "SYSOP", "SYSOP"},
      {"", NulRule::Blank, passedOver, false, "", ""},
  };
  for (const auto& c : cases) {
    std::string value;
    // McMailLineValue replaces the line with its cleaned form, so it is given a copy of the
    // constant table entry.
    std::string line = c.line;
    EXPECT_EQ(McMailLineValue(line, c.nul, c.rules, value), c.taken) << c.line;
    if (!c.taken) continue;
    EXPECT_EQ(line, c.cleaned);
    EXPECT_EQ(value, c.value);
  }
}

// The keyword has to stand at the very start, so a SECUREINBOUND line is not mistaken for INBOUND.
// It may be a mere prefix of the word, which lets SEMAPHOR cover the spelling with a final E too.
TEST(McMailLine, KeywordWithoutRegardToCase) {
  EXPECT_TRUE(StartsWithKeyword("semaphor C:\\SEMA", "SEMAPHOR"));
  EXPECT_TRUE(StartsWithKeyword("SecureInbound E:\\SEC", "SECUREINBOUND"));
  EXPECT_TRUE(StartsWithKeyword("INBOUND E:\\IN", "INBOUND"));
  EXPECT_FALSE(StartsWithKeyword("SECUREINBOUND E:\\SEC", "INBOUND"));
  EXPECT_FALSE(StartsWithKeyword("AK", "AKA"));
  EXPECT_FALSE(StartsWithKeyword("", "AKA"));
}

McMailValues Lines(std::initializer_list<std::string> lines, const McMailRules& rules,
                   NulRule nul = NulRule::Blank) {
  McMailValues v;
  // All lines go into the same values in the order given, which is what lets a later line win.
  for (const std::string& line : lines) ApplyMcMailLine(line, nul, rules, v);
  return v;
}

TEST(McMailLines, TheKeywordsTakenAndTheLastValueOfEach) {
  McMailRules rules;
  rules.keywords = kAll;
  McMailValues v =
      Lines({"SEMAPHORE \\sema", "semaphor flags", "NETMAIL   e:\\mail", "INBOUND in",
             "SECUREINBOUND D:\\secin", "SYSOPNAME  Jane  Doe ", "; SYSOP Commented", "NOBLANK"},
            rules);
  EXPECT_EQ(v.semaphore, "flags");
  EXPECT_EQ(v.netmail, "e:\\mail");
  EXPECT_EQ(v.inbound, "in");
  EXPECT_EQ(v.secureInbound, "D:\\secin");
  // Blanks at the ends are trimmed, but the two between the names stay. The commented SYSOP line
  // after it changes nothing.
  EXPECT_EQ(v.sysop, "Jane  Doe");
  // A keyword the rules do not take is passed over.
  rules.keywords = {};
  rules.keywords.netmail = true;
  v = Lines({"SEMAPHORE \\sema", "NETMAIL net", "SYSOP x", "AKA 1:1/1"}, rules);
  EXPECT_EQ(v.semaphore, "");
  EXPECT_EQ(v.netmail, "net");
  EXPECT_EQ(v.sysop, "");
  EXPECT_TRUE(v.akas.empty());
}

// With the plain keyword, "AKAX 4:4/4@x" also matches and leaves "X 4:4/4", the text after AKA up
// to the "@". Taking the value after the first blank gives "4:4/4" instead. With "AKA " the AKAX
// line is refused, so the third line, whose tab has become a blank, takes the second place. The
// limit of two keeps 6:6/6 out in all three cases.
TEST(McMailLines, AkaLinesByTheRulesGiven) {
  McMailRules afterKeyword;
  afterKeyword.keywords.aka = true;
  afterKeyword.maxAkas = 2;
  McMailRules upperValue = afterKeyword;
  upperValue.akaIsUpperValue = true;
  McMailRules withBlank = afterKeyword;
  withBlank.akaKeyword = "AKA ";
  struct Case {
    const char* what;
    const McMailRules& rules;
    std::vector<std::string> akas;
  } cases[] = {
      {"after the keyword", afterKeyword, {"1:2/3", "X 4:4/4"}},
      {"the value, upper-cased", upperValue, {"1:2/3", "4:4/4"}},
      {"the keyword with its blank", withBlank, {"1:2/3", "5:5/5.1"}},
  };
  for (const Case& c : cases) {
    McMailValues v =
        Lines({"AKA 1:2/3@fidonet", "AKAX 4:4/4@x", "aka\t5:5/5.1", "AKA 6:6/6"}, c.rules);
    EXPECT_EQ(v.akas, c.akas) << c.what;
  }
}

}  // namespace
}  // namespace formats
