// Fixture writers for the files the programs read: SETUP.ZOV records, the
// FrontDoor/InterMail binary setup file, the McMail keyword file, the index
// files (FILES.ZOV, DIRS.ZOV, CD_VOL/CD_DIR lists, VOLUMES.ZOV) and the node
// record files.  All paths are host paths.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/index_records.h"
#include "formats/node_records.h"
#include "formats/setup_record.h"
#include "formats/volume_line.h"

namespace testsupport {

// ---------------------------------------------------------------- SETUP.ZOV
// Builds one SetupRecord.  Text setters fit the value to the field, padded
// with the builder's pad character (blank by default, NUL on request).
class SetupZovBuilder {
 public:
  explicit SetupZovBuilder(int16_t task = 1, char pad = ' ');

  SetupZovBuilder& Task(int16_t task);
  SetupZovBuilder& Hit(bool enabled, std::string_view listFile);
  SetupZovBuilder& LogFile(std::string_view v);
  SetupZovBuilder& ZoneDirList(std::string_view v);
  SetupZovBuilder& SecuredZoneDirList(std::string_view v);
  SetupZovBuilder& TrailerFile(std::string_view v);
  SetupZovBuilder& CopyCdFiles(bool on, std::string_view workDir);
  SetupZovBuilder& CdDrive(int slot, std::string_view drive);  // slot 0-9, "E:"
  SetupZovBuilder& ContinueAfterRefusal(bool on);
  SetupZovBuilder& WorkDriveKeepFree(int32_t bytes);
  SetupZovBuilder& SecuredInboundList(std::string_view v);
  SetupZovBuilder& InboundList(std::string_view v);
  SetupZovBuilder& MagicList(std::string_view v);
  SetupZovBuilder& SecuredMagicList(std::string_view v);
  SetupZovBuilder& SpeedWindowFile(std::string_view v);
  SetupZovBuilder& SysopName(std::string_view v);
  SetupZovBuilder& SystemName(std::string_view v);
  SetupZovBuilder& OwnAkaCount(int16_t n);
  SetupZovBuilder& KeepAliveSeconds(int16_t s);
  SetupZovBuilder& NewCallerFilesList(bool on);
  SetupZovBuilder& MinimumSpeed(int16_t bps);
  SetupZovBuilder& Limits(int16_t callsPerDay, int16_t minutesPerCall, int16_t minutesPerDay,
                          int32_t kbPerCall, int32_t kbPerDay, int16_t filesPerCall,
                          int16_t filesPerDay);
  SetupZovBuilder& SecuredLinksLimits(bool on);
  SetupZovBuilder& ComPort(int16_t port);
  SetupZovBuilder& NewCallerTic(bool on);
  SetupZovBuilder& HelpFile(std::string_view v);
  SetupZovBuilder& SendHelpToNewCallers(bool on);
  SetupZovBuilder& LogLevel(int16_t level);
  SetupZovBuilder& SysopCopy(bool on);
  SetupZovBuilder& NewCallerCrc(bool on);
  SetupZovBuilder& OfflineMode(int16_t mode);
  SetupZovBuilder& HoldDir(std::string_view v);
  SetupZovBuilder& AgeLimitDays(int16_t days);
  SetupZovBuilder& Allowance(std::string_view check, int16_t threshold, int16_t divisor);
  SetupZovBuilder& TimeSlice(int16_t value);
  SetupZovBuilder& MaxCost(int16_t value);

  // Direct access for anything the setters do not cover.
  formats::SetupRecord& Record() { return record_; }
  const formats::SetupRecord& Record() const { return record_; }
  std::array<uint8_t, formats::SetupRecord::kSize> Bytes() const { return record_.Bytes(); }

 private:
  std::string Text(std::string_view v, size_t width) const;
  formats::SetupRecord record_;
  char pad_;
};

// The records one after the other, nothing between them.
std::vector<uint8_t> SetupZovBytes(const std::vector<formats::SetupRecord>& records);
void WriteSetupZov(const std::string& path, const std::vector<formats::SetupRecord>& records);
void WriteSetupZov(const std::string& path, const std::vector<SetupZovBuilder>& records);

// --------------------------------------------- SETUP.FD (FrontDoor) / FD.SYS
// The binary mailer setup file with the values at their 1-based positions,
// each text followed by a NUL.  Everything else is the fill byte.
class FdSetupBuilder {
 public:
  FdSetupBuilder();

  FdSetupBuilder& SystemDir(std::string_view v);
  FdSetupBuilder& NetmailDir(std::string_view v);
  FdSetupBuilder& SemaphoreDir(std::string_view v);
  FdSetupBuilder& InboundDir(std::string_view v);
  FdSetupBuilder& InboundDir2(std::string_view v);
  FdSetupBuilder& SysopName(std::string_view v);
  // The raw policy byte: 9 accept all, 12 listed only, 10 refuse.
  FdSetupBuilder& RequestPolicy(uint8_t code);
  // Appends the next entry of the address table (entry 1 is the main address).
  FdSetupBuilder& Address(uint16_t zone, uint16_t net, uint16_t node, uint16_t point = 0);
  // Raw bytes at a 1-based position (for texts without a NUL, garbage after
  // a NUL, ...); applied after the named values.
  FdSetupBuilder& Raw(int64_t position, std::string_view bytes);
  FdSetupBuilder& Fill(uint8_t byte);  // default 0
  FdSetupBuilder& Size(size_t bytes);  // default 10240; grows to fit what is set

  std::vector<uint8_t> Bytes() const;
  void Write(const std::string& path) const;

 private:
  struct Put {
    int64_t position;
    std::string bytes;
  };
  std::vector<Put> texts_;  // named texts (with their NUL)
  std::vector<Put> raw_;
  std::vector<std::array<uint16_t, 4>> addresses_;
  int policy_ = -1;
  uint8_t fill_ = 0;
  size_t size_ = 10240;
  FdSetupBuilder& SetText(int64_t position, std::string_view v);
};

// ------------------------------------------------------------- MCMAIL<task>.cfg
// Keyword lines, CR LF after each.
class McMailCfgBuilder {
 public:
  McMailCfgBuilder& Line(std::string_view raw);
  McMailCfgBuilder& Keyword(std::string_view keyword, std::string_view value);
  McMailCfgBuilder& Semaphore(std::string_view v) { return Keyword("SEMAPHORE", v); }
  McMailCfgBuilder& Netmail(std::string_view v) { return Keyword("NETMAIL", v); }
  McMailCfgBuilder& Inbound(std::string_view v) { return Keyword("INBOUND", v); }
  McMailCfgBuilder& SecureInbound(std::string_view v) { return Keyword("SECUREINBOUND", v); }
  McMailCfgBuilder& Sysop(std::string_view v) { return Keyword("SYSOP", v); }
  McMailCfgBuilder& Aka(std::string_view v) { return Keyword("AKA", v); }
  McMailCfgBuilder& Comment(std::string_view v) { return Line(";" + std::string(v)); }

  std::string Text() const;
  void Write(const std::string& path) const;

 private:
  std::string text_;
};
// "MCMAIL" + task + ".cfg"
std::string McMailCfgName(std::string_view taskText);

// ------------------------------------------------------------------- index files
struct FileEntry {
  std::string name;         // "README.TXT"
  int16_t directoryNumber;  // 1-based
};

// The records of a file list: sorted by their 12 name bytes (unsigned, stable)
// unless `sort` is false, with the terminator unless `terminator` is false.
std::vector<uint8_t> FileListBytes(const std::vector<FileEntry>& files, bool sort = true,
                                   bool terminator = true);
void WriteFileList(const std::string& path, const std::vector<FileEntry>& files, bool sort = true,
                   bool terminator = true);

struct DirEntry {
  std::string path;  // "C:\FILES\" (padded to 64)
  formats::DirectoryClass directoryClass = formats::DirectoryClass::Unrestricted;
  std::string text;            // verifier / address text
  int16_t sequenceNumber = 0;  // 0: the record's own number
};

std::vector<uint8_t> DirListBytes(const std::vector<DirEntry>& dirs);
void WriteDirList(const std::string& path, const std::vector<DirEntry>& dirs);
// The directory list of plain entries for these paths, numbered in order (the
// CD_DIR list a disc walk writes).
std::vector<uint8_t> DirListBytesFor(const std::vector<std::string>& paths);
// The whole records of a directory list (DIRS.ZOV, CD_DIR...) at a host path.
std::vector<formats::DirectoryRecord> ReadDirList(const std::string& path);

// CD_VOL<hex>.ZOV / CD_DIR<hex>.ZOV in a data directory (host path).
void WriteCdVol(const std::string& dataDir, int32_t volume, const std::vector<FileEntry>& files);
void WriteCdDir(const std::string& dataDir, int32_t volume, const std::vector<DirEntry>& dirs);

// VOLUMES.ZOV: each line's 50 characters and CR LF.
std::string VolumesText(const std::vector<formats::VolumeLine>& lines);
void WriteVolumes(const std::string& path, const std::vector<formats::VolumeLine>& lines);

// ------------------------------------------------------------- node records
void WriteAllNodes(const std::string& path, const std::vector<formats::NodeStatsRecord>& records);
std::vector<formats::NodeStatsRecord> ReadAllNodes(const std::string& path);
void WriteMesamis(const std::string& path, const std::vector<formats::NodeLimitRecord>& records);

}  // namespace testsupport
