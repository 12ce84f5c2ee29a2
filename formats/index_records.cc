/*
 * Builds, reads and writes the fixed-size index records and matches requested names against index
 * names. One field table per record is run with a Reader in Parse and with a Writer in Bytes, so
 * both directions share the same offsets. Matching splits pattern and name at their first dot and
 * runs the same matcher on each half.
 */
#include "formats/index_records.h"

#include <algorithm>

#include "formats/layout.h"
#include "formats/text_rules.h"

namespace formats {
namespace {

// R is deduced as const when Bytes() calls this, which is how one table serves both ways. The
// fields must add up to kSize: the line end at 14 plus its 2 bytes makes 16.
template <class R, class V>
void FileListFields(R& r, V& f) {
  f(0, r.name, 12);
  f(12, r.directoryNumber);
  f(14, r.lineEnd);
}

template <class R, class V>
void DirectoryFields(R& r, V& f) {
  f(0, r.path, 64);
  f(64, r.sequenceNumber);
  f(66, r.directoryClass);
  f(68, r.text, 40);
  f(108, r.lineEnd);
}

constexpr std::array<uint8_t, 2> kCrLf{0x0D, 0x0A};

}  // namespace

std::string FileListKey(std::string_view name) { return Fit(name, FileListRecord::kNameWidth); }

FileListRecord FileListRecord::Make(std::string_view name, int16_t directoryNumber) {
  FileListRecord r;
  r.name = FileListKey(name);
  r.directoryNumber = directoryNumber;
  r.lineEnd = kCrLf;
  return r;
}

// The member defaults are all zero, so a fresh record is already the terminator.
FileListRecord FileListRecord::Terminator() { return FileListRecord(); }

FileListRecord FileListRecord::Parse(ByteSpan bytes) {
  FileListRecord r;
  layout::Reader reader{bytes};
  FileListFields(r, reader);
  return r;
}

std::array<uint8_t, FileListRecord::kSize> FileListRecord::Bytes() const {
  std::array<uint8_t, kSize> out{};
  layout::Writer writer{out};
  FileListFields(*this, writer);
  return out;
}

bool FileListRecord::IsTerminator() const {
  // Tested on the written form: an empty name would be padded with blanks there, so such a record
  // is no terminator.
  auto bytes = Bytes();
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

std::string FileListRecord::Name() const {
  std::string_view n(name);
  size_t end = n.size();
  while (end > 0 && n[end - 1] == ' ') --end;
  return std::string(n.substr(0, end));
}

DirectoryRecord DirectoryRecord::Make(std::string_view path, int16_t sequenceNumber,
                                      DirectoryClass directoryClass, std::string_view text) {
  DirectoryRecord r;
  r.path = Fit(path, kPathWidth);
  r.sequenceNumber = sequenceNumber;
  r.directoryClass = static_cast<int16_t>(directoryClass);
  r.text = Fit(text, kTextWidth);
  r.lineEnd = kCrLf;
  return r;
}

DirectoryRecord DirectoryRecord::Parse(ByteSpan bytes) {
  DirectoryRecord r;
  layout::Reader reader{bytes};
  DirectoryFields(r, reader);
  return r;
}

std::array<uint8_t, DirectoryRecord::kSize> DirectoryRecord::Bytes() const {
  std::array<uint8_t, kSize> out{};
  layout::Writer writer{out};
  DirectoryFields(*this, writer);
  return out;
}

std::string DirectoryRecord::Path() const { return TrimRightPad(path); }

std::string DirectoryRecord::Text() const { return CleanBlankNul(text); }

std::string VolumeHex(int32_t volume) { return UpperHex(static_cast<uint32_t>(volume)); }

std::string CdDirFileName(int32_t volume, std::string_view extension) {
  return "CD_DIR" + VolumeHex(volume) + std::string(extension);
}

std::string CdVolFileName(int32_t volume, std::string_view extension) {
  return "CD_VOL" + VolumeHex(volume) + std::string(extension);
}

namespace {

// One name part: "?" exactly one character, "*" any run.
bool MatchPart(std::string_view pattern, std::string_view text) {
  // Walks both texts side by side and, after a mismatch, returns only to the latest star, which
  // then takes one more character. A*B against AXB: the star first takes nothing, X is not B, the
  // star takes X, then B matches.
  size_t p = 0, t = 0;
  size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Once the text is used up, only stars may be left over, since they can stand for nothing.
  return p == pattern.size();
}

void SplitAtDot(std::string_view name, std::string_view& base, std::string_view& ext) {
  size_t dot = name.find('.');
  base = name.substr(0, dot);
  ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

bool RequestedNameMatches(std::string_view pattern, std::string_view name) {
  std::string_view pBase, pExt, nBase, nExt;
  SplitAtDot(pattern, pBase, pExt);
  SplitAtDot(name, nBase, nExt);
  // Without this an empty name would match "*".
  if (nBase.empty() && nExt.empty()) return false;
  return MatchPart(pBase, nBase) && MatchPart(pExt, nExt);
}

void WildcardMatch(std::string_view pattern, std::string_view name, std::string& result) {
  if (RequestedNameMatches(pattern, name)) result = std::string(name);
}

}  // namespace formats
