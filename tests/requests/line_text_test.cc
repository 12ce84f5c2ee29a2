// The pieces of report lines: numbers as texts.
#include <gtest/gtest.h>

#include "requests/line_text.h"

namespace requests {
namespace {

TEST(NumberTexts, SignBlankAndTemplateFields) {
  EXPECT_EQ(IntText(120), "120");
  EXPECT_EQ(TemplateNumber(4), "         4");
  EXPECT_EQ(TemplateNumber(-2), "        -2");
  EXPECT_EQ(TemplateNumber(12345678901LL), "2345678901");
}

}  // namespace
}  // namespace requests
