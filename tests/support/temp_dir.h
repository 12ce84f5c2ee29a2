// A fresh temporary directory per test, removed with everything in it when
// the object goes away (kept, and its path printed, when ZOV_KEEP_TMP is set).
#pragma once
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
 public:
  // mkdtemp under /tmp; the prefix names the directory ("zov-" by default).
  explicit TempDir(std::string_view prefix = "zov-");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The host path, without a trailing '/'.
  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string operator/(std::string_view relative) const;
  // Creates a sub-directory (and its parents) and returns its host path.
  std::string MakeDir(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace testsupport
