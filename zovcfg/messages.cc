/*
 * Turns the block of message texts into editable "POSITION: text" lines and back. Both directions
 * use one slot table, so a position and its length mean the same in each. Making starts from a
 * block of blanks, lets each line fill one slot and stops at the first error; showing takes a
 * block of the exact size and prints one line per slot. Positions count from 1, block offsets from
 * 0.
 */
#include "zovcfg/messages.h"

#include <map>
#include <sstream>

#include "formats/field.h"
#include "requests/session.h"
#include "requests/texts.h"
#include "zovcfg/source_lines.h"

namespace zovcfg {
namespace {

constexpr size_t kMessageBlock = requests::kMessageBlockSize;

using requests::MessageTextSlot;

const std::vector<MessageTextSlot>& MessageSlots() {
  // Built on the first call and kept until the program ends, so the pointers FindSlot hands out
  // stay valid.
  static const std::vector<MessageTextSlot> slots = requests::MessageTextSlots();
  return slots;
}

const MessageTextSlot* FindSlot(int position) {
  for (const auto& s : MessageSlots())
    if (s.position == position) return &s;
  return nullptr;
}

// The text after "POSITION:": one blank after the colon and the blanks at its
// end dropped, and the quotes taken off a quoted text.
std::string MessageValue(const std::string& afterColon) {
  std::string value = afterColon;
  // Only one blank goes, so further leading blanks belong to the text: "7:   x" gives two blanks
  // and x.
  if (!value.empty() && value[0] == ' ') value.erase(0, 1);
  size_t end = value.find_last_not_of(" \t");
  value = end == std::string::npos ? "" : value.substr(0, end + 1);
  // Quotes come off only as a pair and after the trimming, so blanks inside them survive: the
  // quoted text " ab " keeps its four characters.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return value;
}

// A "POSITION: text" line puts its text, blank-padded, at a position where a
// text starts, each position once; an error text or "".
std::string TakeMessageLine(const SourceLine& line, std::map<int64_t, int>& given,
                            std::vector<uint8_t>& block) {
  size_t colon = line.text.find(':');
  int64_t position;
  // ParseNumber sets position only on success, so it is not read before this test passes; the
  // upper bound also keeps the later cast to int exact.
  if (colon == std::string::npos ||
      !ParseNumber(TrimBlanks(line.text.substr(0, colon)), 1, 2221, position))
    return LineError(line.number, "expected POSITION: text");
  const MessageTextSlot* slot = FindSlot(static_cast<int>(position));
  if (!slot)
    return LineError(line.number, "no text starts at position " + std::to_string(position));
  // emplace leaves an existing entry alone, so first->second is still the line that gave the text
  // first.
  if (auto [first, added] = given.emplace(position, line.number); !added)
    return LineError(line.number, "the text at " + std::to_string(position) +
                                      " is given twice (first on line " +
                                      std::to_string(first->second) + ")");
  std::string value = MessageValue(line.text.substr(colon + 1));
  if (value.size() > static_cast<size_t>(slot->length))
    return LineError(line.number, "the text at " + std::to_string(position) + " holds at most " +
                                      std::to_string(slot->length) + " characters");
  // Fills the whole slot: "abc" at position 11 with length 5 writes offsets 10 to 14, the last two
  // blank.
  for (size_t i = 0; i < static_cast<size_t>(slot->length); ++i)
    block[static_cast<size_t>(slot->position - 1) + i] =
        static_cast<uint8_t>(i < value.size() ? value[i] : ' ');
  return {};
}

}  // namespace

Result MakeMessages(const std::string& source) {
  Result r;
  std::map<int64_t, int> given;  // position -> line
  std::vector<uint8_t> block(kMessageBlock, ' ');
  for (const auto& line : SplitLines(source)) {
    if (IsComment(line.text)) continue;
    r.error = TakeMessageLine(line, given, block);
    if (!r.error.empty()) return r;
  }
  // Handed over only after every line has passed, so a failed result carries no bytes.
  r.bytes = std::move(block);
  r.ok = true;
  return r;
}

Result ShowMessages(const std::vector<uint8_t>& bytes) {
  Result r;
  if (bytes.size() != kMessageBlock) {
    r.error = "not a messages.zov: it holds " + std::to_string(kMessageBlock) +
              " bytes, this file " + std::to_string(bytes.size());
    return r;
  }
  std::ostringstream out;
  for (const auto& s : MessageSlots()) {
    std::string text =
        formats::GetText(formats::ByteSpan(bytes), static_cast<size_t>(s.position - 1),
                         static_cast<size_t>(s.length));
    for (char& c : text)
      if (c == '\0') c = ' ';
    out << s.position << ": ";
    // A raw text is quoted so that MessageValue gives back its outer blanks when the line is read
    // again.
    if (s.raw) {
      out << '"' << text << "\"\n";
    } else {
      out << formats::TrimRightPad(text) << "\n";
    }
  }
  r.text = out.str();
  r.ok = true;
  return r;
}

}  // namespace zovcfg
