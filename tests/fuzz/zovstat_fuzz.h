// What zovstat's fuzz targets share: drive C: on a temporary directory of
// their own, with the virtual clock on the first of June 1995 and no screen,
// and the check that ends a run as a crash.
#pragma once
#include <cstdlib>

#include "platform/testing.h"
#include "support/temp_dir.h"

namespace zovstatfuzz {

inline testsupport::TempDir& Drive() {
  static testsupport::TempDir* dir = [] {
    auto* d = new testsupport::TempDir("zovstat-fuzz-");
    setenv("ZOVDRIVES", ("C:=" + d->path()).c_str(), 1);
    setenv("ZOVCLOCK", "1995-06-01 00:05:00", 1);
    setenv("ZOVSCREEN", "none", 1);
    platform::testing::ResetAll();
    return d;
  }();
  return *dir;
}

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace zovstatfuzz
