// The index files: FILES.ZOV and the CD_VOL lists (FileListRecord), DIRS.ZOV
// and the CD_DIR lists (DirectoryRecord), and the per-volume file names.
//
// Text members hold the field's raw bytes.  Bytes() pads a shorter text with
// blanks and cuts a longer one; the line-end bytes are kept as read so that
// every record (the all-zero terminator included) comes back unchanged.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/field.h"

namespace formats {

struct FileListRecord {
  static constexpr int32_t kSize = 16;
  static constexpr size_t kNameWidth = 12;

  std::string name = NulField(12);   //  0  12  upper-case 8.3 name, blank-padded
  int16_t directoryNumber = 0;       // 12  1-based record number in DIRS.ZOV / CD_DIR
  std::array<uint8_t, 2> lineEnd{};  // 14  CR LF (zeros in the terminator)

  // A record for a file: the name blank-padded (or cut) to 12, CR LF.
  static FileListRecord Make(std::string_view name, int16_t directoryNumber);
  // The record of 16 zero bytes that ends every finished list.
  static FileListRecord Terminator();

  static FileListRecord Parse(ByteSpan bytes);
  std::array<uint8_t, kSize> Bytes() const;

  // All 16 bytes zero.
  bool IsTerminator() const;
  // The name without its trailing blanks.
  std::string Name() const;
};

// The 12 name bytes a search compares: the name blank-padded or cut to 12.
std::string FileListKey(std::string_view name);

// Whether an index name matches a requested name, the rule both the request
// processor and the offline service search by: base and extension (split at
// the first full stop) are matched separately, "?" standing for exactly one
// character and "*" for any run of them (also none).  A*B.ZIP finds AB.ZIP
// and AXB.ZIP, FILE?.ZIP finds FILEA.ZIP but not FILE.ZIP or FILE10.ZIP, and
// README finds README but not README.TXT.  Case counts: callers pass upper
// case.
bool RequestedNameMatches(std::string_view pattern, std::string_view name);
// The same rule as a routine of the searches: on a match result = name,
// otherwise result is left as it was.
void WildcardMatch(std::string_view pattern, std::string_view name, std::string& result);

enum class DirectoryClass : int16_t {
  Unrestricted = 0,
  PasswordSecured = 1,
  ZoneSpecific = 2,
  SecuredZoneSpecific = 3,
  SecuredInbound = 4,
};

struct DirectoryRecord {
  static constexpr int32_t kSize = 110;
  static constexpr size_t kPathWidth = 64;
  static constexpr size_t kTextWidth = 40;

  std::string path = NulField(64);  //   0  64  full path, upper case, blank-padded
  int16_t sequenceNumber = 0;       //  64
  int16_t directoryClass = 0;       //  66  a DirectoryClass value (kept as stored)
  std::string text =
      NulField(40);  //  68  40  verifier (PasswordSecured) / address text (zone classes)
  std::array<uint8_t, 2> lineEnd{};  // 108  CR LF

  static DirectoryRecord Make(std::string_view path, int16_t sequenceNumber,
                              DirectoryClass directoryClass, std::string_view text = {});

  static DirectoryRecord Parse(ByteSpan bytes);
  std::array<uint8_t, kSize> Bytes() const;

  // The path without trailing blanks (NULs count as blanks).
  std::string Path() const;
  // The text without leading and trailing blanks (NULs count as blanks).
  std::string Text() const;
  DirectoryClass Class() const { return static_cast<DirectoryClass>(directoryClass); }
  void SetClass(DirectoryClass value) { directoryClass = static_cast<int16_t>(value); }
};

// The volume part of a per-volume file name: upper-case hexadecimal without
// leading zeros (10 -> "A", 31 -> "1F").
std::string VolumeHex(int32_t volume);
// "CD_DIR" / "CD_VOL" + VolumeHex(volume) + extension (".ZOV" unless given);
// the caller puts the data directory in front.
std::string CdDirFileName(int32_t volume, std::string_view extension = ".ZOV");
std::string CdVolFileName(int32_t volume, std::string_view extension = ".ZOV");

// The names under which the index builder writes a new DIRS.ZOV and FILES.ZOV
// in the data directory before it puts them in place, DIRS.ZOV first.
inline constexpr const char* kNewDirsName = "DIRS.$$$";
inline constexpr const char* kNewFilesName = "FILES.$$$";

}  // namespace formats
