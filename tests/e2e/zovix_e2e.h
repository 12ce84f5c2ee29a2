// Shared pieces of the zovix end-to-end tests: an installation, the mailer's
// command line and readers for the files zovix writes.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

#include "formats/node_records.h"
#include "formats/packet.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/hexdiff.h"
#include "support/zovix_fixture.h"

namespace zovixe2e {

using testsupport::ZovixInstall;

inline const char* kCaller = "2:5020/2";

class ZovixTest : public ::testing::Test {
 protected:
  ZovixTest() { area = z.AddArea("PUB"); }

  // The FrontDoor letter words of a call from John Smith at 2:5020/2.
  std::vector<std::string> FdArgs(std::vector<std::string> extra = {}) const {
    return testsupport::FrontDoorWords(extra);
  }
  void Request(const std::string& lines) { z.Write("C:\\MAIL\\REQ.REQ", lines); }
  testsupport::RunResult Run(std::vector<std::string> args = {},
                             std::map<std::string, std::string> env = {}) {
    z.WriteConfig();
    z.WriteIndex();
    auto e = z.Env();
    for (auto& [k, v] : env) e[k] = v;
    return z.Run(ZOVIX_EXE, args.empty() ? FdArgs() : args, e);
  }
  std::string Host(const std::string& dos) const { return z.Host(dos); }
  // What the mailer does after the session: the files listed with "-" are
  // sent and deleted.
  void MailerSent() {
    std::string rsp = Response();
    size_t pos = 0;
    while (pos < rsp.size()) {
      size_t end = rsp.find("\r\n", pos);
      if (end == std::string::npos) end = rsp.size();
      std::string line = rsp.substr(pos, end - pos);
      pos = end + 2;
      if (!line.empty() && line[0] == '-') std::remove(line.substr(1).c_str());
    }
  }

  // The report packet of task 1 and its message text after the control
  // lines and the empty line.
  std::string Packet(const std::string& path = "C:\\WORK\\11F6B34A.PKT") const {
    return z.Read(path);
  }
  static std::string Body(const std::string& packet) {
    size_t at = packet.find("\x01PID: ");
    if (at == std::string::npos) return {};
    size_t end = packet.find("\r\n", at);
    return packet.substr(end + 4);
  }
  std::string Report() const { return Body(Packet()); }
  std::string Log() const { return z.Read("C:\\ZOV\\ZOVIX.LOG"); }
  std::vector<formats::NodeStatsRecord> Nodes() const {
    return testsupport::ReadAllNodes(Host("C:\\ZOV\\allnodes.zov"));
  }
  std::string Response() const { return z.Read("C:\\MAIL\\RESP.RSP"); }
  std::string HostLine(const std::string& prefix, const std::string& relative) const {
    return prefix + z.Root() + "/" + relative + "\r\n";
  }

  ZovixInstall z;
  int area = 0;
};

// The report head of the standard templates for John Smith.
inline std::string Head(const std::string& loc = "BERLIN", const std::string& aka = kCaller) {
  return "Dear John Smith (" + aka + ", " + loc + "),\r\n" +
         "result of your request at 10:00:00 on Saturday, 20th May 1995, task 1\r\n" + "\r\n" +
         "Files of your request:\r\n" + std::string(75, '=') + "\r\n";
}

inline std::string FitTo(std::string t, size_t n) {
  t.resize(n, ' ');
  return t;
}

inline std::string Rule(char c) { return std::string(75, c) + "\r\n"; }

// Right-aligned template number.
inline std::string N(long v) {
  std::string t = (v >= 0 ? " " : "") + std::to_string(v);
  return std::string(10 - t.size(), ' ') + t;
}

}  // namespace zovixe2e
