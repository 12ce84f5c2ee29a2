// Field access for the fixed-layout records: little-endian numbers and
// fixed-width texts read and written at their offsets, plus the text rules
// the record readers share.
//
// Reading never runs past the buffer: bytes beyond its end read as zero, as
// a record that runs past the end of a file does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace formats {

using ByteSpan = std::span<const uint8_t>;
using MutableByteSpan = std::span<uint8_t>;

uint8_t GetU8(ByteSpan bytes, size_t offset);
uint16_t GetU16(ByteSpan bytes, size_t offset);
int16_t GetI16(ByteSpan bytes, size_t offset);
int32_t GetI32(ByteSpan bytes, size_t offset);
uint32_t GetU32(ByteSpan bytes, size_t offset);

// Writes are silently clipped at the end of the buffer.
void PutU8(MutableByteSpan bytes, size_t offset, uint8_t value);
void PutU16(MutableByteSpan bytes, size_t offset, uint16_t value);
void PutI16(MutableByteSpan bytes, size_t offset, int16_t value);
void PutI32(MutableByteSpan bytes, size_t offset, int32_t value);
void PutU32(MutableByteSpan bytes, size_t offset, uint32_t value);

// The raw bytes of a text field, exactly `width` of them (zero-filled past the
// end of the buffer).
std::string GetText(ByteSpan bytes, size_t offset, size_t width);
// Puts a text into a field: cut to `width`, the rest filled with `pad`.
void PutText(MutableByteSpan bytes, size_t offset, size_t width, std::string_view text,
             char pad = ' ');

// A text cut or padded with `pad` to exactly `width` characters.
std::string Fit(std::string_view text, size_t width, char pad = ' ');
// A text right-aligned in `width` characters (blanks in front); a longer text
// keeps its last `width` characters.
std::string FitRight(std::string_view text, size_t width);

// The value of a text field with NUL and TAB read as blanks and the blanks at
// both ends removed (the cleaning of the index builder and the statistics
// program).
std::string CleanBlankNul(std::string_view field);
// The value of a text field cut before its first NUL, TAB read as blank, and
// the blanks at both ends removed (the cleaning of the request processor).
std::string CleanCutNul(std::string_view field);
// Which of the two cleanings a program gives the texts it takes from other
// programs' files.
enum class NulRule {
  Blank,  // NUL read as a blank: CleanBlankNul (the index builder, the statistics program)
  Cut,    // NUL ends the text: CleanCutNul (the request processor)
};
std::string Clean(std::string_view field, NulRule rule);
// The text before the first NUL (all of it when there is none).
std::string_view BeforeNul(std::string_view field);
// A text without trailing blanks and NULs.
std::string TrimRightPad(std::string_view field);

// A text from outside with every control character (below 32 except NUL,
// and 127) turned into a blank, so that it cannot break or forge a line of
// the log, the offline lists or the caller records.
std::string BlankControls(std::string text);

// ASCII-only case folding, as the DOS programs fold.
inline char UpperAsciiChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string UpperAscii(std::string_view text);
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A number held to the range of a signed 16-bit or 32-bit field, as the
// counters of the node records are.
int16_t Clamp16(int64_t value);
int32_t Clamp32(int64_t value);

// Record count of a fixed-record file: length / recordLength rounded to the
// nearest whole number, a half to the even one.  Lengths past the 32-bit
// range of record numbers are capped at INT32_MAX.
int32_t RecordCount(int64_t length, int32_t recordLength);

// A text field whose bytes are all NUL, the state of a field in a record that
// a program creates (binary zeros).
inline std::string NulField(size_t width) { return std::string(width, '\0'); }

}  // namespace formats
