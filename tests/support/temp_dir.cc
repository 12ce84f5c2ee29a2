/*
 * Creates a uniquely named directory under /tmp and deletes the whole tree in the destructor,
 * first giving the owner full permissions on what it finds. Filesystem errors during cleanup go
 * into error codes and are dropped, whereas a failed creation throws.
 */
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace testsupport {

TempDir::TempDir(std::string_view prefix) {
  std::string pattern = "/tmp/" + std::string(prefix) + "XXXXXX";
  // mkdtemp writes the unique name over the X's, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
  path_ = buffer.data();
}

TempDir::~TempDir() {
  if (std::getenv("ZOV_KEEP_TMP") != nullptr) {
    std::fprintf(stderr, "keeping temporary directory %s\n", path_.c_str());
    return;
  }
  std::error_code ec;
  // Tests may leave read-only files and directories behind; make them
  // writable so that everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ignore;
    // Changing permissions follows links, so a link could otherwise alter a file outside the tree.
    if (!it->is_symlink(ignore))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignore);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

std::string TempDir::MakeDir(std::string_view relative) const {
  std::string dir = *this / relative;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace testsupport
