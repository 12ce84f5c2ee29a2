/*
 * Collects what the mailer says about the caller and the session into Caller, then opens the
 * response list. The facts come from the letter words of the command tail or from SRIF lines, and
 * ApplyRemoteInfo later overrides or completes them from the remote-info file. OpenSessionOutputs
 * belongs after the parsing, because it uses the paths and the first address set there. Caller
 * addresses are counted from slot 1.
 */
#include "requests/handover.h"

#include <algorithm>
#include <cmath>

#include "formats/address.h"
#include "formats/field.h"
#include "formats/mailer_setup.h"
#include "formats/text_rules.h"
#include "platform/kit.h"
#include "platform/path.h"
#include "requests/data_file.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/step.h"
#include "requests/task_semaphores.h"
#include "shared/open_specs.h"
#include "shared/text_routines.h"

namespace requests {

double ValueOf(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    v = v * 10 + (text[i++] - '0');
    // Keeps the value bounded however many digits follow. The next character is then normally a
    // digit, so the fraction is skipped as well.
    if (v > 1e15) break;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
      v += (text[i] - '0') * scale;
  }
  // Text after the number is ignored: "28800/V34" gives 28800, and a text without digits gives 0.
  return negative ? -v : v;
}

int16_t CpsFromSpeed(std::string_view speedText) {
  float q = static_cast<float>(ValueOf(speedText)) / 9.2f;
  double r = std::nearbyint(static_cast<double>(q));
  // "9600" gives 1043.48 and so 1043. The clamp to 1e9 comes before the cast, since converting a
  // double beyond the integer's range is undefined; Clamp16 then brings the value into the result
  // type.
  return formats::Clamp16(static_cast<int64_t>(std::clamp(r, -1e9, 1e9)));
}

std::string InterMailCopyName(std::string_view taskText, std::string_view givenPath) {
  std::string stem = "IMREQNOW";
  // Task "12" and a path ending in ".REQ" give "IMREQN12.REQ". A task text of 8 or more characters
  // leaves nothing of the stem; without the test the unsigned subtraction would wrap around.
  size_t keep = taskText.size() >= 8 ? 0 : 8 - taskText.size();
  std::string name = stem.substr(0, keep) + std::string(taskText) + ".";
  name += givenPath.size() >= 3 ? std::string(givenPath.substr(givenPath.size() - 3))
                                : std::string(givenPath);
  return name;
}

namespace {

std::string SysopFromText(std::string text) {
  // A blank ends a word of the command tail, so a name given there has "_" in its place.
  for (char& c : text)
    if (c == '_') c = ' ';
  std::string proper = shared::ProperCase(text);
  return formats::CleanCutNulInPlace(proper);
}

void AddCallerAddress(Caller& caller, std::string address) {
  // Addresses beyond the last slot are dropped. The count is raised before the store, which leaves
  // slot 0 unused.
  if (caller.addressCount >= kMaxCallerAddresses) return;
  caller.addresses[++caller.addressCount] = std::move(address);
}

// Copies the InterMail request list to the current directory; the copy
// becomes the request list.
void CopyInterMailList(RunLog& log, const std::string& taskText, const std::string& given,
                       Caller& caller) {
  std::string copy = InterMailCopyName(taskText, given);
  platform::File in, out;
  OpenDataFile(log, given, shared::kTextReadShared, in);
  OpenDataFile(log, copy, shared::kTextWriteShared, out);
  while (!in.Eof()) out.Print(in.LineInput() + kCrLf);
  in.Close();
  out.Close();
  // Set after both files are closed, so a copy that fails leaves the former request list in place.
  caller.requestListPath = copy;
}

}  // namespace

void ParseSessionSwitches(StepContext& step, const Invocation& run, const MailerContext& mailer,
                          Caller& caller) {
  ParseSessionSwitches(run, mailer, caller, [&](const std::string& list) {
    // Running the copy as its own step keeps its errors with that step and apart from the parsing
    // of the other words.
    Step(step, [&] { CopyInterMailList(step.log, run.taskText, list, caller); });
  });
}

namespace {

// The letters every mailer gives: address, speed, location, sysop and the
// session's secured and listed marks.  False when the letter is none of
// them.
bool ApplyCallerLetter(char letter, const std::string& value, Caller& caller) {
  switch (letter) {
    case 'A':
      caller.addresses[1] = value;
      if (caller.addressCount < 1) caller.addressCount = 1;
      // Slot 1 keeps the address as given, while a negative one makes the main address "0:0/0".
      caller.mainAddress = !value.empty() && value[0] == '-' ? "0:0/0" : value;
      return true;
    case 'B':
      caller.speedText = value;
      caller.cps = CpsFromSpeed(value);
      return true;
    case 'N': caller.location = value; return true;
    case 'O': caller.sysop = SysopFromText(value); return true;
    case 'X':
      // A secured session also counts as listed; the letter W sets the listed mark alone.
      if (value.compare(0, 3, "SEC") == 0) caller.secured = caller.listed = 1;
      return true;
    case 'W':
      if (value.compare(0, 3, "LIS") == 0) caller.listed = 1;
      return true;
    default: return false;
  }
}

// The letters of FrontDoor and McMail: the hand-over files (with a path as
// given, or a name in the system directory) and the call cost.
void ApplyFrontDoorLetter(char letter, const std::string& value, const std::string& path,
                          const MailerContext& mailer, Caller& caller) {
  switch (letter) {
    case 'F': caller.remoteInfoPath = platform::ToDosForm(path); break;
    case 'M': caller.remoteInfoPath = mailer.systemDir + path; break;
    case 'R': caller.requestListPath = platform::ToDosForm(path); break;
    case 'Q': caller.requestListPath = mailer.systemDir + path; break;
    // The response list keeps a host path as given, so that it is created
    // under exactly the name the mailer reads, long names too.
    case 'T': caller.responseListPath = path; break;
    case 'E': caller.responseListPath = mailer.systemDir + path; break;
    case 'C': {
      double c = std::nearbyint(ValueOf(value));
      caller.callCost = formats::Clamp16(static_cast<int64_t>(std::clamp(c, -1e9, 1e9)));
      break;
    }
    default: break;
  }
}

// The letter of InterMail: the request list, which is copied (and whose
// name becomes the response list).
void ApplyInterMailLetter(char letter, const std::string& path, Caller& caller,
                          const RequestListCopy& copyList) {
  switch (letter) {
    case 'F': {
      std::string list = platform::ToDosForm(path);
      // The list's own path becomes the response list, which OpenSessionOutputs later opens for
      // writing. The request list therefore has to be copied before that, or its lines could be
      // lost.
      caller.responseListPath = path;
      if (copyList) copyList(list);
      break;
    }
    default: break;
  }
}

}  // namespace

void ParseSessionSwitches(const Invocation& run, const MailerContext& mailer, Caller& caller,
                          const RequestListCopy& copyList) {
  std::string tail = formats::BlankControls(run.commandTail);
  std::string given = formats::BlankControls(run.commandTailAsGiven);
  formats::CleanCutNulInPlace(tail);
  formats::CleanCutNulInPlace(given);
  bool fdOrMcm =
      mailer.kind == formats::MailerKind::FrontDoor || mailer.kind == formats::MailerKind::McMail;
  // Both tails are cleaned alike and lose one word per round, so word and wordGiven stay the same
  // word in two spellings. Taking a word from just one of them would pair letters with the wrong
  // paths.
  while (tail.find_first_not_of(' ') != std::string::npos) {
    std::string word = platform::TakeFirstWord(tail);
    std::string wordGiven = platform::TakeFirstWord(given);
    if (word.empty()) break;
    char letter = word[0];
    std::string value = word.substr(1);
    // Paths keep the spelling the mailer gave.
    std::string path = wordGiven.size() > 1 ? wordGiven.substr(1) : std::string();
    // The common letters are tried first; a letter taken here does not reach the mailer's own
    // letters. For a mailer of another kind the remaining letters are ignored.
    if (ApplyCallerLetter(letter, value, caller)) continue;
    if (fdOrMcm) ApplyFrontDoorLetter(letter, value, path, mailer, caller);
    else if (mailer.kind == formats::MailerKind::InterMail)
      ApplyInterMailLetter(letter, path, caller, copyList);
  }
}

void ApplySrifLine(Caller& caller, const std::string& given) {
  const std::string line = formats::BlankControls(given);
  std::string key = formats::UpperAscii(line.substr(0, 4));
  // Columns count from 1, and a line that ends before the column gives an empty text. Four letters
  // select the keyword, but the value is taken at a fixed column: "AKA 2:240/1@net" gives
  // "2:240/1" from column 5.
  auto from = [&](size_t column) {
    return line.size() >= column ? line.substr(column - 1) : std::string();
  };
  if (key == "AKA ") {
    std::string v = from(5);
    size_t at = v.find('@');
    if (at != std::string::npos) v.resize(at);
    AddCallerAddress(caller, v);
  } else if (key == "BAUD") {
    caller.speedText = from(6);
    caller.cps = CpsFromSpeed(caller.speedText);
  } else if (key == "RESP") {
    caller.responseListPath = from(14);
  } else if (key == "REQU") {
    caller.requestListPath = platform::ToDosForm(from(13));
  } else if (key == "SITE") {
    caller.location = from(6);
  } else if (key == "SYSO") {
    caller.sysop = SysopFromText(from(7));
  } else if (key == "SYST") {
    // The key is compared in upper case but the value as it stands, so "LIS" has to be in
    // capitals; the same holds for "PRO" below.
    if (from(14).compare(0, 3, "LIS") == 0) caller.listed = 1;
  } else if (key == "REMO") {
    if (from(14).compare(0, 3, "PRO") == 0) caller.secured = caller.listed = 1;
  }
}

void ReadSrifFile(RunLog& log, const Invocation& run, const MailerContext& mailer, Caller& caller) {
  std::string path = mailer.mailerDir + "SRIF.$" + run.taskText;
  if (!FileExists(path)) return;
  platform::File f;
  OpenDataFile(log, path, shared::kTextReadShared, f);
  while (!f.Eof()) ApplySrifLine(caller, f.LineInput());
  f.Close();
}

void ApplyRemoteInfo(formats::MailerKind mailer, const std::string& bytes, Caller& caller) {
  // A fixed-width field that ends at its first NUL. A field beyond the end of a short file comes
  // out empty instead of throwing.
  auto zText = [&](size_t offset, size_t width) {
    std::string field = bytes.size() > offset ? bytes.substr(offset, width) : std::string();
    size_t nul = field.find('\0');
    if (nul != std::string::npos) field.resize(nul);
    return formats::BlankControls(field);
  };
  std::string name = shared::ProperCase(zText(82, 33));
  caller.sysop = formats::CleanCutNulInPlace(name);
  std::string location = zText(163, 33);
  // An empty location keeps the one already known, whereas the sysop above is replaced even by an
  // empty name.
  if (!location.empty()) caller.location = location;
  if (mailer != formats::MailerKind::FrontDoor && mailer != formats::MailerKind::InterMail) return;
  formats::ByteSpan span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  for (int i = 1; i <= kMaxCallerAddresses; ++i) {
    // Entries are 10 bytes apart, the first at offset 391, the second at 401. Their first four
    // words make the address: 2, 240, 1 and 0 give "2:240/1.0". Zone 0 ends the table.
    size_t at = 381 + 10 * static_cast<size_t>(i);
    int16_t zone = formats::GetI16(span, at);
    if (zone == 0) break;
    std::string text = std::to_string(zone) + ":" + std::to_string(formats::GetI16(span, at + 2)) +
                       "/" + std::to_string(formats::GetI16(span, at + 4)) + "." +
                       std::to_string(formats::GetI16(span, at + 6));
    // A negative zone marks an address the mailer does not know: the slot
    // takes the caller's main address instead, and the table ends.
    if (text[0] == '-') {
      caller.addresses[i] = caller.mainAddress;
      if (caller.addressCount < i) caller.addressCount = i;
      break;
    }
    caller.addresses[i] = text;
    // The count is raised but not lowered: a table shorter than the addresses already known
    // replaces the first slots and leaves the others.
    if (caller.addressCount < i) caller.addressCount = i;
  }
}

namespace {

// The remote-info file the mailer named, when it is there.
void ReadRemoteInfo(RunLog& log, const MailerContext& mailer, Caller& caller) {
  if (caller.remoteInfoPath.empty() || !FileExists(caller.remoteInfoPath)) return;
  platform::File f;
  OpenDataFile(log, caller.remoteInfoPath, shared::kReadShared, f);
  int64_t length = f.Lof();
  // At most 1 MB is read, so a wrong or huge length cannot ask for unlimited memory; a length of 0
  // skips the read, and ApplyRemoteInfo gets an empty text.
  std::string bytes(static_cast<size_t>(std::clamp<int64_t>(length, 0, 1 << 20)), '\0');
  if (!bytes.empty())
    f.ReadAt(1, std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  f.Close();
  ApplyRemoteInfo(mailer.kind, bytes, caller);
}

}  // namespace

void OpenSessionOutputs(StepContext& step, const Invocation& run, const RunPaths& paths,
                        const MailerContext& mailer, Caller& caller, Semaphores& semaphores,
                        Outputs& out) {
  // The main address defaults to the first caller address.
  if (caller.mainAddress.empty()) caller.mainAddress = caller.addresses[1];
  // The response list, open to the end of the run.
  Step(step, [&] {
    OpenDataFile(step.log, caller.responseListPath, shared::kTextWriteShared, out.responseList);
  });
  // Task semaphores.
  Step(step, [&] { GuardSemaphores(step.log, run, mailer, paths, semaphores); });
  Step(step, [&] { ReadRemoteInfo(step.log, mailer, caller); });
}

}  // namespace requests
