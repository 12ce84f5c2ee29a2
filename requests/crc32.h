// The CRC-32 of a requested file, for the CRC option and the TIC file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace requests {

struct RunLog;
struct KeepAlive;

// The standard CRC-32 (that of ZIP and zlib, the one TIC processors check)
// of a byte string, continued from `crc`.
uint32_t Crc32Update(uint32_t crc, std::string_view bytes);
// The CRC text: upper-case hexadecimal without leading zeros ("0" for 0).
std::string CrcText(uint32_t crc);

// Reads the file in blocks of 4096 bytes, shows the progress on the status
// screen and sends a keep-alive after every full block; crc gets the text.
void FileCrc32(RunLog& log, const KeepAlive& keepAlive, std::string_view file, std::string& crc);

}  // namespace requests
