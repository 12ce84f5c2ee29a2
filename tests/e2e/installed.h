// The programs as `cmake --install` puts them, into a temporary prefix: one
// installation per test program.
#pragma once
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zovixe2e {

class Installed {
 public:
  static const Installed& Get() {
    static Installed instance;
    return instance;
  }
  std::string Bin(const std::string& name) const { return prefix_.path() + "/bin/" + name; }
  const testsupport::RunResult& Result() const { return result_; }

 private:
  Installed() : prefix_("zov-prefix-") {
    testsupport::RunOptions o;
    o.args = {"--install", ZOV_BINARY_DIR, "--prefix", prefix_.path()};
    o.env = {{"PATH", "/usr/bin:/bin"}};
    o.timeoutSeconds = 120;
    result_ = testsupport::RunProgram(ZOV_CMAKE, o);
  }
  testsupport::TempDir prefix_;
  testsupport::RunResult result_;
};

}  // namespace zovixe2e
