// The command interpreter's DIR and COPY, done in process.
#include "platform/shell.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dir.h"
#include "platform/file.h"
#include "platform/internal.h"
#include "platform/path.h"
#include "platform/testing.h"
#include "platform/trace.h"

namespace platform {
namespace {

bool& Available() {
  static bool available = true;
  return available;
}

internal::ResetRegistrar reset([] { Available() = true; });

// 1234567 -> "1,234,567"
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the number of digits left is a multiple of three: with seven
    // digits, before the second (six left) and the fifth (three left).
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Text wider than the column is returned whole, never cut, so a long value pushes the rest of the
// line to the right.
std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string LeftAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// One entry line: name and extension columns, size or <DIR>, date and time.
std::string EntryLine(const FindEntry& e, uint32_t stamp) {
  std::string base = e.name, ext;
  size_t dot = e.name.find('.');
  if (dot != std::string::npos) {
    base = e.name.substr(0, dot);
    ext = e.name.substr(dot + 1);
  }
  // Both forms fill 14 columns, which keeps the dates aligned.
  std::string size = e.attr & kAttrDirectory ? " <DIR>        " : RightAligned(Grouped(e.size), 14);
  // The stamp has the DOS date in its high word and the time in its low word. Years count from
  // 1980, so a stored 44 becomes (44 + 80) % 100 = 24. Hour 0 prints as 12 with "a", hour 13 as 1
  // with "p".
  unsigned date = stamp >> 16, time = stamp & 0xFFFF;
  unsigned hour = time >> 11, minute = (time >> 5) & 63;
  char when[32];
  std::snprintf(when, sizeof when, "%02u-%02u-%02u  %2u:%02u%c", (date >> 5) & 15, date & 31,
                ((date >> 9) + 80) % 100, hour % 12 == 0 ? 12 : hour % 12, minute,
                hour < 12 ? 'a' : 'p');
  return LeftAligned(base, 8) + " " + LeftAligned(ext, 3) + size + " " + when;
}

// Only the drive letter of the specification counts. DirCommand lists the root of that drive
// whatever directory follows the colon.
char DriveOfSpec(std::string_view spec) {
  if (spec.size() >= 2 && spec[1] == ':') return internal::AsciiUpper(spec[0]);
  return internal::CurrentDriveLetter();
}

// Compares device and inode, so two different spellings or links that lead to one file are
// recognised. A target that does not exist yet fails stat and counts as different.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool Copy(std::string_view src, std::string_view dst) {
  internal::Location from = internal::ParseLocation(src);
  // Copies exactly one file: a source with wildcards, or one that names only a root, is refused.
  if (from.parts.empty() || internal::HasWildcard(from.parts.back())) return false;
  std::string fromHost = internal::ResolveLocation(from, false, std::string(src));

  // The target is a file, or a directory (a drive alone: its current
  // directory) that takes the source's name.
  internal::Location to = internal::ParseLocation(dst);
  // Reading the last character requires a non-empty target, which CopyCommand checks before
  // calling.
  bool intoDir = dst.back() == ':' || dst.back() == '\\' || dst.back() == '/';
  if (!intoDir) {
    struct stat st;
    auto existing = TryResolveHost(dst);
    intoDir = existing && ::stat(existing->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  // Copying X.TXT to an existing directory C:\OUT thus writes C:\OUT\X.TXT.
  if (intoDir) to.parts.push_back(from.parts.back());
  std::string toHost = internal::ResolveLocation(to, true, std::string(dst));
  // Tested before either file is opened, so copying a file onto itself returns false and leaves it
  // untouched.
  if (SameFile(fromHost, toHost)) return false;

  // The source is opened first, so a failure here happens before the target is touched.
  File in = File::Open(fromHost, {Mode::Binary, Access::Read, Share::DenyWrite});
  File out = File::Open(toHost, {Mode::Output, Access::Default, Share::DenyAll});
  int64_t size = in.Lof();
  std::vector<uint8_t> buf(1 << 16);
  // Reads in blocks of 64 KB: 150000 bytes go as 65536, 65536 and 18928. ReadAt counts positions
  // from 1, hence at + 1. The exit on an empty read prevents an endless loop if less data arrives
  // than the length promised.
  for (int64_t at = 0; at < size;) {
    size_t want = size_t(std::min<int64_t>(int64_t(buf.size()), size - at));
    size_t got = in.ReadAt(at + 1, std::span<uint8_t>(buf.data(), want));
    if (got == 0) break;
    out.Print(std::string_view(reinterpret_cast<const char*>(buf.data()), got));
    at += int64_t(got);
  }
  // Comes after the last write, since writing would otherwise replace the copied time.
  out.SetDateTime(in.GetDateTime());
  return true;
}

}  // namespace

bool ShellAvailable() { return Available(); }

std::string RootListing(char drive) {
  std::string spec = std::string(1, drive) + ":\\";
  DriveSpec d = internal::ReadyDrive(drive, spec);
  internal::DosMedia media = internal::ReadDosMedia(d.hostRoot);
  std::vector<FindEntry> entries =
      internal::CollectEntries(d.hostRoot, d, "*.*", kAttrDirectory, true);
  // Sorting by name makes the listing independent of the order in which the host returns its
  // entries.
  std::sort(entries.begin(), entries.end(),
            [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });

  const std::string kEnd = "\r\n";
  std::string out = kEnd;
  out += media.label.empty() ? " Volume has no label" : " Volume label is " + media.label;
  out += kEnd;
  if (!d.cdrom || d.mediaId) {
    char serial[48];
    std::snprintf(serial, sizeof serial, " Volume Serial Number is %04X-%04X",
                  unsigned(media.serial >> 16), unsigned(media.serial & 0xFFFF));
    out += serial + kEnd;
  }
  out += " Directory of \\" + kEnd + kEnd;
  int64_t files = 0, bytes = 0;
  for (const auto& e : entries) {
    // A date set for the medium replaces the stamp of every entry in the listing.
    uint32_t stamp =
        media.date ? DosDateTimeFromUnix(*media.date) : uint32_t(e.date) << 16 | e.time;
    out += EntryLine(e, stamp) + kEnd;
    if (!(e.attr & kAttrDirectory)) {
      ++files;
      bytes += e.size;
    }
  }
  // An unset free size counts as 0, and larger values are capped at 2,147,483,647.
  int64_t freeBytes = d.cdrom ? 0 : std::clamp<int64_t>(d.freeBytes.value_or(0), 0, 0x7FFFFFFF);
  out += RightAligned(std::to_string(files), 9) + " file(s)" + RightAligned(Grouped(bytes), 15) +
         " bytes" + kEnd;
  out += RightAligned(Grouped(freeBytes), 32) + " bytes free" + kEnd;
  return out;
}

void DirCommand(std::string_view dirSpec, std::string_view redirectFile) {
  Trace("dir " + std::string(dirSpec) + " " + std::string(redirectFile));
  // In this case the redirect file is not created or changed at all.
  if (!ShellAvailable()) return;
  std::string text;
  try {
    text = RootListing(DriveOfSpec(dirSpec));
  } catch (const DosError&) {
    text.clear();  // the redirect file stays empty
  }
  try {
    // Opened even when the listing failed. Errors here are swallowed as well, so the caller learns
    // the outcome only from the file.
    File f = File::Open(redirectFile, {Mode::Output, Access::Default, Share::DenyWrite});
    if (!text.empty()) f.Print(text);
  } catch (const DosError&) {
  }
}

bool CopyCommand(std::string_view src, std::string_view dst) {
  bool ok = false;
  if (ShellAvailable() && !src.empty() && !dst.empty()) {
    try {
      ok = Copy(src, dst);
    } catch (const DosError&) {
      ok = false;
    }
  }
  // Traced last so that the line carries the result; refusals and DOS errors both show as fail.
  Trace("copy " + std::string(src) + " " + std::string(dst) + (ok ? " ok" : " fail"));
  return ok;
}

namespace testing {
void SetShellAvailable(bool available) { Available() = available; }
}  // namespace testing

}  // namespace platform
