// The TIC file that announces a sent file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace requests {

struct RunLog;
struct Invocation;
struct RunPaths;
struct Outputs;

// "RQ" + the last six characters of (TASK + "0000000" cut to six, then the
// counter in decimal) + ".TIC".
std::string TicFileName(std::string_view taskEnv, int16_t counter);

struct TicData {
  std::string crc;  // in; cleared after use
  std::string versionText;
  std::string callerAddress;
  std::string ourAddress;
  std::string description;  // "Desc ..." and "Ldesc ..." lines
  std::string password;
  std::string area;  // in/out: "REQUEST" when blank
  std::string callerSysop;
  std::string fileName;
};

// The text of the TIC file (without the CR LF written after it).
std::string TicText(const TicData& d);

// Writes the next free TIC file in the home directory.  Returns its path,
// which the caller lists in the response list with "-" together with its
// file.
std::string WriteTicFile(RunLog& log, const Invocation& run, const RunPaths& paths, Outputs& out,
                         TicData& d);

}  // namespace requests
