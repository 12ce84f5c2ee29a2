/*
 * Computes the CRC-32 of a file block by block and turns it into text. FileCrc32 carries the
 * running value from one Crc32Update to the next, starting at 0, and hands over the text at the
 * very end, so a failed read leaves the caller's crc as it was.
 */
#include "requests/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <span>
#include <vector>

#include "formats/text_rules.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/screen.h"
#include "requests/data_file.h"
#include "requests/keep_alive.h"
#include "requests/log.h"
#include "requests/status_screen.h"
#include "shared/open_specs.h"

namespace requests {

uint32_t Crc32Update(uint32_t crc, std::string_view bytes) {
  const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
  size_t n = bytes.size();
  uLong c = crc;
  while (n > 0) {
    // zlib takes the length as a uInt, which can be narrower than size_t, so long input goes in
    // pieces of at most 1 GB. Empty input skips the loop: zlib would answer a null pointer with 0
    // and lose the running value.
    uInt chunk = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    c = crc32(c, p, chunk);
    p += chunk;
    n -= chunk;
  }
  return static_cast<uint32_t>(c);
}

std::string CrcText(uint32_t crc) { return formats::UpperHex(crc); }

void FileCrc32(RunLog& log, const KeepAlive& keepAlive, std::string_view file, std::string& crc) {
  platform::File f;
  OpenDataFile(log, file, shared::kReadShared, f);
  int64_t length = f.Lof();
  int64_t blocks = length / 4096;
  int64_t rest = length - blocks * 4096;
  platform::PrintAt(kStatusResultRow, kStatusValueColumn, "calculating CRC :", 3);
  uint32_t c = 0;
  std::string buffer(4096, '\0');
  auto read = [&](int64_t position, size_t n) {
    buffer.resize(n);
    size_t got =
        f.ReadAt(position, std::span<uint8_t>(reinterpret_cast<uint8_t*>(buffer.data()), n));
    if (got < n) throw platform::DosError(platform::kInputPastEnd, std::string(file));
    c = Crc32Update(c, buffer);
  };
  for (int64_t k = 1; k <= blocks; ++k) {
    platform::PrintAt(kStatusResultRow, kStatusCrcBlockColumn,
                      formats::NumText(k) + " of" + formats::NumText(blocks), 3);
    // File positions count from 1: 10000 bytes are read as blocks at 1 and 4097, then the 1808
    // left over at 8193.
    read((k - 1) * 4096 + 1, 4096);
    KeepAliveNow(keepAlive);
  }
  if (rest > 0) read(blocks * 4096 + 1, static_cast<size_t>(rest));
  f.Close();
  platform::PrintAt(kStatusResultRow, kStatusValueColumn, std::string(30, ' '), 3);
  crc = CrcText(c);
}

}  // namespace requests
