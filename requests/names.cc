/*
 * Turns the raw requested names into names ready for the search and serves magic names on the way.
 * ResolveRequestedNames walks the slots once: it splits off the password, tries the magic list,
 * then drops a name that is not valid for DOS. A magic match goes to ExpandMagicEntry, which hands
 * existing files not yet admitted straight to AdmitFile, so the slot itself is left empty. A
 * refusal that ends the search travels back as SearchFlow, and request.handled records that
 * something was already dealt with here.
 */
#include "requests/names.h"

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "requests/admit.h"
#include "requests/data_file.h"
#include "requests/file_stamp.h"
#include "requests/keep_alive.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/reqlist.h"
#include "requests/session.h"
#include "requests/status_screen.h"
#include "requests/step.h"
#include "shared/text_routines.h"

namespace requests {

// "readme.txt !abc" becomes README.TXT with password ABC, of which at most 20 characters are
// taken. Without " !" the password stays as it was and the name keeps its case.
void SplitNameAndPassword(std::string& name, std::string& password) {
  size_t mark = name.find(" !");
  if (mark != std::string::npos) {
    std::string pw = name.substr(mark + 2, 20);
    password = formats::UpperAscii(formats::CleanCutNulInPlace(pw));
    name = formats::UpperAscii(name.substr(0, mark));
  }
  size_t blank = name.find(' ');
  if (blank != std::string::npos) name.resize(blank);
}

namespace {

// The newest of the files a wildcard item matches (by their stamps), with
// its directory; every older match is reported.  Empty when none matches.
std::string NewestMatch(RunLog& log, const TaskSetup& setup, const Texts& texts,
                        const std::string& item, std::string& report) {
  std::string split = item, dir, name;
  formats::SplitPathName(split, dir, name);
  std::vector<platform::FindEntry> matches;
  // A directory search that fails counts as one without matches.
  try {
    matches = platform::FindAll(item, 0);
  } catch (const platform::DosError&) {
  }
  if (matches.empty()) return {};
  std::string candidate = matches[0].name, stamp;
  GetFileStamp(stamp, dir + candidate);
  for (size_t i = 1; i < matches.size(); ++i) {
    const std::string& match = matches[i].name;
    if (setup.LogLevel() == 2)
      Log(log, "- " + NowTime() + "  comparing " + candidate + " to " + match);
    std::string matchStamp;
    GetFileStamp(matchStamp, dir + match);
    // The stamps are compared as text, so their text order must follow age; on equal stamps the
    // earlier match stays. With stamps 1, 3, 2 the first and third files are reported and the
    // second is returned.
    if (matchStamp > stamp) {
      report += PadTo(candidate, 23) + texts.Text(MessageId::kOlderMagicMatch) + kCrLf;
      candidate = match;
      stamp = matchStamp;
    } else {
      report += PadTo(match, 23) + texts.Text(MessageId::kOlderMagicMatch) + kCrLf;
    }
  }
  return dir + candidate;
}

}  // namespace

SearchFlow ExpandMagicEntry(RequestSession& s, int slot, const std::string& magicName,
                            const std::string& entry) {
  size_t blank = entry.find(' ');
  std::string list = formats::CleanCutNul(entry.substr(blank + 1));
  while (true) {
    size_t b = list.find(' ');
    std::string item = b == std::string::npos ? list : list.substr(0, b);
    list = b == std::string::npos ? std::string() : formats::CleanCutNul(list.substr(b + 1));
    if (item.empty()) break;
    item = platform::ToDosForm(item);
    // A wildcard item stands for its newest match.
    if (item.find_first_of("*?") != std::string::npos) {
      item = NewestMatch(s.step.log, s.setup, s.texts, item, s.outputs.report);
      if (item.empty()) continue;
    }
    // An item that does not exist is passed over without a report line.
    if (!FileExists(item)) continue;
    std::string split = item, dir, name;
    formats::SplitPathName(split, dir, name);
    // Skipped before handled is set, so an entry naming only files already admitted leaves that
    // flag alone.
    if (IsAdmitted(s.totals, item)) continue;
    s.request.handled = true;
    if (s.LogLevel() == 2)
      Log(s.step.log, "- " + NowTime() + "  " + s.caller.sysop + " requested the magic " +
                          magicName + ", got " + name);
    Candidate c;
    c.magic = true;
    c.magicPath = item;
    c.resultName = name;
    const AdmitResult result = AdmitFile(s, s.request.names[slot], c);
    if (result == AdmitResult::EndSearch) return SearchFlow::Ended;
    // Refused drops the remaining items of this entry, but the next slot is still processed;
    // EndSearch stops the name loop as well.
    if (result == AdmitResult::Refused) break;
  }
  return SearchFlow::GoesOn;
}

namespace {

// A magic name: the first entry of the magic list whose magic name matches
// expands, once (the entry is used up).
SearchFlow ExpandIfMagic(RequestSession& s, int slot) {
  RequestedName& n = s.request.names[slot];
  const std::string upper = formats::UpperAscii(n.name);
  for (std::string& entry : s.request.magic) {
    size_t blank = entry.find(' ');
    if (blank == std::string::npos) continue;
    std::string magicName = formats::UpperAscii(entry.substr(0, blank));
    if (magicName != upper) continue;
    // The copy is needed because the entry is cleared before it is expanded. Once cleared it has
    // no blank, so a later slot with the same name passes over it.
    std::string expand = entry;
    n.name.clear();
    entry.clear();
    return ExpandMagicEntry(s, slot, magicName, expand);
  }
  return SearchFlow::GoesOn;
}

// A name that is no valid DOS file name is reported and dropped.
void DropInvalidName(const Texts& texts, RequestedName& n, RequestList& request, Outputs& out) {
  // -1 means the name is valid. A name emptied by a magic expansion leaves here unreported.
  if (n.name.empty() || shared::ValidDosFileName(n.name) == -1) return;
  out.report += PadTo(n.name, 23) + texts.Text(MessageId::kInvalidName) + kCrLf;
  n.name.clear();
  request.handled = true;
}

}  // namespace

NamesOutcome ResolveRequestedNames(RequestSession& s) {
  for (int slot = 1; slot <= s.request.count; ++slot) {
    KeepAliveIfDue(s.step.keepAlive);
    RequestedName& n = s.request.names[slot];
    if (n.name.empty()) continue;
    // The password given after " !" goes to the name's own password.
    SplitNameAndPassword(n.name, n.password);
    ShowAt(kStatusFileRow, kStatusValueColumn, n.name);
    if (ExpandIfMagic(s, slot) == SearchFlow::Ended) return NamesOutcome::SearchEnded;
    DropInvalidName(s.texts, s.request.names[slot], s.request, s.outputs);
  }
  // Runs after the loop, when the names no longer carry passwords or trailing text.
  RemoveDuplicateNames(s.request.names, s.request.count);
  // An empty first slot ends the work here only if nothing was handled; otherwise the count alone
  // decides.
  if ((s.request.names.size() < 2 || s.request.names[1].name.empty()) && !s.request.handled) {
    platform::Locate(25, 1);
    platform::SetCursorVisible(false);
    return NamesOutcome::NoSearch;
  }
  return s.request.count > 0 ? NamesOutcome::Search : NamesOutcome::NoSearch;
}

}  // namespace requests
