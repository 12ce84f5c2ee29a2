// Files opened in the modes the programs name, with DOS sharing enforced
// between processes (open file description locks on bytes past any DOS file
// size; a refused open retries three times one tick apart, then raises 70).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Mode {
  Input,   // text lines; missing file -> 53
  Output,  // text; creates or empties (only after the sharing check passed)
  Append,  // text; creates when missing; every Print is one write(2), which
           // writes over a 1Ah that ends the file (the end mark DOS tools leave)
  Random,  // fixed records of recLen bytes, numbered from 1
  Binary,  // byte positions from 1; a write open creates but never truncates
};
enum class Access { Default, Read, Write, ReadWrite };
// Compat is an open without a sharing clause; it behaves as DenyNone.
enum class Share { Compat, DenyNone, DenyWrite, DenyRead, DenyAll };

struct OpenSpec {
  Mode mode = Mode::Input;
  Access access = Access::Default;  // Default: Input/Binary read, Output/Append write,
                                    // Random read+write (a missing file is created);
                                    // Random with Access::Read on a missing file -> 53
  Share share = Share::Compat;
  int recLen = 128;        // Random only
  bool createNew = false;  // Output only: 58 when the file exists already,
                           // so the name is this open's alone
};

// Record count of a fixed-record file: length / recordLength rounded to the
// nearest whole number, a half to the even one; 0 for an empty file or a
// record length below 1; capped at INT32_MAX.
int32_t RecordCountOf(int64_t length, int32_t recordLength);

class File {
 public:
  File();
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  ~File();  // closes
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens a DOS path (host form accepted).  Errors as in dos_error.h: 53, 64,
  // 68, 70 (sharing conflict, or a write on a write-protected drive), 71, 75
  // (read-only file or a cdrom drive opened for writing, a directory), 76.
  static File Open(std::string_view path, const OpenSpec& spec);

  bool IsOpen() const;
  const std::string& Path() const;  // the DOS path it was opened under

  // --- text input: lines end in CR LF, LF alone or CR alone; 1Ah ends the file
  bool Eof();                        // no further line (or only the 1Ah)
  std::string LineInput();           // the next line without its end; past the end -> 62
  std::string InputBytes(size_t n);  // exactly n bytes from the current position; short -> 62
  // Calls line(text) for every line from the current position to the end of
  // the text, the lines LineInput would give, reading large blocks at once.
  void ForEachTextLine(const std::function<void(std::string_view)>& line);

  // --- output and append: one write(2) per call, bytes as given
  void Print(std::string_view bytes);

  // --- random records (1-based).  Get past the end zero-fills, no error.
  void Get(int32_t record, std::span<uint8_t> buffer);
  void Put(int32_t record, std::span<const uint8_t> buffer);
  int32_t RecordCount();  // Lof / recLen rounded to nearest, half to even

  // --- binary byte positions (1-based).  ReadAt zero-fills what lies past the
  // end and returns the number of bytes that were in the file.
  size_t ReadAt(int64_t position, std::span<uint8_t> buffer);
  void WriteAt(int64_t position, std::span<const uint8_t> buffer);
  void Seek(int64_t position);  // next sequential read/write position (1-based)
  int64_t Loc();                // current position (1-based), as BASIC's SEEK()

  int64_t Lof();  // length, including everything written so far
  void Truncate(int64_t length);

  // DOS date and time of the open file: time word in the low 16 bits, date
  // word in the high 16 bits (2-second steps, local time).
  uint32_t GetDateTime();
  void SetDateTime(uint32_t dosDateTime);

  // Region locks (DOS function 5Ch) between processes; wait=true blocks
  // until granted, wait=false raises 70 when another holds the region.
  void LockRegion(int64_t offset, int64_t length, bool wait);
  void UnlockRegion(int64_t offset, int64_t length);

  // A hold on the file for as long as this open lasts: the mark that the
  // program that opened it is running.  An open with write access holds it
  // alone; an open for reading only holds it beside other readers, which is
  // how a test for a holder is made without a window in which the holder
  // could come.  False when another open holds it in a way that excludes
  // this one (then nothing is held).  On a file system without open file
  // description locks every hold is granted.
  bool TryHold();
  // Whether the host path the file was opened under still names this open
  // file (it has been neither deleted nor replaced since).
  bool StillNamed();

  void Flush();
  void Close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A region lock held while the guard lives: taken on construction (waiting
// until granted, errors as LockRegion's), let go when the guard goes away.
// Closing the file lets the lock go as well; the guard then has nothing
// left to do.
class RegionLock {
 public:
  RegionLock(File& file, int64_t offset, int64_t length);
  ~RegionLock();
  RegionLock(const RegionLock&) = delete;
  RegionLock& operator=(const RegionLock&) = delete;

 private:
  File& file_;
  int64_t offset_, length_;
};

// Reads the records 1..count of a random file in order, many records per
// read; each record's bytes are what Get(number) would give (zeros past the
// end of the file).
class RecordBlocks {
 public:
  RecordBlocks(File& file, size_t recLen, int32_t count, int32_t perRead = 64);
  // The next record's bytes, or an empty span after the last.
  std::span<const uint8_t> Next();
  // The number of the record Next gave last.
  int32_t Number() const { return number_; }

 private:
  File& file_;
  size_t recLen_;
  int32_t count_, perRead_;
  int32_t number_ = 0;
  int32_t first_ = 1, held_ = 0;  // the records in block_
  std::vector<uint8_t> block_;
};

// Copies what an open input file holds to an open output file in blocks of
// 4096 bytes, then gives the output the input's DOS date and time.  When the
// date cannot be read or set, both files are closed, the output (at
// outputPath) is deleted and the answer is false.  Read and write failures
// raise their DOS errors.
bool CopyContentsKeepingDate(File& in, File& out, std::string_view outputPath);

// DOS date/time words <-> host time (local time, TZ).
uint32_t DosDateTimeFromUnix(int64_t unixSeconds);
int64_t UnixFromDosDateTime(uint32_t dosDateTime);

}  // namespace platform
