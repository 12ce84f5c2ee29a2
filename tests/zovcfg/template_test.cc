/*
 * Makes a template from two of its ten records, checks where lines and fillers lie, and takes it
 * through show and make again.
 */
#include "zovcfg/template.h"

#include <gtest/gtest.h>

#include "test_sources.h"

namespace zovcfg {
namespace {

using zovcfg_test::Str;

TEST(ZovCfgTemplate, MissingLinesAreLeftOut) {
  Result r = MakeTemplate(
      "[record 1]\n"
      "Hello @DSYSOP@\n"
      "~\n"
      "\n"
      "[record 3]\n"
      "Files: @NUM@\n");
  ASSERT_TRUE(r.ok) << r.error;
  // The file holds ten records even when fewer are given, each of four lines of 76 characters.
  ASSERT_EQ(r.bytes.size(), 10u * 304);
  EXPECT_EQ(Str(r.bytes, 0, 14), "Hello @DSYSOP@");
  EXPECT_EQ(Str(r.bytes, 76, 76), std::string(76, ' ')) << "~ is an empty line";
  EXPECT_EQ(r.bytes[152], 1) << "lines not given begin with byte 1";
  EXPECT_EQ(r.bytes[304], 1) << "a record not given is left out whole";
  EXPECT_EQ(Str(r.bytes, 608, 12), "Files: @NUM@");
  Result shown = ShowTemplate(r.bytes);
  Result again = MakeTemplate(shown.text);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.bytes, r.bytes);
  // One too many each time: an eleventh record, a fifth line, a 77th character.
  EXPECT_FALSE(MakeTemplate("[record 11]\n").ok);
  EXPECT_FALSE(MakeTemplate("[record 1]\na\nb\nc\nd\ne\n").ok);
  EXPECT_FALSE(MakeTemplate("[record 1]\n" + std::string(77, 'x') + "\n").ok);
}

}  // namespace
}  // namespace zovcfg
