/*
 * Matches the name as a prefix without regard to case, then checks what follows, so A.ZIP does not
 * claim A.ZIPX.
 */
#include "formats/files_bbs.h"

#include "formats/field.h"

namespace formats {

bool IsFilesBbsEntry(std::string_view line, std::string_view name) {
  if (name.empty() || line.size() < name.size()) return false;
  if (UpperAscii(line.substr(0, name.size())) != UpperAscii(name)) return false;
  return line.size() == name.size() || line[name.size()] == ' ' || line[name.size()] == '\t';
}

}  // namespace formats
