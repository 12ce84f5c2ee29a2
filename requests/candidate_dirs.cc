/*
 * Answers questions about the size, stamp and presence of candidate files from directory listings
 * held in listings_. The public methods ask ListingOf, which lists a directory at its first use
 * and hands back the held listing afterwards. A path it turns down with nullptr goes to the
 * ordinary search on disk, so both ways have to give the same answer.
 */
#include "requests/candidate_dirs.h"

#include <algorithm>
#include <optional>

#include "formats/field.h"
#include "platform/dos_error.h"
#include "platform/path.h"
#include "requests/data_file.h"
#include "requests/file_stamp.h"

namespace requests {
namespace {

constexpr size_t kMaxPatternLength = 64;  // what FilesTotalSize accepts
constexpr int64_t kMaxDosSize = 0x7FFFFFFF;

bool IsDot(const platform::FindEntry& e) { return e.name == "." || e.name == ".."; }

}  // namespace

const std::vector<platform::FindEntry>* CandidateDirectories::ListingOf(std::string_view path,
                                                                        std::string& name) {
  size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos || path.empty() || path[0] == '/') return nullptr;
  name = std::string(path.substr(slash + 1));
  // Only an 8.3 name is sure to be found in the listing as its own search
  // would find it.
  std::optional<std::string> dos = platform::DosNameOf(name);
  if (!dos || *dos != formats::UpperAscii(name)) return nullptr;
  // Spellings that differ in case share one listing: "c:\files\a.zip" gives the key "C:\FILES\"
  // and the name "a.zip".
  std::string dir = formats::UpperAscii(path.substr(0, slash + 1));
  auto it = listings_.find(dir);
  if (it == listings_.end()) {
    std::vector<platform::FindEntry> entries;
    try {
      entries = platform::FindAll(dir + "*.*", platform::kAttrAll);
    } catch (const platform::DosError&) {
    }
    // A directory that could not be listed is held as an empty listing, so its files count as
    // absent, with size 0, until Clear.
    it = listings_.emplace(dir, std::move(entries)).first;
  }
  // The map does not move its elements, so the pointer stays good while further directories are
  // added, but not past Clear.
  return &it->second;
}

int32_t CandidateDirectories::TotalSize(std::string_view path) {
  if (path.size() > kMaxPatternLength) return 0;
  std::string name;
  const auto* listing = ListingOf(path, name);
  if (!listing) return platform::FilesTotalSize(path);
  int64_t total = 0;
  for (const platform::FindEntry& e : *listing)
    if (!(e.attr & platform::kAttrDirectory) && platform::DosPatternMatch(e.name, name))
      total += e.size;
  // The sum is taken in 64 bits and capped: three files of 1 GB give 2147483647 instead of a
  // negative size.
  return static_cast<int32_t>(std::min(total, kMaxDosSize));
}

void CandidateDirectories::Stamp(std::string& stamp, std::string_view path) {
  std::string name;
  const auto* listing = ListingOf(path, name);
  if (!listing) return GetFileStamp(stamp, path);
  for (const platform::FindEntry& e : *listing) {
    if (IsDot(e) || !platform::DosPatternMatch(e.name, name)) continue;
    DtaToStamp(e, stamp);
    return;
  }
}

bool CandidateDirectories::FileExists(std::string_view path) {
  std::string name;
  const auto* listing = ListingOf(path, name);
  if (!listing) return requests::FileExists(path);
  return std::any_of(listing->begin(), listing->end(), [&](const platform::FindEntry& e) {
    return !(e.attr & platform::kAttrDirectory) && platform::DosPatternMatch(e.name, name);
  });
}

}  // namespace requests
