#include "requests/tic_file.h"

#include "formats/text_rules.h"
#include "requests/data_file.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/session.h"
#include "shared/open_specs.h"

namespace requests {

std::string TicFileName(std::string_view taskEnv, int16_t counter) {
  // The seven zeros give even an empty task text six characters, so the subtraction below cannot
  // wrap. Task "5" and counter 12 make "50000012", whose last six give "RQ000012.TIC".
  std::string head = (std::string(taskEnv) + "0000000").substr(0, 6) + std::to_string(counter);
  return "RQ" + head.substr(head.size() - 6) + ".TIC";
}

std::string TicText(const TicData& d) {
  std::string t;
  t += "Origin " + d.ourAddress + kCrLf;
  t += "From " + d.ourAddress + "\r";
  t += "To " + d.callerSysop + ", " + d.callerAddress + kCrLf;
  t += "File " + d.fileName + kCrLf;
  t += d.description;
  if (!d.crc.empty()) t += "CRC " + d.crc + kCrLf;
  t += "Created by " + d.versionText + kCrLf;
  t += "Path " + d.ourAddress + kCrLf;
  t += "Seen-By " + d.ourAddress + kCrLf;
  t += "Seen-By " + d.callerAddress + kCrLf;
  t += "Area " + d.area + kCrLf;
  t += "Pw " + d.password + kCrLf;
  return t;
}

std::string WriteTicFile(RunLog& log, const Invocation& run, const RunPaths& paths, Outputs& out,
                         TicData& d) {
  // A blank area becomes REQUEST.
  if (formats::CleanCutNul(d.area).empty()) d.area = "REQUEST";
  // The next name whose file does not exist yet.
  std::string path;
  while (path.empty() || FileExists(path)) {
    if (out.ticCounter == INT16_MAX) break;
    ++out.ticCounter;
    path = paths.homeDir + TicFileName(run.taskEnv, out.ticCounter);
  }
  // The TIC file is written; it is offered to the caller with the file.
  std::string text = TicText(d);
  d.crc.clear();
  platform::File f;
  OpenDataFile(log, path, shared::kTextWriteLocked, f);
  f.Print(text + kCrLf);
  f.Close();
  return path;
}

}  // namespace requests
