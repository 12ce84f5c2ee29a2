/*
 * Builds the byte images of set-up, index and node record files and writes them to host paths.
 * SetupZovBuilder stores each value straight into a record, FdSetupBuilder keeps positions and
 * values and lays them out only in Bytes, and McMailCfgBuilder appends lines to a text. The list
 * and node functions join records without gaps, and a few readers split such files back into
 * records. Writing ends in WriteFileBytes or WriteFileText, which create parent directories and
 * replace an existing file.
 */
#include "support/fixtures.h"

#include <algorithm>

#include "formats/field.h"
#include "formats/mailer_setup.h"
#include "support/files.h"

namespace testsupport {

using formats::Fit;

// ---------------------------------------------------------------- SETUP.ZOV

SetupZovBuilder::SetupZovBuilder(int16_t task, char pad) : pad_(pad) { record_.taskNumber = task; }

// The pad character is fixed at construction, so the text setters of one builder all pad alike;
// fields that are not set keep what SetupRecord gives them.
std::string SetupZovBuilder::Text(std::string_view v, size_t width) const {
  return Fit(v, width, pad_);
}

SetupZovBuilder& SetupZovBuilder::Task(int16_t task) {
  record_.taskNumber = task;
  return *this;
}
// This field takes 78 characters, two fewer than the 80 of the log and trailer names.
SetupZovBuilder& SetupZovBuilder::Hit(bool enabled, std::string_view listFile) {
  record_.hitEnabled = enabled ? 1 : 0;
  record_.hitListFile = Text(listFile, 78);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::LogFile(std::string_view v) {
  record_.logFile = Text(v, 80);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::ZoneDirList(std::string_view v) {
  record_.zoneDirList = Text(v, 80);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::SecuredZoneDirList(std::string_view v) {
  record_.securedZoneDirList = Text(v, 80);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::TrailerFile(std::string_view v) {
  record_.trailerFile = Text(v, 80);
  return *this;
}
// The work directory is stored even when copying is off, so an empty text replaces a directory set
// earlier.
SetupZovBuilder& SetupZovBuilder::CopyCdFiles(bool on, std::string_view workDir) {
  record_.copyCdFiles = on ? 1 : 0;
  record_.workDir = Text(workDir, 64);
  return *this;
}
// A slot outside 0 to kCdDriveSlots - 1 is ignored without an error and the record stays as it
// was.
SetupZovBuilder& SetupZovBuilder::CdDrive(int slot, std::string_view drive) {
  if (slot >= 0 && slot < formats::SetupRecord::kCdDriveSlots)
    record_.cdDrives[slot] = Text(drive, 2);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::ContinueAfterRefusal(bool on) {
  record_.continueAfterRefusal = on ? 1 : 0;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::WorkDriveKeepFree(int32_t bytes) {
  record_.workDriveKeepFree = bytes;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::SecuredInboundList(std::string_view v) {
  record_.securedInboundList = Text(v, 80);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::InboundList(std::string_view v) {
  record_.inboundList = Text(v, 80);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::MagicList(std::string_view v) {
  record_.magicList = Text(v, 80);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::SecuredMagicList(std::string_view v) {
  record_.securedMagicList = Text(v, 80);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::SpeedWindowFile(std::string_view v) {
  record_.speedWindowFile = Text(v, 80);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::SysopName(std::string_view v) {
  record_.sysopName = Text(v, 80);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::SystemName(std::string_view v) {
  record_.systemName = Text(v, 80);
  return *this;
}
// Numbers are stored as given, with no range check, so a negative count reaches the record too.
SetupZovBuilder& SetupZovBuilder::OwnAkaCount(int16_t n) {
  record_.ownAkaCount = n;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::KeepAliveSeconds(int16_t s) {
  record_.keepAliveSeconds = s;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::NewCallerFilesList(bool on) {
  record_.newCallerFilesList = on ? 1 : 0;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::MinimumSpeed(int16_t bps) {
  record_.minimumSpeed = bps;
  return *this;
}
// Sets all seven limits at once, so a second call replaces every value of the first; a single
// limit can be changed through Record().
SetupZovBuilder& SetupZovBuilder::Limits(int16_t callsPerDay, int16_t minutesPerCall,
                                         int16_t minutesPerDay, int32_t kbPerCall, int32_t kbPerDay,
                                         int16_t filesPerCall, int16_t filesPerDay) {
  record_.callsPerDay = callsPerDay;
  record_.minutesPerCall = minutesPerCall;
  record_.minutesPerDay = minutesPerDay;
  record_.kbPerCall = kbPerCall;
  record_.kbPerDay = kbPerDay;
  record_.filesPerCall = filesPerCall;
  record_.filesPerDay = filesPerDay;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::SecuredLinksLimits(bool on) {
  record_.securedLinksLimits = on ? 1 : 0;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::ComPort(int16_t port) {
  record_.comPort = port;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::NewCallerTic(bool on) {
  record_.newCallerTic = on ? 1 : 0;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::HelpFile(std::string_view v) {
  record_.helpFile = Text(v, 64);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::SendHelpToNewCallers(bool on) {
  record_.sendHelpToNewCallers = on ? 1 : 0;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::LogLevel(int16_t level) {
  record_.logLevel = level;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::SysopCopy(bool on) {
  record_.sysopCopy = on ? 1 : 0;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::NewCallerCrc(bool on) {
  record_.newCallerCrc = on ? 1 : 0;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::OfflineMode(int16_t mode) {
  record_.offlineMode = mode;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::HoldDir(std::string_view v) {
  record_.holdDir = Text(v, 64);
  return *this;
}
SetupZovBuilder& SetupZovBuilder::AgeLimitDays(int16_t days) {
  record_.ageLimitDays = days;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::Allowance(std::string_view check, int16_t threshold,
                                            int16_t divisor) {
  record_.allowanceCheck = Text(check, 1);
  record_.allowanceThreshold = threshold;
  record_.allowanceDivisor = divisor;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::TimeSlice(int16_t value) {
  record_.timeSlice = value;
  return *this;
}
SetupZovBuilder& SetupZovBuilder::MaxCost(int16_t value) {
  record_.maxCost = value;
  return *this;
}

// Adds no header, count or terminator, so an empty vector gives no bytes.
std::vector<uint8_t> SetupZovBytes(const std::vector<formats::SetupRecord>& records) {
  std::vector<uint8_t> out;
  for (const auto& r : records) {
    auto bytes = r.Bytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

void WriteSetupZov(const std::string& path, const std::vector<formats::SetupRecord>& records) {
  WriteFileBytes(path, SetupZovBytes(records));
}

// Takes the record out of each builder and hands the plain records to the overload above.
void WriteSetupZov(const std::string& path, const std::vector<SetupZovBuilder>& records) {
  std::vector<formats::SetupRecord> plain;
  for (const auto& b : records) plain.push_back(b.Record());
  WriteSetupZov(path, plain);
}

// ------------------------------------------------------------ SETUP.FD / FD.SYS

namespace ms = formats::mailer_setup;

FdSetupBuilder::FdSetupBuilder() = default;

// Replaces an earlier text at the same position instead of writing over it. Otherwise "ABCDE"
// followed by "XY" would leave "XY", NUL, "DE", NUL in the file, and the longer text would still
// count towards the size.
FdSetupBuilder& FdSetupBuilder::SetText(int64_t position, std::string_view v) {
  texts_.erase(std::remove_if(texts_.begin(), texts_.end(),
                              [&](const Put& p) { return p.position == position; }),
               texts_.end());
  // The NUL is part of the stored bytes, so Bytes makes room for it as well.
  texts_.push_back({position, std::string(v) + '\0'});
  return *this;
}

FdSetupBuilder& FdSetupBuilder::SystemDir(std::string_view v) { return SetText(ms::kSystemDir, v); }
FdSetupBuilder& FdSetupBuilder::NetmailDir(std::string_view v) {
  return SetText(ms::kNetmailDir, v);
}
FdSetupBuilder& FdSetupBuilder::SemaphoreDir(std::string_view v) {
  return SetText(ms::kSemaphoreDir, v);
}
FdSetupBuilder& FdSetupBuilder::InboundDir(std::string_view v) {
  return SetText(ms::kInboundDir, v);
}
FdSetupBuilder& FdSetupBuilder::InboundDir2(std::string_view v) {
  return SetText(ms::kInboundDir2, v);
}
FdSetupBuilder& FdSetupBuilder::SysopName(std::string_view v) { return SetText(ms::kSysopName, v); }
// The member is an int with -1 for not set, so any byte code, 0 included, can be written.
FdSetupBuilder& FdSetupBuilder::RequestPolicy(uint8_t code) {
  policy_ = code;
  return *this;
}
FdSetupBuilder& FdSetupBuilder::Address(uint16_t zone, uint16_t net, uint16_t node,
                                        uint16_t point) {
  // Unlike the named texts, a second call adds an entry and does not replace the first.
  addresses_.push_back({zone, net, node, point});
  return *this;
}
// Kept in call order without replacing, so where two overlap the later one wins. No NUL is added.
FdSetupBuilder& FdSetupBuilder::Raw(int64_t position, std::string_view bytes) {
  raw_.push_back({position, std::string(bytes)});
  return *this;
}
FdSetupBuilder& FdSetupBuilder::Fill(uint8_t byte) {
  fill_ = byte;
  return *this;
}
FdSetupBuilder& FdSetupBuilder::Size(size_t bytes) {
  size_ = bytes;
  return *this;
}

// Works in two passes: the size is first raised until the texts, raw entries and addresses fit,
// then the values are written over the fill in the order texts, policy, addresses, raw. The
// builder itself is not changed, so more can be set and Bytes called again.
std::vector<uint8_t> FdSetupBuilder::Bytes() const {
  size_t size = size_;
  auto grow = [&](int64_t position, size_t length) {
    // Positions count from 1: 4 bytes at position 101 take offsets 100 to 103 and need a size of
    // 104. A position must be at least 1, as the cast would turn -1 into a huge number.
    size = std::max(size, static_cast<size_t>(position - 1) + length);
  };
  for (const auto& t : texts_) grow(t.position, t.bytes.size());
  for (const auto& r : raw_) grow(r.position, r.bytes.size());
  // Measuring the last entry covers the earlier ones as long as AddressPosition rises with the
  // entry number. The 8 bytes are four 16-bit words.
  if (!addresses_.empty()) grow(ms::AddressPosition(static_cast<int>(addresses_.size())), 8);
  std::vector<uint8_t> out(size, fill_);
  auto put = [&](int64_t position, std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
      out[static_cast<size_t>(position - 1) + i] = static_cast<uint8_t>(bytes[i]);
  };
  for (const auto& t : texts_) put(t.position, t.bytes);
  if (policy_ >= 0) out[ms::kRequestPolicy - 1] = static_cast<uint8_t>(policy_);
  for (size_t i = 0; i < addresses_.size(); ++i) {
    // AddressPosition takes an entry number counted from 1 and gives a position counted from 1, so
    // the index needs + 1 and the result - 1.
    size_t at = static_cast<size_t>(ms::AddressPosition(static_cast<int>(i) + 1) - 1);
    for (int w = 0; w < 4; ++w) {
      // Low byte first: net 5020 is 0x139C and is written as 9C 13.
      out[at + 2 * w] = static_cast<uint8_t>(addresses_[i][w] & 0xFF);
      out[at + 2 * w + 1] = static_cast<uint8_t>(addresses_[i][w] >> 8);
    }
  }
  for (const auto& r : raw_) put(r.position, r.bytes);
  return out;
}

void FdSetupBuilder::Write(const std::string& path) const { WriteFileBytes(path, Bytes()); }

// ----------------------------------------------------------------- McMail

McMailCfgBuilder& McMailCfgBuilder::Line(std::string_view raw) {
  // The line end is added here, so the text passed in should carry none.
  text_ += std::string(raw) + "\r\n";
  return *this;
}

// An empty value leaves the keyword followed by one blank.
McMailCfgBuilder& McMailCfgBuilder::Keyword(std::string_view keyword, std::string_view value) {
  return Line(std::string(keyword) + " " + std::string(value));
}

std::string McMailCfgBuilder::Text() const { return text_; }

void McMailCfgBuilder::Write(const std::string& path) const { WriteFileText(path, text_); }

// The task text is used without padding: "1" gives MCMAIL1.cfg, "01" gives MCMAIL01.cfg.
std::string McMailCfgName(std::string_view taskText) {
  return "MCMAIL" + std::string(taskText) + ".cfg";
}

// ------------------------------------------------------------- index files

std::vector<uint8_t> FileListBytes(const std::vector<FileEntry>& files, bool sort,
                                   bool terminator) {
  // Names become records before the sort, so the order follows the stored name bytes and not the
  // text passed in.
  std::vector<formats::FileListRecord> records;
  for (const auto& f : files)
    records.push_back(formats::FileListRecord::Make(f.name, f.directoryNumber));
  if (sort) {
    // Plain char may be signed, which would put bytes from 0x80 up before the letters, hence the
    // unsigned comparison. The stable sort keeps entries of the same name in the caller's order.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
      return std::lexicographical_compare(
          a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
          [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
    });
  }
  // Added after the sort so that it stays last whatever its bytes; with no files the list is the
  // terminator alone.
  if (terminator) records.push_back(formats::FileListRecord::Terminator());
  std::vector<uint8_t> out;
  for (const auto& r : records) {
    auto b = r.Bytes();
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

void WriteFileList(const std::string& path, const std::vector<FileEntry>& files, bool sort,
                   bool terminator) {
  WriteFileBytes(path, FileListBytes(files, sort, terminator));
}

// The counter moves on for an entry with its own number too: sequence numbers 0, 7, 0 are written
// as 1, 7, 3. Unlike a file list, no terminator follows.
std::vector<uint8_t> DirListBytes(const std::vector<DirEntry>& dirs) {
  std::vector<uint8_t> out;
  int16_t number = 0;
  for (const auto& d : dirs) {
    ++number;
    auto r = formats::DirectoryRecord::Make(d.path, d.sequenceNumber ? d.sequenceNumber : number,
                                            d.directoryClass, d.text);
    auto b = r.Bytes();
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// Leaves each sequenceNumber at 0, so DirListBytes numbers the paths from 1.
std::vector<uint8_t> DirListBytesFor(const std::vector<std::string>& paths) {
  std::vector<DirEntry> dirs;
  for (const std::string& p : paths) {
    DirEntry d;
    d.path = p;
    dirs.push_back(d);
  }
  return DirListBytes(dirs);
}

// Stops when less than a whole record is left, so two and a half records give two. A missing file
// gives an empty list.
std::vector<formats::DirectoryRecord> ReadDirList(const std::string& path) {
  constexpr size_t kSize = formats::DirectoryRecord::kSize;
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<formats::DirectoryRecord> out;
  for (size_t i = 0; i + kSize <= bytes.size(); i += kSize)
    out.push_back(formats::DirectoryRecord::Parse(formats::ByteSpan(bytes.data() + i, kSize)));
  return out;
}

void WriteDirList(const std::string& path, const std::vector<DirEntry>& dirs) {
  WriteFileBytes(path, DirListBytes(dirs));
}

// Relies on the defaults of WriteFileList, so the list is sorted and ends with the terminator.
void WriteCdVol(const std::string& dataDir, int32_t volume, const std::vector<FileEntry>& files) {
  WriteFileList(dataDir + "/" + formats::CdVolFileName(volume), files);
}

void WriteCdDir(const std::string& dataDir, int32_t volume, const std::vector<DirEntry>& dirs) {
  WriteDirList(dataDir + "/" + formats::CdDirFileName(volume), dirs);
}

// The last line gets its CR LF as well; no lines give an empty text.
std::string VolumesText(const std::vector<formats::VolumeLine>& lines) {
  std::string text;
  for (const auto& l : lines) text += l.Format() + "\r\n";
  return text;
}

void WriteVolumes(const std::string& path, const std::vector<formats::VolumeLine>& lines) {
  WriteFileText(path, VolumesText(lines));
}

// ------------------------------------------------------------- node records

void WriteAllNodes(const std::string& path, const std::vector<formats::NodeStatsRecord>& records) {
  std::vector<uint8_t> out;
  for (const auto& r : records) {
    auto b = r.Bytes();
    out.insert(out.end(), b.begin(), b.end());
  }
  WriteFileBytes(path, out);
}

std::vector<formats::NodeStatsRecord> ReadAllNodes(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<formats::NodeStatsRecord> records;
  int32_t count =
      formats::RecordCount(static_cast<int64_t>(bytes.size()), formats::NodeStatsRecord::kSize);
  for (int32_t i = 0; i < count; ++i) {
    size_t at = static_cast<size_t>(i) * formats::NodeStatsRecord::kSize;
    // Parse gets the bytes from the record's start to the end of the file, not just one record.
    // The min keeps the offset within the data, because subspan beyond the end is undefined.
    records.push_back(formats::NodeStatsRecord::Parse(
        std::span<const uint8_t>(bytes).subspan(std::min(at, bytes.size()))));
  }
  return records;
}

// Records are joined with no header or terminator, so an empty vector writes an empty file.
void WriteMesamis(const std::string& path, const std::vector<formats::NodeLimitRecord>& records) {
  std::vector<uint8_t> out;
  for (const auto& r : records) {
    auto b = r.Bytes();
    out.insert(out.end(), b.begin(), b.end());
  }
  WriteFileBytes(path, out);
}

}  // namespace testsupport
