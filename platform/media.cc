// Media ids from a drive's ".dosmedia", CD-ROM and RAM-disk queries, disc
// changes.
#include "platform/media.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/internal.h"
#include "platform/trace.h"

namespace platform {
namespace {

// Answers media-id queries from a small key=value text in the root of a drive's host directory,
// and changes which directory stands behind a drive letter. Reads and writes both go through
// AnsweringDrive, which picks the drive or refuses; ReadDosMedia then parses the text, while
// WriteMediaId replaces it whole through a temporary name. InsertDisc and EjectDisc alter the
// shared drive table in place, so later queries see the new root or the not-ready state.
constexpr const char* kMediaFile = ".dosmedia";

// Text longer than N is cut and no terminator is added: "DATA" in an 11-character field is
// followed by seven blanks.
template <size_t N>
std::array<char, N> Padded(std::string_view text) {
  std::array<char, N> out;
  out.fill(' ');
  std::copy_n(text.begin(), std::min(N, text.size()), out.begin());
  return out;
}

// Trailing NULs go as well as blanks, so a zero-filled field becomes an empty string.
template <size_t N>
std::string Trimmed(const std::array<char, N>& field) {
  std::string s(field.begin(), field.end());
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The drive a media-id query addresses, if it answers at all.
const DriveSpec* AnsweringDrive(int drive, bool forWrite) {
  // Drive 3 gives 'A' + 3 - 1 = 'C'; the letter is not used until the range check below has
  // passed.
  char letter = drive == 0 ? internal::CurrentDriveLetter() : char('A' + drive - 1);
  if (drive < 0 || drive > 26) return nullptr;
  try {
    internal::ReadyDrive(letter, "");
  } catch (const DosError&) {
    return nullptr;
  }
  const DriveSpec* d = internal::FindDrive(letter);
  if (d->cdrom && (forWrite || !d->mediaId)) return nullptr;
  if (forWrite && d->readOnly) return nullptr;
  return d;
}

}  // namespace

namespace internal {

// If the file cannot be opened the loop never runs and the defaults stand. A repeated key
// overrides the earlier one.
DosMedia ReadDosMedia(const std::string& hostRoot) {
  DosMedia m;
  std::ifstream in(JoinHost(hostRoot, kMediaFile));
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = AsciiUpper(TrimBlanks(line.substr(0, eq)));
    std::string value = TrimBlanks(line.substr(eq + 1));
    if (key == "SERIAL") {
      m.serial = uint32_t(std::strtoul(value.c_str(), nullptr, 16));
    } else if (key == "LABEL") {
      m.label = value;
    } else if (key == "FSTYPE") {
      m.fsType = value;
    } else if (key == "DATE") {
      std::tm tm{};
      int y, mo, d, h = 0, mi = 0;
      // Three fields are enough: without a time, h and mi stay 0, and with fewer than three the
      // date is left alone.
      if (std::sscanf(value.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) >= 3) {
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        // A negative value makes mktime work out daylight saving for that local time itself.
        tm.tm_isdst = -1;
        m.date = int64_t(std::mktime(&tm));
      }
    }
  }
  return m;
}

}  // namespace internal

// Fields are packed without gaps at offsets 0, 2, 6 and 17, low byte first: serial 0x1A2B3C4D
// becomes 4D 3C 2B 1A. From must keep the same layout.
std::array<uint8_t, 25> MediaIdBlock::Bytes() const {
  std::array<uint8_t, 25> b{};
  b[0] = uint8_t(infoLevel);
  b[1] = uint8_t(infoLevel >> 8);
  for (int i = 0; i < 4; ++i) b[2 + i] = uint8_t(serial >> (8 * i));
  std::copy(label.begin(), label.end(), b.begin() + 6);
  std::copy(fsType.begin(), fsType.end(), b.begin() + 17);
  return b;
}

MediaIdBlock MediaIdBlock::From(std::span<const uint8_t, 25> bytes) {
  MediaIdBlock m;
  m.infoLevel = uint16_t(bytes[0] | bytes[1] << 8);
  m.serial = 0;
  for (int i = 0; i < 4; ++i) m.serial |= uint32_t(bytes[2 + i]) << (8 * i);
  std::copy(bytes.begin() + 6, bytes.begin() + 17, m.label.begin());
  std::copy(bytes.begin() + 17, bytes.begin() + 25, m.fsType.begin());
  return m;
}

bool ReadMediaId(int drive, MediaIdBlock& block) {
  const DriveSpec* d = AnsweringDrive(drive, false);
  if (!d) return false;
  internal::DosMedia m = internal::ReadDosMedia(d->hostRoot);
  block.infoLevel = 0;
  block.serial = m.serial;
  block.label = Padded<11>(m.label.empty() ? "NO NAME" : m.label);
  block.fsType = Padded<8>(m.fsType);
  return true;
}

bool WriteMediaId(int drive, const MediaIdBlock& block) {
  const DriveSpec* d = AnsweringDrive(drive, true);
  if (!d) return false;
  // Keep the lines this call does not set (the listing date).
  std::string path = internal::JoinHost(d->hostRoot, kMediaFile);
  std::ostringstream kept;
  {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      // With no '=' the whole line serves as the key, so such lines are normally kept.
      std::string key = internal::AsciiUpper(internal::TrimBlanks(line.substr(0, line.find('='))));
      if (key != "SERIAL" && key != "LABEL" && key != "FSTYPE") kept << line << "\n";
    }
  }
  char serial[16];
  std::snprintf(serial, sizeof serial, "%08X", unsigned(block.serial));
  std::string text = std::string("serial=") + serial + "\nlabel=" + Trimmed(block.label) +
                     "\nfstype=" + Trimmed(block.fsType) + "\n" + kept.str();
  // The temporary name lies in the same directory, so the rename can replace the old file in one
  // step.
  std::string temp = path + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  // Flushed before the rename, so the final name does not come to refer to unwritten data.
  ok = ok && ::fsync(fd) == 0;
  // The close comes first in the expression so that the descriptor is released even after a failed
  // write.
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// The lowest letter wins, not the first entry: with E listed before D the answer is 68, 'D'.
int FirstCdromDrive() {
  int best = 0;
  for (const DriveSpec& d : Cfg().drives)
    if (d.cdrom && (best == 0 || d.letter < best)) best = static_cast<unsigned char>(d.letter);
  return best;
}

int RamDiskLetter() {
  int best = 0;
  for (const DriveSpec& d : Cfg().drives)
    if (d.ramdisk && (best == 0 || d.letter < best)) best = static_cast<unsigned char>(d.letter);
  return best;
}

void InsertDisc(char drive, const std::string& hostDir) {
  std::string dir = hostDir;
  if (dir.empty() || dir[0] != '/') {
    char buf[PATH_MAX];
    // An empty hostDir also lands here and becomes the current directory, once the trailing slash
    // is stripped.
    if (getcwd(buf, sizeof buf)) dir = internal::JoinHost(buf, dir);
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  DriveSpec* d = internal::FindDrive(drive);
  if (!d) {
    DriveSpec added;
    added.letter = internal::AsciiUpper(drive);
    added.cdrom = true;
    internal::MutableCfg().drives.push_back(added);
    // Taken after the push_back, which may move the vector's elements.
    d = &internal::MutableCfg().drives.back();
  }
  d->hostRoot = dir;
  d->notReady = false;
  internal::SetDriveCwd(d->letter, {});
  Trace(std::string("disc ") + d->letter + ": " + dir);
}

void EjectDisc(char drive) {
  DriveSpec* d = internal::FindDrive(drive);
  if (!d) return;
  d->notReady = true;
  internal::SetDriveCwd(d->letter, {});
  Trace(std::string("eject ") + d->letter + ":");
}

}  // namespace platform
