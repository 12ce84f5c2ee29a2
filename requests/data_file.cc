/*
 * Opens data files and wraps the two common uses, testing for presence and reading a whole text
 * file. ReadTextLines goes through OpenDataFile, so its file too becomes the one an error line
 * names.
 */
#include "requests/data_file.h"

#include <string>

#include "platform/dir.h"
#include "platform/dos_error.h"
#include "requests/log.h"

namespace requests {

void OpenDataFile(RunLog& log, std::string_view name, const platform::OpenSpec& how,
                  platform::File& channel, int recordLength) {
  // Set before the open, so that a failed open is reported under this name.
  log.lastFile = "FILE: " + std::string(name);
  channel.Close();
  platform::OpenSpec spec = how;
  if (spec.mode == platform::Mode::Random) spec.recLen = recordLength;
  channel = platform::File::Open(name, spec);
}

bool FileExists(std::string_view pattern) {
  if (pattern.empty()) return false;
  try {
    return platform::Exists(pattern);
  } catch (const platform::DosError&) {
    return false;
  }
}

std::vector<std::string> ReadTextLines(RunLog& log, const std::string& path) {
  std::vector<std::string> lines;
  platform::File f;
  OpenDataFile(log, path, shared::kTextReadShared, f);
  while (!f.Eof()) lines.push_back(f.LineInput());
  f.Close();
  return lines;
}

}  // namespace requests
