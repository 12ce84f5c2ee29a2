#include "indexer/directory_lists.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "formats/field.h"
#include "formats/password.h"
#include "formats/text_rules.h"
#include "indexer/errors.h"
#include "indexer/file_index.h"
#include "indexer/file_routines.h"
#include "indexer/mailer.h"
#include "indexer/progress_box.h"
#include "indexer/run_log.h"
#include "indexer/time_slice.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "shared/open_specs.h"
#include "shared/run_log.h"
#include "shared/screen.h"

namespace indexer {
namespace {

using formats::DirectoryClass;
using formats::DirectoryRecord;

struct ListSource {
  const std::string* field;
  DirectoryClass directoryClass;
  bool zoneList;
  const char* logText;
  const char* screenText;
};

bool DirectoryExists(std::string& path) { return shared::DirExists(path) == -1; }

// A path that does not fit the record's 64 characters would name another
// directory once cut; such a path is left out.
bool FitsPathField(RunLog& log, const std::string& path) {
  if (path.size() <= DirectoryRecord::kPathWidth) return true;
  Log(log, shared::LogText("? ", "  " + path + " is longer than 64 characters, left out"));
  return false;
}

// A line of a sysop's list: blanks at both ends removed, a host path at its
// start turned into DOS form, then upper case.
std::string ListLine(std::string_view raw, bool firstWordOnly) {
  std::string line = formats::Trim(raw);
  if (!line.empty() && line[0] == '/') {
    size_t end = firstWordOnly ? line.find(' ') : std::string::npos;
    std::string path = line.substr(0, end);
    std::string rest = end == std::string::npos ? std::string() : line.substr(end);
    line = platform::ToDosForm(path) + rest;
  }
  return formats::UpperAscii(line);
}

// A directory the sysop listed that is not there is left out, named and
// counted.
void LogMissingDirectory(RunLog& log, const std::string& dir, const std::string& list,
                         int32_t& missing) {
  if (dir.find_first_not_of(' ') == std::string::npos) return;  // a blank line names none
  ++missing;
  Log(log,
      shared::LogText("? ", "  " + dir + " (listed in " + list + ") does not exist, left out"));
}

void CollectPasswordList(const shared::MailerSettings& mailer, DirectoryOutput& dirs, RunLog& log,
                         std::vector<DirectoryRecord>& out) {
  std::string name = PasswordListName(mailer);
  if (name.empty()) return;
  log.currentFile = name;
  if (!platform::Exists(name)) return;
  Log(log, shared::LogText("+ ", "  working on password-secured files."));
  ShowAt(12, " working on password-secured dirs/files ...       ");
  platform::File file = platform::File::Open(name, shared::kReadShared);
  int32_t entries = formats::RecordCount(file.Lof(), static_cast<int32_t>(kPasswordEntrySize));
  std::array<uint8_t, kPasswordEntrySize> bytes{};
  for (int32_t n = 1; n <= entries; ++n) {
    file.ReadAt(static_cast<int64_t>(n - 1) * int64_t{kPasswordEntrySize} + 1, bytes);
    PasswordEntry entry = ParsePasswordEntry(bytes);
    if (!entry.usable) {
      Log(log, shared::LogText(
                   "? ", "  " + name + ": entry" + formats::NumText(n) + " has no path, left out"));
      continue;
    }
    if (!PlausiblePathText(entry.text)) {
      Log(log, shared::LogText(
                   "? ", "  " + name + ": entry" + formats::NumText(n) + " is damaged, left out"));
      continue;
    }
    std::optional<std::string> path = PasswordEntryPath(entry.text);
    if (!path) {
      LogMissingDirectory(log, formats::Trim(entry.text), name, dirs.missingListed);
      continue;
    }
    if (!FitsPathField(log, *path)) continue;
    std::string verifier = dirs.passwords.Make(formats::PasswordKey(entry.password));
    out.push_back(DirectoryRecord::Make(*path, static_cast<int16_t>(out.size() + 1),
                                        DirectoryClass::PasswordSecured, verifier));
  }
}

// One line of a sysop's list as a directory record of the list's class: a
// zone list's line names the directory and then its address text.  A line
// without a directory that is there, or with a path too long, adds nothing.
void CollectListLine(RunLog& log, const ListSource& source, const std::string& list,
                     const std::string& line, std::vector<DirectoryRecord>& out, int32_t& missing) {
  const int16_t next = static_cast<int16_t>(out.size() + 1);
  if (source.zoneList) {
    std::optional<ZoneLine> zone = SplitZoneLine(line);
    if (!zone) return;
    std::string dir = zone->directory;
    if (!DirectoryExists(dir)) {
      LogMissingDirectory(log, dir, list, missing);
      return;
    }
    formats::AddBackslash(dir);
    if (!FitsPathField(log, dir)) return;
    out.push_back(DirectoryRecord::Make(dir, next, source.directoryClass, zone->text));
    return;
  }
  std::string dir = line;
  if (!DirectoryExists(dir)) {
    LogMissingDirectory(log, dir, list, missing);
    return;
  }
  if (!FitsPathField(log, dir)) return;
  out.push_back(DirectoryRecord::Make(dir, next, source.directoryClass));
}

void CollectListFile(RunLog& log, const ListSource& source, std::vector<DirectoryRecord>& out,
                     int32_t& missing) {
  std::string field = formats::Trim(*source.field);
  std::string name = formats::CleanBlankNul(field);
  if (name.empty()) return;
  name = platform::ToDosForm(name);
  Log(log, shared::LogText("+ ", source.logText));
  ShowAt(12, source.screenText);
  log.currentFile = name;
  if (!platform::Exists(name)) {
    ++missing;
    Log(log, shared::LogText("? ", "  " + name + " does not exist, no directories from it"));
    return;
  }
  platform::File file = platform::File::Open(name, shared::kTextReadShared);
  int32_t damaged = 0;
  while (!file.Eof()) {
    std::string raw = file.LineInput();
    if (!PlausiblePathText(raw)) {
      ++damaged;
      continue;
    }
    CollectListLine(log, source, name, ListLine(raw, source.zoneList), out, missing);
  }
  if (damaged > 0)
    Log(log, shared::LogText(
                 "? ", "  " + name + ":" + formats::NumText(damaged) + " damaged lines left out"));
}

void WriteRecords(platform::File& file, const std::vector<DirectoryRecord>& records,
                  int32_t firstNumber) {
  std::vector<uint8_t> bytes;
  bytes.reserve(records.size() * DirectoryRecord::kSize);
  for (const DirectoryRecord& r : records) {
    auto b = r.Bytes();
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  if (!bytes.empty())
    file.WriteAt(static_cast<int64_t>(firstNumber - 1) * DirectoryRecord::kSize + 1, bytes);
}

}  // namespace

bool PlausiblePathText(std::string_view text) {
  for (unsigned char c : text)
    if (c < 32 || c == '"' || c == '<' || c == '>' || c == '|') return false;
  return true;
}

PasswordEntry ParsePasswordEntry(std::span<const uint8_t> entry) {
  PasswordEntry out;
  std::string field = formats::GetText(entry, 0, 41);
  size_t nul = field.find('\0');
  if (nul == std::string::npos || nul == 0) return out;
  out.usable = true;
  out.text = field.substr(0, nul);
  out.password = PasswordFromField(formats::GetText(entry, 41, 18));
  return out;
}

std::optional<std::string> PasswordEntryPath(std::string_view entryText) {
  std::string text = formats::UpperAscii(platform::ToDosForm(entryText));
  std::string path = text;
  if (DirectoryExists(path)) return path;
  if (text.empty()) return std::nullopt;
  std::string full = text, dir, file;
  formats::SplitPathName(full, dir, file);
  formats::AddBackslash(dir);
  std::string probe = dir;
  if (!DirectoryExists(probe)) return std::nullopt;
  return dir;
}

std::string PasswordFromField(std::string_view field) {
  std::string pw = formats::TrimRight(field);
  size_t cut = pw.find('\0');
  if (cut != std::string::npos) pw = formats::TrimRight(pw.substr(0, cut));
  cut = pw.find('\x01');
  if (cut != std::string::npos) pw = formats::TrimRight(pw.substr(0, cut));
  return pw;
}

std::optional<ZoneLine> SplitZoneLine(std::string_view line) {
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  ZoneLine z;
  z.directory = std::string(line.substr(0, blank));
  z.text = formats::TrimLeft(line.substr(blank + 1)).substr(0, DirectoryRecord::kTextWidth);
  return z;
}

bool BlankPath(const DirectoryRecord& record) {
  for (char c : record.path)
    if (c != ' ' && c != '\0') return false;
  return true;
}

namespace {

// The positions of the records with equal paths (compared in upper case),
// group by group in the order their first records stand; blank paths are in
// no group.
std::vector<std::vector<size_t>> GroupEqualPaths(const std::vector<DirectoryRecord>& records) {
  std::unordered_map<std::string, size_t> groupOf;
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < records.size(); ++i) {
    if (BlankPath(records[i])) continue;
    std::string key =
        formats::UpperAscii(formats::Fit(records[i].path, DirectoryRecord::kPathWidth));
    auto [it, added] = groupOf.try_emplace(key, groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

// The first member of a group from which on the later members are blanked:
// 1 when the first record is unrestricted, else the first unrestricted one
// after it; 0 when the group has none.
size_t FirstMemberBlanked(const std::vector<DirectoryRecord>& records,
                          const std::vector<size_t>& members) {
  if (records[members[0]].Class() == DirectoryClass::Unrestricted) return 1;
  for (size_t m = 1; m < members.size(); ++m)
    if (records[members[m]].Class() == DirectoryClass::Unrestricted) return m;
  return 0;
}

// One group of equal paths: the first record A meets every later one; until
// an unrestricted record is met (or at once when A is unrestricted) nothing
// changes; from then on A is unrestricted and every later record of the
// group is blanked.  The later survivors meet only records that are blank or
// restricted, so nothing more changes.  The changed positions are added to
// changed.
void ResolveGroup(std::vector<DirectoryRecord>& records, const std::vector<size_t>& members,
                  std::vector<size_t>& changed) {
  if (members.size() < 2) return;
  size_t from = FirstMemberBlanked(records, members);
  if (from == 0) return;  // no unrestricted record in the group
  DirectoryRecord& first = records[members[0]];
  if (first.Class() != DirectoryClass::Unrestricted) {
    first.SetClass(DirectoryClass::Unrestricted);
    changed.push_back(members[0]);
  }
  for (size_t m = from; m < members.size(); ++m) {
    records[members[m]].path = std::string(DirectoryRecord::kPathWidth, ' ');
    changed.push_back(members[m]);
  }
}

}  // namespace

std::vector<size_t> DeduplicateDirectories(std::vector<DirectoryRecord>& records) {
  std::vector<size_t> changed;
  for (const std::vector<size_t>& members : GroupEqualPaths(records))
    ResolveGroup(records, members, changed);
  std::sort(changed.begin(), changed.end());
  return changed;
}

namespace {

// The four lists of the task record, each with the class it gives and the
// texts that tell it is worked on.
std::array<ListSource, 4> ListSources(const formats::SetupRecord& setup) {
  return {{
      {&setup.zoneDirList, DirectoryClass::ZoneSpecific, true, "  working on zone-specific dirs.",
       " working on zone-specific dirs ...       "},
      {&setup.securedZoneDirList, DirectoryClass::SecuredZoneSpecific, true,
       "  working on secured zone-specific dirs.",
       " working on secured zone-specific dirs ...       "},
      {&setup.securedInboundList, DirectoryClass::SecuredInbound, false,
       "  working on secured inbound dirs.", " working on secured inbound dirs ...       "},
      {&setup.inboundList, DirectoryClass::Unrestricted, false,
       "  working on unsecured inbound dirs.", " working on unsecured inbound dirs ...       "},
  }};
}

}  // namespace

void BuildHdDirList(const WorkFiles& work, const shared::MailerSettings& mailer,
                    const formats::SetupRecord& setup, DirectoryOutput& dirs, RunLog& log,
                    std::vector<DirectoryRecord>& collected) {
  collected.clear();
  DeleteIfExists(work.tempDirsName, log.currentFile);

  dirs.missingListed = 0;
  CollectPasswordList(mailer, dirs, log, collected);
  for (const ListSource& source : ListSources(setup))
    CollectListFile(log, source, collected, dirs.missingListed);

  log.currentFile = work.tempDirsName;
  platform::File temp = platform::File::Open(work.tempDirsName, shared::kReadWriteLocked);
  temp.Truncate(0);
  WriteRecords(temp, collected, 1);
  temp.Close();
}

void DeduplicateHdDirectories(const WorkFiles& work, RunTask& task, RunLog& log,
                              std::vector<DirectoryRecord>& collected) {
  Log(log, shared::LogText("+ ", "  comparing " +
                                     formats::NumText(static_cast<int64_t>(collected.size())) +
                                     " hd-directories"));
  ShowAt(12, " Thinking ...                           ");
  std::vector<size_t> changed = DeduplicateDirectories(collected);
  ShowAt(13, formats::NumText(static_cast<int64_t>(collected.size())));
  ReleaseTimeSlice(task);
  if (changed.empty()) return;
  log.currentFile = work.tempDirsName;
  platform::File temp = platform::File::Open(work.tempDirsName, shared::kReadWriteLocked);
  for (size_t i : changed) {
    auto bytes = collected[i].Bytes();
    temp.WriteAt(static_cast<int64_t>(i) * DirectoryRecord::kSize + 1, bytes);
  }
  temp.Close();
}

bool PlausibleCdDirRecord(const DirectoryRecord& record) {
  if (record.lineEnd[0] != 0x0D || record.lineEnd[1] != 0x0A) return false;
  std::string path = record.Path();
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\' || path.back() != '\\') return false;
  char drive = path[0];
  if (drive < 'A' || drive > 'Z') return false;
  // Every directory of the path is one the directory search gave.
  for (size_t start = 3; start < path.size();) {
    size_t end = path.find('\\', start);
    std::string part = path.substr(start, end - start);
    std::optional<std::string> dos = platform::DosNameOf(part);
    if (!dos || *dos != part) return false;
    start = end + 1;
  }
  return true;
}

namespace {

Refusal TooManyDirectories(const RunPaths& paths) {
  return {"  more than " + std::to_string(kMaxDirectories) + " directories, " + paths.dirsZov +
          " not rebuilt !"};
}

// The records of a volume's CD_DIR list, moved to the drive the disc is in
// and numbered on after the total so far; nullopt when the list is damaged.
std::optional<std::vector<DirectoryRecord>> ReadVolumeBlock(const CdDriveSlot& slot,
                                                            const std::string& list,
                                                            int32_t total) {
  platform::File cdDir =
      platform::File::Open(list, shared::RecordsReadShared(DirectoryRecord::kSize));
  int32_t count = cdDir.RecordCount();
  std::vector<DirectoryRecord> block;
  std::array<uint8_t, DirectoryRecord::kSize> bytes{};
  for (int32_t r = 1; r <= count; ++r) {
    cdDir.Get(r, bytes);
    DirectoryRecord record = DirectoryRecord::Parse(bytes);
    if (!PlausibleCdDirRecord(record)) {
      cdDir.Close();
      return std::nullopt;
    }
    // The volume is served from the drive it is in now.
    record.path[0] = formats::UpperAscii(slot.drive.substr(0, 1))[0];
    record.sequenceNumber = static_cast<int16_t>(record.sequenceNumber + total);
    block.push_back(record);
  }
  cdDir.Close();
  return block;
}

// Appends the directory block of the registered volume in a drive to the new
// DIRS.ZOV; the slot learns where its block begins and how long it is.
std::optional<Refusal> AppendVolumeBlock(const RunPaths& paths, RunLog& log, DirectoryOutput& dirs,
                                         CdDriveSlot& slot, int32_t& total) {
  slot.dirBase = total;
  slot.dirCount = 0;
  slot.listed = false;
  if (slot.drive.empty() || slot.volumeNumber <= 0) return std::nullopt;
  std::string list = paths.homeDir + formats::CdDirFileName(slot.volumeNumber);
  Log(log, shared::LogText("- ", "  reading " + list));
  ShowAt(12, list + " reading ");
  log.currentFile = list;
  slot.listed = true;
  if (!platform::Exists(list)) return std::nullopt;  // counts as empty
  std::optional<std::vector<DirectoryRecord>> block = ReadVolumeBlock(slot, list, total);
  if (!block) {
    Log(log, shared::LogText("? ", "  " + list + " is damaged, volume" +
                                       formats::NumText(slot.volumeNumber) + " left out"));
    slot.listed = false;
    return std::nullopt;
  }
  if (static_cast<int64_t>(total) + static_cast<int64_t>(block->size()) > kMaxDirectories)
    return TooManyDirectories(paths);
  log.currentFile = paths.dirsZov;
  WriteRecords(dirs.file, *block, total + 1);
  total += static_cast<int32_t>(block->size());
  slot.dirCount = static_cast<int32_t>(block->size());
  ShowAt(13, formats::NumText(total));
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> WriteDirectoryList(const RunPaths& paths, CdDriveSlots& slots,
                                          DirectoryOutput& dirs, RunLog& log,
                                          const std::vector<DirectoryRecord>& collected) {
  // Compaction into the new DIRS.ZOV (put in place with FILES.ZOV).
  std::vector<DirectoryRecord> kept;
  for (const DirectoryRecord& r : collected)
    if (!BlankPath(r)) kept.push_back(r);
  if (kept.size() > static_cast<size_t>(kMaxDirectories)) return TooManyDirectories(paths);
  dirs.file.Close();
  DeleteIfExists(paths.newDirsName, log.currentFile);
  log.currentFile = paths.dirsZov;
  dirs.file = platform::File::Open(paths.newDirsName,
                                   shared::RecordsReadWriteLocked(DirectoryRecord::kSize));
  WriteRecords(dirs.file, kept, 1);
  int32_t total = static_cast<int32_t>(kept.size());

  // The blocks of the registered volumes in the drives.
  for (CdDriveSlot& slot : slots)
    if (std::optional<Refusal> refusal = AppendVolumeBlock(paths, log, dirs, slot, total))
      return refusal;
  return std::nullopt;
}

}  // namespace indexer
