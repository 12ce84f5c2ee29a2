/*
 * Turns command-line text into fields of Switches and the TASK value into a TaskId. Flags are
 * searched for as substrings of the whole line, while the word-based routines go through Words,
 * which yields offsets instead of copies. Those offsets are reused on a second text of the same
 * layout, so a change that shifts one text must shift the other too. The two Read functions leave
 * a field as it was when its switch is absent.
 */
#include "indexer/switches.h"

#include <cmath>
#include <vector>

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/path.h"

namespace indexer {
namespace {

bool Holds(std::string_view line, std::string_view what) {
  return line.find(what) != std::string_view::npos;
}

struct Word {
  size_t start;
  size_t length;
};

// The blank-delimited words of a line, in order.
std::vector<Word> Words(std::string_view line) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    words.push_back({start, i - start});
  }
  return words;
}

}  // namespace

std::string RewriteDashSwitches(std::string_view line) {
  std::string out(line);
  if (!out.empty() && out[0] == '-') out.insert(out.begin(), ' ');
  // Starts at 1 because each step looks back one character; " -MORE" becomes " /MORE", while the
  // dash in "A-B" stays.
  for (size_t i = 1; i < out.size(); ++i)
    if (out[i] == '-' && out[i - 1] == ' ') out[i] = '/';
  return out;
}

namespace {

// The line as the flags are looked for in it: a host path given after
// /BASEDIR= (a value that begins with "/") is blanked out up to the next
// blank, so that its directories cannot read as switches.
std::string WithoutHostPathValues(std::string_view line) {
  std::string text(line);
  for (const Word& w : Words(line)) {
    size_t at = text.find("/BASEDIR=", w.start);
    // The search runs to the end of the text, so a hit may belong to a later word, which gets its
    // own turn.
    if (at == std::string::npos || at >= w.start + w.length) continue;
    size_t value = at + 9;
    size_t end = w.start + w.length;
    // Blanks replace the value one for one, which keeps the offsets of the following words valid.
    if (value < end && text[value] == '/') text.replace(value, end - value, end - value, ' ');
  }
  return text;
}

}  // namespace

void ReadSwitchFlags(std::string_view commandLine, Switches& sw) {
  const std::string line = WithoutHostPathValues(commandLine);
  if (Holds(line, "/MONO")) sw.mono = true;
  if (Holds(line, "/CDIMPORT")) sw.cdImport = true;
  if (Holds(line, "/MORE")) sw.more = true;
  if (Holds(line, "/OFFLINE")) {
    sw.offline = true;
    sw.cdImport = true;
  }
  if (Holds(line, "/OFFLINEONLY")) sw.offlineOnly = true;
  if (Holds(line, "/?") || Holds(line, "/H")) sw.help = true;
}

std::vector<std::string> UnknownSwitchWords(std::string_view commandTail) {
  static constexpr std::string_view kAnywhere[] = {"/MONO",     "/CDIMPORT", "/MORE", "/OFFLINE",
                                                   "/BASEDIR=", "/H",        "/?"};
  std::vector<std::string> unknown;
  for (const Word& w : Words(commandTail)) {
    std::string_view given = commandTail.substr(w.start, w.length);
    if (given[0] != '/' && given[0] != '-') continue;
    std::string word = formats::UpperAscii(given);
    // With the first character made "/", "-more" is checked as "/MORE"; the word is still reported
    // in its original spelling.
    word[0] = '/';
    bool known = word.rfind("/DELREQ", 0) == 0;
    for (std::string_view sw : kAnywhere) known = known || Holds(word, sw);
    if (!known) unknown.emplace_back(given);
  }
  return unknown;
}

void ReadWordSwitches(std::string_view upperLine, std::string_view asGiven, Switches& sw) {
  for (const Word& w : Words(upperLine)) {
    std::string_view word = upperLine.substr(w.start, w.length);
    if (Holds(word, "/BASEDIR=")) {
      std::string value;
      if (w.length > 9) {
        // The word's offsets come from upperLine, so both lines must match position by position.
        std::string_view given = asGiven.substr(w.start, w.length).substr(9);
        value = formats::UpperAscii(platform::ToDosForm(given));
      }
      formats::AddBackslash(value);
      sw.baseDir = value;
      sw.baseDrive = value.substr(0, 2);
    }
    if (word.substr(0, 7) == "/DELREQ") sw.deleteReview = true;
  }
}

TaskId TaskFromValue(const std::optional<std::string>& value) {
  TaskId id;
  if (!value) return id;
  std::string_view v = *value;
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) {
    negative = v[i] == '-';
    ++i;
  }
  std::string whole, fraction;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') whole += v[i++];
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') fraction += v[i++];
  }
  while (!whole.empty() && whole[0] == '0') whole.erase(whole.begin());
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // Leading zeros are gone by now, so the length shows the magnitude; the cap bounds both the text
  // and the number.
  if (whole.size() > 9) whole = "999999999";
  // "000", "0.00" and "abc" all end here with the default of 1.
  if (whole.empty() && fraction.empty()) return id;  // zero or not a number
  double number =
      std::stod((whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction));
  std::string text = whole;
  if (!fraction.empty()) text += "." + fraction;
  if (negative) {
    text = "-" + text;
    number = -number;
  }
  // "-3.50" gives the text "-3.5" and the number -4, "2.5" gives 2, and ".5" keeps its text but
  // gives 0.
  double rounded = std::nearbyint(number);  // the default rounding: half to even
  // Limited before the cast, as converting an out-of-range double is undefined; 40000 gives 32767
  // while the text stays "40000".
  if (rounded > 32767) rounded = 32767;
  if (rounded < -32768) rounded = -32768;
  id.text = text;
  id.number = static_cast<int16_t>(rounded);
  return id;
}

}  // namespace indexer
