/*
 * Sets up crashmail in a directory, lets it toss one packet and gathers what the run left behind.
 * TossPacket writes the prefs first, copies the packet into the inbound, runs the program and then
 * reads back its exit code, leftovers, log and netmail. The results are whole directory listings,
 * so files from an earlier toss in the same directory are counted again.
 */
#include "support/crashmail.h"

#include <unistd.h>

#include "support/files.h"
#include "support/run_program.h"

namespace testsupport {

// A name must be longer than the suffix: "a.bad" matches ".bad", a file called just ".bad" does
// not.
std::vector<std::string> NamesEndingIn(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> out;
  for (const auto& n : ListDir(dir))
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(n);
  return out;
}

std::string CrashmailPrefs(const std::string& dir, const std::string& aka) {
  CrashmailNode node;
  node.aka = aka;
  return CrashmailPrefs(dir, node);
}

std::string CrashmailPrefs(const std::string& dir, const CrashmailNode& node) {
  const std::string netmail = node.netmail.empty() ? dir + "/netmail" : node.netmail;
  // WriteFileText creates parent directories, so an empty .keep makes each one exist before the
  // run.
  for (const char* d : {"inb", "outb", "tmp", "bad"}) WriteFileText(dir + "/" + d + "/.keep", "");
  // An area named by the caller is not created here.
  if (node.netmail.empty()) WriteFileText(netmail + "/.keep", "");
  std::string text = "SYSOP \"" + node.sysop + "\"\n";
  text += "LOGFILE \"" + dir + "/crashmail.log\"\nLOGLEVEL 6\n";
  text += "DUPEFILE \"" + dir + "/dupes\" 200\nDUPEMODE BAD\n";
  text += "INBOUND \"" + dir + "/inb\"\nOUTBOUND \"" + dir + "/outb\"\n";
  text += "TEMPDIR \"" + dir + "/tmp\"\nCREATEPKTDIR \"" + dir + "/tmp\"\n";
  text += "PACKETDIR \"" + dir + "/outb\"\nSTATSFILE \"" + dir + "/stats\"\n";
  text += "AKA " + node.aka + "\nDOMAIN \"FidoNet\"\n";
  for (const std::string& link : node.links) {
    text += "NODE " + link + " \"\" \"\" PACKNETMAIL\n";
    text += "ROUTE \"" + link + "\" \"" + link + "\" " + node.aka + "\n";
  }
  text += "NETMAIL \"NETMAIL\" " + node.aka + " MSG \"" + netmail + "\"\n";
  text += "AREA \"BAD\" " + node.aka + " MSG \"" + dir + "/bad\"\n";
  std::string p = dir + "/crashmail.prefs";
  WriteFileText(p, text);
  return p;
}

TossResult TossPacket(const std::string& dir, const std::string& packetPath,
                      const std::string& aka) {
  std::string prefs = CrashmailPrefs(dir, aka);
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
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
