/*
 * Reads and writes little-endian numbers and fixed-width texts in byte buffers, and cleans the
 * texts taken from them. The wider number functions are built from the narrower ones down to GetU8
 * and PutU8, which hold the only bounds checks. A field that straddles the end of the buffer is
 * therefore handled byte by byte: the part inside is real, the rest reads as zero or is dropped.
 * The signed forms reinterpret the same bits.
 */
#include "formats/field.h"

#include <algorithm>
#include <climits>

#include "platform/file.h"

namespace formats {

uint8_t GetU8(ByteSpan bytes, size_t offset) { return offset < bytes.size() ? bytes[offset] : 0; }

uint16_t GetU16(ByteSpan bytes, size_t offset) {
  // Low byte first: the bytes 34 12 (hex) give 0x1234. With only the first byte inside the buffer
  // the result is 0x34.
  return static_cast<uint16_t>(GetU8(bytes, offset) | (GetU8(bytes, offset + 1) << 8));
}

int16_t GetI16(ByteSpan bytes, size_t offset) {
  return static_cast<int16_t>(GetU16(bytes, offset));
}

uint32_t GetU32(ByteSpan bytes, size_t offset) {
  // The halves are widened to unsigned before the shift, since a 16-bit value would otherwise be
  // promoted to signed int and a set top bit shifted into its sign.
  return static_cast<uint32_t>(GetU16(bytes, offset)) |
         (static_cast<uint32_t>(GetU16(bytes, offset + 2)) << 16);
}

int32_t GetI32(ByteSpan bytes, size_t offset) {
  return static_cast<int32_t>(GetU32(bytes, offset));
}

void PutU8(MutableByteSpan bytes, size_t offset, uint8_t value) {
  if (offset < bytes.size()) bytes[offset] = value;
}

void PutU16(MutableByteSpan bytes, size_t offset, uint16_t value) {
  PutU8(bytes, offset, static_cast<uint8_t>(value & 0xFF));
  PutU8(bytes, offset + 1, static_cast<uint8_t>(value >> 8));
}

void PutI16(MutableByteSpan bytes, size_t offset, int16_t value) {
  PutU16(bytes, offset, static_cast<uint16_t>(value));
}

void PutU32(MutableByteSpan bytes, size_t offset, uint32_t value) {
  PutU16(bytes, offset, static_cast<uint16_t>(value & 0xFFFF));
  PutU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

void PutI32(MutableByteSpan bytes, size_t offset, int32_t value) {
  PutU32(bytes, offset, static_cast<uint32_t>(value));
}

std::string GetText(ByteSpan bytes, size_t offset, size_t width) {
  std::string text(width, '\0');
  for (size_t i = 0; i < width; ++i) text[i] = static_cast<char>(GetU8(bytes, offset + i));
  return text;
}

void PutText(MutableByteSpan bytes, size_t offset, size_t width, std::string_view text, char pad) {
  for (size_t i = 0; i < width; ++i) {
    // The padding overwrites what the field held before, so a shorter text leaves no remains of a
    // longer one.
    char c = i < text.size() ? text[i] : pad;
    PutU8(bytes, offset + i, static_cast<uint8_t>(c));
  }
}

std::string Fit(std::string_view text, size_t width, char pad) {
  std::string out(text.substr(0, width));
  out.resize(width, pad);
  return out;
}

std::string FitRight(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text.substr(text.size() - width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

namespace {
std::string TrimBlanks(std::string text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // The tail goes first, because erasing it leaves the index in first valid.
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
  return text;
}
}  // namespace

std::string CleanBlankNul(std::string_view field) {
  std::string text(field);
  // A NUL inside the text survives as a blank: "AB", NUL, "CD" becomes "AB CD" here but "AB" in
  // CleanCutNul.
  for (char& c : text)
    if (c == '\0' || c == '\t') c = ' ';
  return TrimBlanks(std::move(text));
}

std::string CleanCutNul(std::string_view field) {
  // The cut comes before trimming, so blanks that stood in front of the NUL are removed too.
  std::string text(BeforeNul(field));
  for (char& c : text)
    if (c == '\t') c = ' ';
  return TrimBlanks(std::move(text));
}

std::string Clean(std::string_view field, NulRule rule) {
  return rule == NulRule::Cut ? CleanCutNul(field) : CleanBlankNul(field);
}

std::string_view BeforeNul(std::string_view field) {
  size_t nul = field.find('\0');
  return nul == std::string_view::npos ? field : field.substr(0, nul);
}

std::string TrimRightPad(std::string_view field) {
  // Blanks and NULs may be mixed at the end; leading blanks and trailing TABs stay.
  size_t end = field.size();
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  return std::string(field.substr(0, end));
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAsciiChar(c);
  return out;
}

std::string BlankControls(std::string text) {
  for (char& c : text) {
    // As a signed char, bytes from 128 up would be negative, count as below 32 and be blanked; the
    // cast keeps them.
    unsigned char u = static_cast<unsigned char>(c);
    if ((u < 32 && u != 0) || u == 127) c = ' ';
  }
  return text;
}

int16_t Clamp16(int64_t value) {
  // Out-of-range values stick at the limit instead of wrapping: 40000 gives 32767, where a bare
  // cast would give -25536.
  return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t RecordCount(int64_t length, int32_t recordLength) {
  return platform::RecordCountOf(length, recordLength);
}

}  // namespace formats
