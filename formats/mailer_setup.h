// The fixed positions of the FrontDoor SETUP.FD / InterMail FD.SYS binary
// setup file and readers over it.  Positions are 1-based byte positions in
// the file.  The values are given as they stand; cleaning them and making
// paths absolute is the reading program's (shared/mailer_config).  The
// McMail keyword file is read in mcmail_config.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/field.h"

namespace platform {
class File;
}

namespace formats {

// The front-end mailer a program runs beside: its environment variable and
// its configuration files tell which one.
enum class MailerKind { None, FrontDoor, InterMail, McMail };

// A mailer's environment variable (FD, IM, MCM) counts when it is set and
// not empty.
bool MailerVariableSet(const std::optional<std::string>& value);

namespace mailer_setup {
inline constexpr int64_t kRequestPolicy = 1274;  // 1 byte
inline constexpr int64_t kSystemDir = 9407;      // NUL-terminated texts ...
inline constexpr int64_t kNetmailDir = 9478;
inline constexpr int64_t kSemaphoreDir = 9620;
inline constexpr int64_t kInboundDir = 9691;
inline constexpr int64_t kInboundDir2 = 9762;   // used when the first is too short
inline constexpr int64_t kAddressTable = 9977;  // 8 bytes per address
inline constexpr int64_t kSysopName = 10070;
inline constexpr size_t kFieldWidth = 80;  // the request processor's read width
// Position of address entry i (1-based).
constexpr int64_t AddressPosition(int i) { return kAddressTable + int64_t{8} * (i - 1); }
}  // namespace mailer_setup

// One address-table entry as its four 16-bit little-endian words: zone, net,
// node, point.  Each program decides how a word above 32767 is taken.
struct SetupAddressWords {
  uint16_t zone = 0, net = 0, node = 0, point = 0;
  // The words as signed 16-bit values (what the request processor uses).
  int16_t SignedZone() const { return static_cast<int16_t>(zone); }
  int16_t SignedNet() const { return static_cast<int16_t>(net); }
  int16_t SignedNode() const { return static_cast<int16_t>(node); }
  int16_t SignedPoint() const { return static_cast<int16_t>(point); }
  // True when every word fits 0..32767.
  bool FitsSigned16() const;
};

// The request policy byte: 9 accept all -> 0, 12 listed nodes only -> 1,
// 10 refuse -> 2; any other byte -> 0.
int RequestPolicyFromByte(uint8_t code);

// --- over the whole file held in memory
// The text from `position` up to, not including, the first NUL; a text that
// reaches the end of the data ends there.
std::string SetupZString(ByteSpan file, int64_t position);
// The `width` bytes from `position` (zeros past the end), cut before the
// first NUL.
std::string SetupFixedString(ByteSpan file, int64_t position,
                             size_t width = mailer_setup::kFieldWidth);
uint8_t SetupByte(ByteSpan file, int64_t position);
SetupAddressWords SetupAddress(ByteSpan file, int index);

// --- over an open platform file (binary mode); errors are the file's own.
// Reads to the NUL without a limit; leaves the file position on the NUL (or
// at the end of the file).
std::string ReadSetupZString(platform::File& file, int64_t position);
std::string ReadSetupFixedString(platform::File& file, int64_t position,
                                 size_t width = mailer_setup::kFieldWidth);
uint8_t ReadSetupByte(platform::File& file, int64_t position);
SetupAddressWords ReadSetupAddress(platform::File& file, int index);

// The texts of the file as they stand: each read up to its NUL
// (ReadSetupZString), or, with a width, as ReadSetupFixedString reads it.
struct FdSetupTexts {
  std::string systemDir, netmailDir, semaphoreDir, inboundDir, inboundDir2, sysopName;
};
FdSetupTexts ReadFdSetupTexts(platform::File& file, size_t width = 0);

}  // namespace formats
