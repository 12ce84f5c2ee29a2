// The fixture writers.
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

TEST(McMailCfg, LinesEndInCrLf) {
  // Text() keeps the order of the calls, and the blank after the semicolon comes from the
  // argument, not from the builder.
  auto text = McMailCfgBuilder().Comment(" x").Semaphore("d:\\sema").Aka("2:240/1@fidonet").Text();
  EXPECT_EQ(text, "; x\r\nSEMAPHORE d:\\sema\r\nAKA 2:240/1@fidonet\r\n");
  EXPECT_EQ(McMailCfgName("3"), "MCMAIL3.cfg");
}

}  // namespace
}  // namespace testsupport
