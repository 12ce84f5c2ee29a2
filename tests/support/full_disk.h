// A directory on a full disk.  Where the test may mount (as root), a small
// tmpfs is mounted on the directory and, once the test has put its files
// there, filled to the last byte; elsewhere the platform's failure hook
// (ZOVFAIL=full=DIR) stands in for it, so the behaviour is tested either way
// (ZOV_TEST_NO_MOUNT set: the hook always).
#pragma once
#include <cstdint>
#include <string>

namespace testsupport {

class FullDisk {
 public:
  // The directory must exist and be empty.
  explicit FullDisk(std::string dir);
  ~FullDisk();  // unmounts
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Fills the tmpfs (nothing without one), all but about `leave` bytes.
  void Fill(int64_t leave = 0) const;
  // Whether a real tmpfs is in use.
  bool Mounted() const { return mounted_; }
  // The ZOVFAIL value a program or the layer needs: empty with a real tmpfs.
  std::string Hook() const { return mounted_ ? std::string() : "full=" + dir_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

}  // namespace testsupport
