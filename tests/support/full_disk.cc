/*
 * Makes a directory run out of space by mounting a 256 KB tmpfs on it and writing one filler file
 * until writes fail; without the mount, Fill and the destructor do nothing.
 */
#include "support/full_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace testsupport {

FullDisk::FullDisk(std::string dir) : dir_(std::move(dir)) {
  // ZOV_TEST_NO_MOUNT: the failure hook even where a mount would work.
  if (std::getenv("ZOV_TEST_NO_MOUNT")) return;
  mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
}

FullDisk::~FullDisk() {
  // Detaching works even while files there are still open.
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

void FullDisk::Fill(int64_t leave) const {
  if (!mounted_) return;
  int fd = ::open((dir_ + "/.filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::vector<char> block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // Single bytes take the room a whole block no longer gets.
  while (::write(fd, block.data(), 1) > 0) {
  }
  if (leave > 0) {
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (::ftruncate(fd, size > leave ? size - leave : 0) != 0) {
    }
  }
  ::close(fd);
}

}  // namespace testsupport
