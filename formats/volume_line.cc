/*
 * Builds, slices and rewrites the fixed-column volume lines, and makes the key and checksum used
 * to recognise a disc. Make, Parse and Format share one set of column widths, which must change
 * together. SlotVolumeKey fits media id and checksum exactly as Make does, so both give the same
 * leading characters for the same disc.
 */
#include "formats/volume_line.h"

#include "formats/field.h"
#include "formats/index_records.h"

namespace formats {
namespace {

std::string NulToBlank(std::string text) {
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Column(std::string_view line, size_t from, size_t width) {
  // A short line may end before this column, and substr throws when it starts past the end.
  if (from >= line.size()) return {};
  return std::string(line.substr(from, width));
}

}  // namespace

VolumeLine VolumeLine::Make(std::string_view mediaId, int32_t checksum, int32_t volume,
                            std::string_view cdName) {
  VolumeLine v;
  v.mediaId = NulToBlank(Fit(mediaId, 29));
  v.checksumText = FitRight(std::to_string(checksum), 5);
  v.gap1 = " ";
  std::string hex = VolumeHex(volume);
  v.volumeText = FitRight(hex.size() < 2 ? "0" + hex : hex, 2);
  v.gap2 = " ";
  v.cdName = Fit(cdName, 12);
  return v;
}

VolumeLine VolumeLine::Parse(std::string_view line) {
  VolumeLine v;
  v.mediaId = Column(line, 0, 29);
  v.checksumText = Column(line, 29, 5);
  v.gap1 = Column(line, 34, 1);
  v.volumeText = Column(line, 35, 2);
  v.gap2 = Column(line, 37, 1);
  v.cdName = Column(line, 38, 12);
  return v;
}

std::string VolumeLine::Format() const {
  return Fit(mediaId, 29) + Fit(checksumText, 5) + Fit(gap1, 1) + Fit(volumeText, 2) +
         Fit(gap2, 1) + Fit(cdName, 12);
}

int32_t VolumeLine::VolumeNumber() const {
  // A line cut inside this column leaves one digit, which counts as no number. "1F" gives 1 * 16 +
  // 15 = 31.
  if (volumeText.size() != 2) return 0;
  int hi = HexDigit(volumeText[0]);
  int lo = HexDigit(volumeText[1]);
  if (hi < 0 || lo < 0) return 0;
  return hi * 16 + lo;
}

std::string VolumeLine::CdName() const { return TrimRightPad(cdName); }

std::string MediaIdText(std::string_view label, std::string_view serial,
                        std::string_view fileSystemType) {
  return Fit(std::string(label) + " " + std::string(serial) + " " + std::string(fileSystemType),
             29);
}

std::string SlotVolumeKey(std::string_view mediaId, int32_t checksum) {
  return NulToBlank(Fit(mediaId, 29) + FitRight(std::to_string(checksum), 5) +
                    std::string(16, ' '));
}

int32_t ListingChecksum(std::string_view listing, int32_t sum) {
  // Bytes are taken unsigned, so those above 127 add rather than subtract. From 32700, a byte of
  // 100 gives 32800 % 32767 = 33; results from a start of 0 stay within five digits.
  for (unsigned char c : listing) sum = (sum + c) % 32767;
  return sum;
}

}  // namespace formats
