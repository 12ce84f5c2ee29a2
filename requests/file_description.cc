/*
 * Finds a file's description in files.bbs and lays it out for the report, the sent-files list and
 * the TIC file. LookupDescription reads the entry's lines, FindDescription joins them into one
 * text, and FormatDescription cuts that text with WrapDescription and builds the three outputs.
 * Nothing is appended until the reading is over, so an error halfway leaves no partial entry
 * behind.
 */
#include "requests/file_description.h"

#include "formats/field.h"
#include "formats/files_bbs.h"
#include "formats/text_rules.h"
#include "platform/file.h"
#include "requests/data_file.h"
#include "requests/line_text.h"
#include "requests/log.h"
#include "requests/session.h"
#include "shared/open_specs.h"

namespace requests {

namespace {

// The text after the first marker when it stands at the first or second
// character.
std::string AfterMarker(std::string t, char marker) {
  if ((!t.empty() && t[0] == marker) || (t.size() > 1 && t[1] == marker))
    t = formats::Trim(t.substr(t.find(marker) + 1));
  return t;
}

}  // namespace

bool FindDescription(const std::vector<std::string>& lines, std::string_view name,
                     std::string& description) {
  size_t i = 0;
  while (i < lines.size() && !formats::IsFilesBbsEntry(lines[i], name)) ++i;
  if (i == lines.size()) return false;
  // The entry's first word is the name itself, so cutting its length leaves the rest of the line.
  std::string d = lines[i].substr(name.size());
  for (char& c : d)
    if (c == '\t') c = ' ';
  for (++i; i < lines.size() && !lines[i].empty() && lines[i][0] == ' '; ++i) {
    std::string t = formats::Trim(lines[i]);
    t = AfterMarker(t, '>');
    t = AfterMarker(t, '+');
    d += " " + t;
  }
  // A download counter near the start goes.
  size_t open = d.find('[');
  // Tabs are blanks by now, so the positions hold for either separator. In " [12] A tool" the
  // brackets stand at 1 and 4, and "A tool" remains; a bracket further into the text belongs to
  // the description and stays.
  if (open != std::string::npos && open < 3) {
    size_t close = d.find(']');
    if (close != std::string::npos && close > open && close < 13) d.erase(open, close - open + 1);
  }
  description = formats::TrimLeft(d);
  return true;
}

std::vector<std::string> WrapDescription(const std::string& description) {
  std::vector<std::string> fragments;
  std::string rest = description;
  while (rest.size() > 50) {
    // The search starts at index 49 so that the fragment, blank included, fits in 50 characters.
    // With the last blank at 45, a text of 60 gives fragments of 46 and 14; a word without a blank
    // is cut hard at 50.
    size_t blank = rest.rfind(' ', 49);
    std::string fragment =
        blank == std::string::npos ? rest.substr(0, 50) : rest.substr(0, blank + 1);
    fragments.push_back(fragment);
    rest = formats::TrimLeft(rest.substr(fragment.size()));
  }
  // Added even when empty, so an empty description still gives one fragment and with it a report
  // line.
  fragments.push_back(rest);
  return fragments;
}

DescriptionOutput FormatDescription(std::string_view name, int32_t size, bool found,
                                    const std::string& description, bool listWanted,
                                    std::string_view missingText) {
  DescriptionOutput out;
  std::string name13 = formats::Fit(name, 13);
  out.report = name13 + AlignRight(IntText(size), 9) + " ";
  if (!found) {
    out.tic = "Desc " + std::string(missingText) + kCrLf;
    out.report += std::string(missingText) + kCrLf;
    if (listWanted) out.sentList = name13 + kCrLf;
    return out;
  }
  std::vector<std::string> fragments = WrapDescription(description);
  for (size_t i = 0; i < fragments.size(); ++i) {
    const std::string& f = fragments[i];
    if (i == 0) {
      out.report += f + kCrLf;
      out.tic = "Desc " + f + kCrLf;
      if (listWanted) out.sentList += name13 + formats::TrimLeft(f) + kCrLf;
    } else {
      // 23 blanks are the name (13), the size (9) and one blank, which puts continuation lines
      // under the description.
      out.report += std::string(23, ' ') + f + kCrLf;
      out.tic += "Ldesc " + f + kCrLf;
      if (listWanted) out.sentList += " >" + formats::TrimLeft(f) + kCrLf;
    }
  }
  return out;
}

void LookupDescription(RunLog& log, const Texts& texts, Outputs& out, const std::string& dir,
                       std::string name, int32_t size, bool listWanted, std::string& ticText) {
  size_t blank = name.find(' ');
  if (blank != std::string::npos) name.resize(blank);
  size_t slash = name.rfind('\\');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string head = formats::Fit(name, 13) + AlignRight(IntText(size), 9) + " ";
  std::vector<std::string> lines;
  // Errors while files.bbs is read count as a missing description; an
  // error while the sent-files list is written is the run's.
  try {
    platform::File f;
    OpenDataFile(log, dir + "files.bbs", shared::kTextReadShared, f);
    // Lines up to the entry and its continuation lines.
    while (!f.Eof()) {
      std::string line = f.LineInput();
      if (!lines.empty() || formats::IsFilesBbsEntry(line, name)) {
        // The first line that is no continuation ends the reading; the rest of a long files.bbs is
        // not needed.
        if (!lines.empty() && (line.empty() || line[0] != ' ')) break;
        lines.push_back(std::move(line));
      }
    }
    f.Close();
  } catch (const platform::DosError&) {
    // The file still gets its report line, but neither a sent-files entry nor a new ticText. A
    // files.bbs that is readable but lacks the entry goes through FormatDescription and does set
    // ticText.
    out.report += head + texts.Text(MessageId::kSentLineEnd) + kCrLf;
    return;
  }
  std::string description;
  const bool found = FindDescription(lines, name, description);
  DescriptionOutput entry = FormatDescription(name, size, found, description, listWanted,
                                              texts.Text(MessageId::kSentLineEnd));
  out.report += entry.report;
  ticText = entry.tic;
  if (listWanted && out.sentList.IsOpen() && !entry.sentList.empty())
    out.sentList.Print(entry.sentList);
}

}  // namespace requests
