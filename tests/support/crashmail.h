// Debian's crashmail as the judge of type-2 packets: a crashmail set-up in a
// directory of its own tosses one packet into a netmail area of *.msg files.
#pragma once
#include <string>
#include <vector>

#include "formats/stored_message.h"

namespace testsupport {

inline constexpr const char* kCrashmailPath = "/usr/bin/crashmail";

// The names in a directory that end in the suffix, sorted.
std::vector<std::string> NamesEndingIn(const std::string& dir, const std::string& suffix);

// Writes crashmail.prefs for node `aka` in `dir` with its inbound, outbound,
// netmail and bad areas; returns the path of the prefs file.
std::string CrashmailPrefs(const std::string& dir, const std::string& aka = "2:5020/2");

// The node crashmail stands for, where a test needs more than an address.
struct CrashmailNode {
  std::string aka = "2:5020/2";
  std::string sysop = "John Smith";
  std::string netmail;             // the netmail area; empty: DIR/netmail
  std::vector<std::string> links;  // nodes it packs netmail for, routed direct
};
std::string CrashmailPrefs(const std::string& dir, const CrashmailNode& node);

struct TossResult {
  int exitCode = -1;
  std::vector<std::string> badPackets;           // *.bad left in the inbound
  std::vector<std::string> badMessages;          // *.msg in the bad area
  std::vector<formats::StoredMessage> messages;  // the netmail imported
  std::string log;                               // crashmail's log
};

// Copies the packet into the inbound of a crashmail in `dir` and runs TOSS.
TossResult TossPacket(const std::string& dir, const std::string& packetPath,
                      const std::string& aka = "2:5020/2");

}  // namespace testsupport
