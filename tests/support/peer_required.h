// A test that needs an outside program (binkd, crashmail, crashwrite) runs it
// only where it is installed: under CI (CI set) a missing one fails the
// test, elsewhere the test is skipped with the program's path.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {

inline bool ProgramInstalled(const char* path) { return access(path, X_OK) == 0; }

}  // namespace testsupport

#define ZOV_REQUIRE_PROGRAM(path)                                     \
  do {                                                                \
    if (!testsupport::ProgramInstalled(path)) {                       \
      if (std::getenv("CI")) FAIL() << (path) << " is not installed"; \
      GTEST_SKIP() << (path) << " is not installed";                  \
    }                                                                 \
  } while (0)
