#include "support/crashmail.h"

#include <unistd.h>

#include "support/files.h"
#include "support/run_program.h"

namespace testsupport {

std::vector<std::string> NamesEndingIn(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> out;
  for (const auto& n : ListDir(dir))
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(n);
  return out;
}

std::string CrashmailPrefs(const std::string& dir, const std::string& aka) {
  for (const char* d : {"inb", "outb", "tmp", "netmail", "bad"})
    WriteFileText(dir + "/" + d + "/.keep", "");
  std::string p = dir + "/crashmail.prefs";
  WriteFileText(p,
                "SYSOP \"John Smith\"\n"
                "LOGFILE \"" +
                    dir +
                    "/crashmail.log\"\nLOGLEVEL 6\n"
                    "DUPEFILE \"" +
                    dir +
                    "/dupes\" 200\nDUPEMODE BAD\n"
                    "INBOUND \"" +
                    dir + "/inb\"\nOUTBOUND \"" + dir +
                    "/outb\"\n"
                    "TEMPDIR \"" +
                    dir + "/tmp\"\nCREATEPKTDIR \"" + dir +
                    "/tmp\"\n"
                    "PACKETDIR \"" +
                    dir + "/outb\"\nSTATSFILE \"" + dir +
                    "/stats\"\n"
                    "AKA " +
                    aka +
                    "\nDOMAIN \"FidoNet\"\n"
                    "NETMAIL \"NETMAIL\" " +
                    aka + " MSG \"" + dir +
                    "/netmail\"\n"
                    "AREA \"BAD\" " +
                    aka + " MSG \"" + dir + "/bad\"\n");
  return p;
}

TossResult TossPacket(const std::string& dir, const std::string& packetPath,
                      const std::string& aka) {
  std::string prefs = CrashmailPrefs(dir, aka);
  std::string name = packetPath.substr(packetPath.rfind('/') + 1);
  WriteFileText(dir + "/inb/" + name, ReadFileText(packetPath));
  RunOptions o;
  o.args = {"SETTINGS", prefs, "TOSS"};
  o.workDir = dir;
  o.timeoutSeconds = 60;
  RunResult r = RunProgram(kCrashmailPath, o);
  TossResult t;
  t.exitCode = r.exitCode;
  t.badPackets = NamesEndingIn(dir + "/inb", ".bad");
  t.badMessages = NamesEndingIn(dir + "/bad", ".msg");
  t.log = ReadFileText(dir + "/crashmail.log");
  for (const auto& n : NamesEndingIn(dir + "/netmail", ".msg")) {
    auto bytes = ReadFileBytes(dir + "/netmail/" + n);
    t.messages.push_back(formats::StoredMessage::Parse(bytes));
  }
  return t;
}

}  // namespace testsupport
