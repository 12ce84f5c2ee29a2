// VOLUMES.ZOV: one 50-character line per registered CD-ROM volume, CR LF
// after it; the line number is the volume number.
//
//   columns  1-29  media id (label, blank, serial, blank, file-system type)
//           30-34  checksum of the root listing, right-aligned decimal
//           35     blank
//           36-37  volume number, two upper-case hex digits
//           38     blank
//           39-50  CD name, blank-padded
//
// Parse keeps each column's characters as read (a short line leaves the
// missing columns short); Format() fits every column to its width, so a line
// read and written unchanged gives the same 50 characters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

struct VolumeLine {
  static constexpr size_t kWidth = 50;
  static constexpr int32_t kLineBytes = 52;  // with CR LF
  static constexpr size_t kKeyWidth = 34;    // the volume key: media id and checksum

  std::string mediaId;       // 29
  std::string checksumText;  // 5
  std::string gap1 = " ";    // 1
  std::string volumeText;    // 2
  std::string gap2 = " ";    // 1
  std::string cdName;        // 12

  // A new line: media id fitted to 29 with NULs turned into blanks, the
  // checksum right-aligned in 5, the volume as two hex digits, the name
  // (cut to 12) blank-padded.
  static VolumeLine Make(std::string_view mediaId, int32_t checksum, int32_t volume,
                         std::string_view cdName);

  static VolumeLine Parse(std::string_view line);  // without its CR LF
  std::string Format() const;                      // 50 characters, no line end

  // The value of columns 36-37 read as hexadecimal (0 when not hex digits).
  int32_t VolumeNumber() const;
  // The CD name without trailing blanks.
  std::string CdName() const;
};

// The media id of a disc: label + " " + serial + " " + type, cut or
// blank-padded to 29.
std::string MediaIdText(std::string_view label, std::string_view serial,
                        std::string_view fileSystemType);
// The 50-character key a drive slot holds: media id (fitted to 29) +
// checksum right-aligned in 5 + 16 blanks, every NUL turned into a blank.
// Its first kKeyWidth characters are compared with a line's.
std::string SlotVolumeKey(std::string_view mediaId, int32_t checksum);
// The checksum of a root listing: the byte sum reduced modulo 32767 after
// every addition.  A listing read in pieces continues the sum of the pieces
// before (`sum`).
int32_t ListingChecksum(std::string_view listing, int32_t sum = 0);

}  // namespace formats
