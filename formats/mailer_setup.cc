/*
 * Extracts texts, single bytes and address entries from a mailer's binary setup file. Each kind of
 * value has two readers, one over a buffer with the whole file and one over an open file, and both
 * take 1-based positions. In the buffer readers Index converts the position, and anything outside
 * the data gives an empty text or zeros. ReadFdSetupTexts combines the open-file text readers to
 * fetch all six texts at once.
 */
#include "formats/mailer_setup.h"

#include <vector>

#include "platform/file.h"

namespace formats {

bool MailerVariableSet(const std::optional<std::string>& value) { return value && !value->empty(); }

bool SetupAddressWords::FitsSigned16() const {
  // The words are unsigned, so only the upper limit needs testing.
  return zone <= 32767 && net <= 32767 && node <= 32767 && point <= 32767;
}

int RequestPolicyFromByte(uint8_t code) {
  switch (code) {
    case 12: return 1;
    case 10: return 2;
    default: return 0;  // 9 and every other code: accept all
  }
}

namespace {
// 1-based file position to a 0-based index; positions before the file's start
// read as past its end.
size_t Index(int64_t position) {
  // SIZE_MAX is never below a buffer's size, so the callers' ordinary end check also rejects
  // positions of 0 or less.
  return position >= 1 ? static_cast<size_t>(position - 1) : SIZE_MAX;
}
}  // namespace

std::string SetupZString(ByteSpan file, int64_t position) {
  std::string text;
  for (size_t i = Index(position); i < file.size() && file[i] != 0; ++i)
    text.push_back(static_cast<char>(file[i]));
  return text;
}

std::string SetupFixedString(ByteSpan file, int64_t position, size_t width) {
  size_t start = Index(position);
  std::string text;
  for (size_t i = 0; i < width; ++i) {
    size_t at = start + i;
    // The first test catches start + i wrapping round past SIZE_MAX, which would otherwise land at
    // the front of the file.
    if (at < start || at >= file.size() || file[at] == 0) break;
    text.push_back(static_cast<char>(file[at]));
  }
  return text;
}

uint8_t SetupByte(ByteSpan file, int64_t position) {
  size_t at = Index(position);
  return at < file.size() ? file[at] : 0;
}

SetupAddressWords SetupAddress(ByteSpan file, int index) {
  // Entry 1 starts at 9977 and entry 2 at 9985; the four words follow each other, low byte first.
  int64_t pos = mailer_setup::AddressPosition(index);
  auto word = [&](int64_t p) {
    return static_cast<uint16_t>(SetupByte(file, p) | (SetupByte(file, p + 1) << 8));
  };
  return {word(pos), word(pos + 2), word(pos + 4), word(pos + 6)};
}

std::string ReadSetupZString(platform::File& file, int64_t position) {
  std::string text;
  int64_t pos = position;
  std::vector<uint8_t> chunk(256);
  for (;;) {
    size_t got = file.ReadAt(pos, chunk);
    size_t i = 0;
    while (i < got && chunk[i] != 0) ++i;
    text.append(reinterpret_cast<const char*>(chunk.data()), i);
    pos += static_cast<int64_t>(i);
    // A full chunk without a NUL leaves i at 256 and the loop goes on. A text of 300 characters
    // takes 256 from the first chunk and 44 from the second.
    if (i < chunk.size()) break;  // a NUL, or the end of the file
  }
  // The chunk read may have gone well past the text, so the position is set back explicitly.
  file.Seek(pos);
  return text;
}

std::string ReadSetupFixedString(platform::File& file, int64_t position, size_t width) {
  // The buffer starts zeroed, so bytes a short read does not fill act as the NUL that ends the
  // text.
  std::vector<uint8_t> buffer(width);
  file.ReadAt(position, buffer);
  return SetupFixedString(buffer, 1, width);
}

uint8_t ReadSetupByte(platform::File& file, int64_t position) {
  uint8_t b[1] = {0};
  file.ReadAt(position, b);
  return b[0];
}

SetupAddressWords ReadSetupAddress(platform::File& file, int index) {
  std::array<uint8_t, 8> b{};
  file.ReadAt(mailer_setup::AddressPosition(index), b);
  uint16_t w[4];
  for (size_t k = 0; k < 4; ++k) w[k] = static_cast<uint16_t>(b[2 * k] | (b[2 * k + 1] << 8));
  return {w[0], w[1], w[2], w[3]};
}

FdSetupTexts ReadFdSetupTexts(platform::File& file, size_t width) {
  namespace pos = mailer_setup;
  auto text = [&](int64_t position) {
    return width == 0 ? ReadSetupZString(file, position)
                      : ReadSetupFixedString(file, position, width);
  };
  // Braced initialisers are evaluated left to right, so the reads happen in this order and the
  // sysop name is read last.
  return {text(pos::kSystemDir),  text(pos::kNetmailDir),  text(pos::kSemaphoreDir),
          text(pos::kInboundDir), text(pos::kInboundDir2), text(pos::kSysopName)};
}

}  // namespace formats
