/*
 * Maps a word to a kind of file and passes making or showing to the converter for that kind.
 * Results come back unchanged, so callers test ok before using bytes or text.
 */
#include "zovcfg/zovcfg.h"

#include "zovcfg/messages.h"
#include "zovcfg/packet.h"
#include "zovcfg/record_sections.h"
#include "zovcfg/template.h"

namespace zovcfg {

// On an unknown word kind keeps its old value, so the return value must be checked first.
bool ParseKind(const std::string& word, Kind& kind) {
  if (word == "setup") kind = Kind::Setup;
  else if (word == "messages") kind = Kind::Messages;
  else if (word == "template") kind = Kind::Template;
  else if (word == "limits") kind = Kind::Limits;
  else if (word == "packet") kind = Kind::Packet;
  else return false;
  return true;
}

Result Make(Kind kind, const std::string& source) {
  switch (kind) {
    case Kind::Setup: return MakeSetup(source);
    case Kind::Messages: return MakeMessages(source);
    case Kind::Template: return MakeTemplate(source);
    case Kind::Limits: return MakeLimits(source);
    // The values follow the order of Result's fields: ok, bytes, text, error.
    case Kind::Packet: return {false, {}, {}, "a packet can only be shown"};
  }
  // Reached only by a kind without a case above; ok is then false and error empty.
  return {};
}

Result Show(Kind kind, const std::vector<uint8_t>& bytes) {
  switch (kind) {
    case Kind::Setup: return ShowSetup(bytes);
    case Kind::Messages: return ShowMessages(bytes);
    case Kind::Template: return ShowTemplate(bytes);
    case Kind::Limits: return ShowLimits(bytes);
    case Kind::Packet: return ShowPacket(bytes);
  }
  return {};
}

}  // namespace zovcfg
