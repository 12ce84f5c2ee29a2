// The zovix fixture run in this process, for the unit tests of zovix's
// steps: the installation of ZovixInstall with one file area, and the run
// state that zovix's own steps set up for a call, up to the report.  One
// at a time: it sets the process's environment and current directory.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "requests/session.h"
#include "support/zovix_fixture.h"

namespace testsupport {

class ZovixSession {
 public:
  ZovixSession() : area(z.AddArea("PUB")) {}

  // Writes the installation and runs zovix up to the report for the call
  // of FrontDoorWords(extra).
  void Prepare(const std::vector<std::string>& extra = {}) {
    z.WriteConfig();
    z.WriteIndex();
    inProcess.emplace(z);
    PrepareZovixRequest(s, FrontDoorWords(extra));
  }
  // The request list of the call.
  void Request(const std::string& lines) const { z.Write("C:\\MAIL\\REQ.REQ", lines); }
  std::string Response() const { return z.Read("C:\\MAIL\\RESP.RSP"); }
  std::string Log() const { return z.Read("C:\\ZOV\\ZOVIX.LOG"); }
  // A line of the response list as the mailer gets it.
  std::string HostLine(const std::string& prefix, const std::string& relative) const {
    return prefix + z.Root() + "/" + relative + "\r\n";
  }

  ZovixInstall z;
  int area;
  std::optional<ZovixInProcess> inProcess;
  requests::RequestSession s;
};

}  // namespace testsupport
