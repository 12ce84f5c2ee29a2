/*
 * Lists a host directory and counts the regular files whose names DosNameOf turns down; a path
 * that fails to resolve or open gives 0.
 */
#include "platform/hidden_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/internal.h"
#include "platform/path.h"

namespace platform {

int32_t FilesWithHostOnlyNames(std::string_view dir) {
  std::string host;
  try {
    host = ResolveHost(ToDosForm(dir));
  } catch (const DosError&) {
    return 0;
  }
  DIR* d = ::opendir(host.c_str());
  if (!d) return 0;
  int32_t count = 0;
  while (const dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name.empty() || name[0] == '.' || DosNameOf(name)) continue;
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts and a dangling one does not.
    if (::stat(internal::JoinHost(host, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) ++count;
  }
  ::closedir(d);
  return count;
}

}  // namespace platform
