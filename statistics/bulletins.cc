/*
 * Lays out the top-ten bulletins twice, as plain text and as a coloured ANSI screen. A builder
 * fills a Lines with titles, column heads and rows of fixed width; Assemble then adds the frames
 * and joins everything into a Bulletin, whose two texts WriteBulletin puts into files. The
 * right-hand borders line up only because the widths of the pieces add up, so a change to one text
 * or field needs a matching change beside it.
 */
#include "statistics/bulletins.h"

#include "formats/field.h"
#include "formats/text_rules.h"
#include "platform/file.h"
#include "shared/open_specs.h"
#include "statistics/rewrite_file.h"

namespace statistics {
namespace {

// Code-page-437 characters of the frames.
constexpr char kVertical = '\xB3';          // 179
constexpr char kRightT = '\xB4';            // 180
constexpr char kUpperRight = '\xBF';        // 191
constexpr char kLowerLeft = '\xC0';         // 192
constexpr char kBottomT = '\xC1';           // 193
constexpr char kTopT = '\xC2';              // 194
constexpr char kLeftT = '\xC3';             // 195
constexpr char kHorizontal = '\xC4';        // 196
constexpr char kCross = '\xC5';             // 197
constexpr char kDoubleHorizontal = '\xCD';  // 205
constexpr char kDoubleLowerLeft = '\xD4';   // 212
constexpr char kDoubleUpperLeft = '\xD5';   // 213
constexpr char kDoubleUpperRight = '\xB8';  // 184
constexpr char kDoubleLowerRight = '\xBE';  // 190
constexpr char kLowerRight = '\xD9';        // 217
constexpr char kUpperLeft = '\xDA';         // 218
constexpr char kShade = '\xB0';             // 176
constexpr char kNumberSign = '\xA7';        // 167
constexpr char kFormFeed = '\x0C';
constexpr char kAnsiStart = '\x05';

constexpr std::string_view kCrLf = "\r\n";

// Whole widths of the plain frames, both borders included; kAnsiInner by contrast leaves the
// borders out.
constexpr size_t kRequesterWidthDay = 77;
constexpr size_t kRequesterWidth = 78;
constexpr size_t kFilesWidth = 53;
constexpr size_t kFileNameWidth = 20;
constexpr size_t kAnsiInner = 62;

// These strings are built at start-up in the order they stand here, so each must follow the ones
// it is made from.
const std::string kEsc = "\x1B";
// Resets all attributes, then sets bold white on blue. The colours below change only the
// foreground, so bold and blue stay in force after them.
const std::string kB = kEsc + "[0;1;37;44m";
// Changes the background alone, to black. The framed lines end with it so that the blue does not
// run on past the frame.
const std::string kK = kEsc + "[40m";
const std::string kYellow = kEsc + "[33m";
const std::string kCyan = kEsc + "[36m";
const std::string kGreen = kEsc + "[32m";
const std::string kRed = kEsc + "[31m";
const std::string kMagenta = kEsc + "[35m";
const std::string kWhite = kEsc + "[37m";
const std::string kClearScreen = kEsc + "[2J";

std::string Repeat(char c, size_t n) { return std::string(n, c); }
std::string Blanks(size_t n) { return std::string(n, ' '); }
const std::string kShadow = Repeat(kShade, 2);

// A number right-aligned in a field, its leading characters lost when it is
// longer.
std::string Number(int64_t value, size_t width) {
  // With width 5, 42 becomes "   42" and 123456 becomes "23456": the columns hold, the leading
  // digit goes.
  return formats::FitRight(formats::NumText(value), width);
}
std::string Rank(int rank, size_t width) { return formats::FitRight(std::to_string(rank), width); }

// A name that is empty or starts with a blank or a control character marks a free place. The cast
// matters where char is signed: a first letter above 127 would otherwise be negative and count as
// free.
bool EntryUsed(const RankEntry& e) {
  return !e.name.empty() && static_cast<unsigned char>(e.name[0]) > ' ';
}

// Frames of the plain bulletins, W columns wide.
struct PlainFrame {
  // Must be at least 2 before a line is drawn: width - 2 is unsigned, so 0 would wrap to a huge
  // count and the string constructor would throw.
  size_t width;
  std::string Top() const {
    return kDoubleUpperLeft + Repeat(kDoubleHorizontal, width - 2) + kDoubleUpperRight;
  }
  std::string Separator() const { return kLeftT + Repeat(kHorizontal, width - 2) + kRightT; }
  std::string Empty() const { return kVertical + Blanks(width - 2) + kVertical; }
  std::string Bottom() const {
    return kDoubleLowerLeft + Repeat(kDoubleHorizontal, width - 2) + kDoubleLowerRight;
  }
  std::string Inner(const std::string& text) const { return kVertical + text + kVertical; }
};

// Ten rows and the frame and title lines of one bulletin, both forms.
struct Lines {
  PlainFrame frame{0};
  // The title and the rows bring their own borders, while the column heads come bare and get
  // theirs from Inner in Assemble.
  std::string plainTitle, plainColumns;
  std::vector<std::string> plainRows;
  std::string ansiTitle;  // one or two lines joined by CR LF
  // Chooses the ANSI table with two columns (files) instead of three (requesters); it must agree
  // with the cells that ansiRows holds.
  bool filesPieces = false;
  std::vector<std::string> ansiRows;
};

// t is the joint where the column lines meet this one: kTopT below the title, kCross below the
// column heads. Both layouts fill kAnsiInner: 8 + 1 + 53 = 62 and 8 + 1 + 31 + 1 + 21 = 62.
std::string AnsiSeparator(bool files, char t) {
  if (files)
    return kB + kLeftT + Repeat(kHorizontal, 8) + t + Repeat(kHorizontal, 53) + kRightT + kShadow +
           kK;
  return kB + kLeftT + Repeat(kHorizontal, 8) + t + Repeat(kHorizontal, 31) + t +
         Repeat(kHorizontal, 21) + kRightT + kShadow + kK;
}

std::string AnsiColumns(bool files) {
  std::string head =
      kB + kVertical + Blanks(4) + kCyan + " N" + kNumberSign + kWhite + " " + kVertical + kCyan;
  if (files)
    return head + " Filename         times requested                    " + kWhite + kVertical +
           kShadow + kK;
  return head + " Name" + Blanks(25) + kWhite + " " + kVertical + kCyan + " Kilobytes requested " +
         kWhite + kVertical + kShadow + kK;
}

std::string AnsiBottom(bool files) {
  if (files)
    return kB + kLowerLeft + Repeat(kHorizontal, 8) + kBottomT + Repeat(kHorizontal, 53) +
           kLowerRight + kShadow + kK;
  return kB + kLowerLeft + Repeat(kHorizontal, 8) + kBottomT + Repeat(kHorizontal, 31) + kBottomT +
         Repeat(kHorizontal, 21) + kLowerRight + kShadow + kK;
}

// Pieces shared by the ANSI rows. Each leaves its last colour set for the text that follows: red
// for the rank, white for the name, magenta for the figures.
const std::string kRowStart = kB + kVertical + kGreen + Blanks(3) + kRed + " ";
const std::string kCellBorder = kWhite + kVertical + kWhite;
const std::string kNameEnd = kGreen + " " + kWhite + kVertical + kGreen + " " + kMagenta;
const std::string kRowEnd = kGreen + " " + kWhite + Blanks(7) + kVertical + kShadow + kK;

Bulletin Assemble(const std::string& stem, const Lines& l) {
  Bulletin b;
  b.stem = stem;
  b.mailLines = {l.frame.Top(),
                 l.plainTitle,
                 l.frame.Separator(),
                 l.frame.Empty(),
                 l.frame.Inner(l.plainColumns),
                 l.frame.Empty()};
  b.mailLines.insert(b.mailLines.end(), l.plainRows.begin(), l.plainRows.end());
  b.mailLines.push_back(l.frame.Bottom());

  // Only the plain file gets the form feed in front and the NUL bytes behind; mailLines stays free
  // of both and of line ends.
  b.plainText += kFormFeed;
  for (const std::string& line : b.mailLines) b.plainText += line + std::string(kCrLf);
  // Built by count because a literal would end at its first NUL. The text therefore has to be
  // handled by its length, not as a C string.
  b.plainText += std::string(3, '\0') + std::string(kCrLf);

  std::string crlf(kCrLf);
  std::string start = kAnsiStart + crlf + crlf + kClearScreen + crlf;
  // The top edge carries no shadow, which makes the shadow seem to fall down and to the right.
  std::string top = kB + kUpperLeft + Repeat(kHorizontal, kAnsiInner) + kUpperRight + kK;
  b.ansiText += start + top + crlf + l.ansiTitle + crlf;
  b.ansiText += AnsiSeparator(l.filesPieces, kTopT) + crlf + AnsiColumns(l.filesPieces) + crlf +
                AnsiSeparator(l.filesPieces, kCross) + crlf;
  for (const std::string& row : l.ansiRows) b.ansiText += row + crlf;
  // Four blanks and 62 shade characters end at column 66, the same as a row of 64 columns with its
  // two shadow characters.
  std::string shadowLine = kK + Blanks(4) + kB + Repeat(kShade, kAnsiInner) + kK;
  b.ansiText += AnsiBottom(l.filesPieces) + crlf + shadowLine + crlf;
  return b;
}

// The titles of the requesters of yesterday; returns the bulletin's stem.
std::string TitleYesterday(const RunDates& dates, Lines& l) {
  // The std::string is needed: a char plus a bare literal would be pointer arithmetic. The date
  // goes in unfitted and must have 10 characters, since 35 + 10 + 30 fills the 75 columns between
  // the borders.
  l.plainTitle = kVertical + std::string(" ZOVIX's TOP-requesters yesterday, ") +
                 dates.yesterdayShown + Blanks(30) + kVertical;
  l.ansiTitle = kB + kVertical + kYellow + kBannerField + "     Best frequesters yesterday" +
                kWhite + " " + kVertical + kK;
  return "zovtop_d";
}

// The titles of the requesters of this or last month, with the number of
// users; returns the bulletin's stem.
std::string TitleMonth(const RankResult& result, Lines& l) {
  std::string users = Number(result.users, 5);
  // periodWord is not fitted either and has to be four letters long, as "this" and "last" are: 24
  // + 4 + 6 + 20 + 5 + 17 = 76.
  l.plainTitle = kVertical + std::string(" ZOVIX's TOP-requesters ") + result.periodWord +
                 " month" + Blanks(20) + users + " Users in all    " + kVertical;
  l.ansiTitle = kB + kVertical + kYellow + kBannerField + " Best frequesters " + result.periodWord +
                " month  " + kWhite + Blanks(2) + kVertical + kShadow + kK + std::string(kCrLf) +
                kB + kVertical + kYellow + " Users in all " + users + Blanks(42) + kWhite + " " +
                kVertical + kShadow + kK;
  // Any word other than "last" gives the stem of the current month. The stem becomes the file
  // name, so each ranking needs its own.
  return result.periodWord == "last" ? "zovtop_l" : "zovtop_m";
}

// The titles of the requesters overall, with the number of users and the
// earliest date; returns the bulletin's stem.
std::string TitleOverall(const RankResult& result, Lines& l) {
  std::string users = Number(result.users, 5);
  // Fitted to 10 columns so that a missing or short date does not pull the right border in.
  std::string since = formats::Fit(result.earliestDate, 10);
  l.plainTitle = kVertical + std::string(" ZOVIX's TOP-requesters overall since   ") + since + " " +
                 users + " Users in all       " + kVertical;
  l.ansiTitle = kB + kVertical + kYellow + kBannerField + " Best frequesters overall     " +
                kWhite + Blanks(2) + kVertical + kShadow + kK + std::string(kCrLf) + kB +
                kVertical + kYellow + " Users in all " + users + "            since " + since +
                Blanks(14) + kWhite + " " + kVertical + kShadow + kK;
  return "zovtop_a";
}

// The ten rows of a requester ranking in both forms; a place nobody holds is
// an empty row.
void AddRequesterRows(const RankResult& result, size_t filesWidth, Lines& l) {
  for (int i = 0; i < kRankEntries; ++i) {
    const RankEntry& e = result.table[i];
    // Free places are skipped one by one, not taken as the end of the ranking, so a used entry
    // after a gap keeps its own rank.
    if (!EntryUsed(e)) {
      l.plainRows.push_back(l.frame.Empty());
      l.ansiRows.push_back(kRowStart + Blanks(4) + kCellBorder + Blanks(30) + kNameEnd +
                           Blanks(12) + kRowEnd);
      continue;
    }
    // Between the borders stand 2 + 1 + 30 + 25 + 8 + 3 + filesWidth + 1 columns: 75 with a
    // filesWidth of 5, 76 with 6, which is the frame's width less 2. The address and the number of
    // files appear in this form only.
    l.plainRows.push_back(kVertical + Rank(i + 1, 2) + " " + formats::Fit(e.name, 30) +
                          formats::Fit(e.address, 25) + Number(e.kilobytes, 8) + "kB " +
                          Number(e.files, filesWidth) + " " + kVertical);
    l.ansiRows.push_back(kRowStart + " " + Rank(i + 1, 2) + " " + kCellBorder +
                         formats::Fit(e.name, 30) + kNameEnd + Number(e.kilobytes, 8) + " kB " +
                         kRowEnd);
  }
}

}  // namespace

// The title lines count on 30 columns here. For yesterday's requesters, 30 + 31 of text + 1 blank
// make the 62 of the ANSI frame.
const std::string kBannerField = formats::Fit(" ZOVIX file-request statistics", 30);

Bulletin BuildRequesterBulletin(BulletinKind kind, const RankResult& result,
                                const RunDates& dates) {
  Lines l;
  bool day = kind == BulletinKind::Yesterday;
  // Set before AddRequesterRows, which already draws empty rows with it.
  l.frame.width = day ? kRequesterWidthDay : kRequesterWidth;
  std::string stem;
  switch (kind) {
    case BulletinKind::Yesterday: stem = TitleYesterday(dates, l); break;
    case BulletinKind::Month: stem = TitleMonth(result, l); break;
    default: stem = TitleOverall(result, l); break;
  }
  // Yesterday's heading lacks the leading blank because its frame is one column narrower.
  l.plainColumns =
      day ? "# Name                          Address                         kB      RQ "
          : " # Name                          Address                         kB      RQ ";
  AddRequesterRows(result, day ? 5 : 6, l);
  return Assemble(stem, l);
}

Bulletin BuildFilesBulletin(const std::vector<FileCount>& top, const RunDates& dates) {
  Lines l;
  l.frame.width = kFilesWidth;
  l.filesPieces = true;
  l.plainTitle = kVertical + std::string(" ZOVIX's TOP-requested files yesterday, ") +
                 dates.yesterdayShown + " " + kVertical;
  l.plainColumns = "  # Filename            times requested            ";
  l.ansiTitle = kB + kVertical + kYellow + kBannerField + " Best requested files yesterday" +
                kWhite + " " + kVertical + kK;
  // Always prints kRankEntries rows: entries of top beyond that are ignored, and when there are
  // fewer, the remaining rows show their rank beside blanks.
  for (int i = 0; i < kRankEntries; ++i) {
    std::string name = Blanks(kFileNameWidth);
    std::string count = Blanks(8);
    if (i < static_cast<int>(top.size())) {
      const std::string& path = top[i].path;
      size_t slash = path.rfind('\\');
      // Keeps what follows the last backslash, so "C:\FILES\A.ZIP" gives "A.ZIP". A path without a
      // backslash gives an empty name, shown as blanks next to its count.
      std::string file = slash == std::string::npos ? std::string() : path.substr(slash + 1);
      name = formats::Fit(formats::CleanBlankNul(file), kFileNameWidth);
      // Cut to five digits first, then moved to the right of an eight-column cell: 123456 shows as
      // three blanks and "23456".
      count = formats::FitRight(Number(top[i].count, 5), 8);
    }
    l.plainRows.push_back(kVertical + std::string(" ") + Rank(i + 1, 2) + " " + name + Blanks(5) +
                          count + Blanks(14) + kVertical);
    l.ansiRows.push_back(kRowStart + Rank(i + 1, 3) + " " + kCellBorder + " " + name + Blanks(3) +
                         count + Blanks(13) + kRowEnd);
  }
  return Assemble("zovtop_f", l);
}

void WriteBulletin(const RunPaths& paths, RunLog& log, const Bulletin& b) {
  for (const auto& [extension, text] :
       {std::pair<const char*, const std::string*>{".asc", &b.plainText}, {".ans", &b.ansiText}}) {
    // A reader (a BBS showing the bulletin) sees the old one or the new one.
    RewriteFile(log, paths.homeDir + b.stem + extension, *text);
  }
}

}  // namespace statistics
