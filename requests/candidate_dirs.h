// The directories of the candidate files of a call, each listed once: the
// size, date stamp and presence of a file in one of them are answered from
// its listing instead of a search of its own.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir.h"

namespace requests {

class CandidateDirectories {
 public:
  // platform::FilesTotalSize(path), as the directory was when first listed.
  int32_t TotalSize(std::string_view path);
  // GetFileStamp(stamp, path): the stamp of the first entry of any kind
  // with the name; stamp unchanged when there is none.
  void Stamp(std::string& stamp, std::string_view path);
  // FileExists(path): whether a normal file has the name.
  bool FileExists(std::string_view path);
  // Forgets the listings (a disc may have changed since).
  void Clear() { listings_.clear(); }

 private:
  // The listing of the path's directory (every entry, 3Fh) and the name in
  // it; nullptr when the path is not a plain name in a named directory, and
  // so is left to the search of its own.
  const std::vector<platform::FindEntry>* ListingOf(std::string_view path, std::string& name);

  std::map<std::string, std::vector<platform::FindEntry>> listings_;
};

}  // namespace requests
