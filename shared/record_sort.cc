#include "shared/record_sort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "formats/field.h"
#include "platform/dir.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/kit.h"
#include "platform/media.h"
#include "platform/path.h"
#include "platform/screen.h"
#include "platform/shell.h"

namespace shared {
namespace {

// The in-memory path numbers its index entries in signed 16 bits.
constexpr int32_t kMaxIndexRecords = 32767;
// What the in-memory index may take; beyond it the disk path is offered.
constexpr size_t kMaxIndexBytes = size_t{64} << 20;
// Up to this size the in-memory path reads and writes all records at once.
constexpr size_t kMaxBulkBytes = size_t{16} << 20;

constexpr int kBoxRow = 9;

std::string UpperText(std::string_view text) { return formats::UpperAscii(text); }

// A key that starts before the record, has no bytes, or reaches past the
// record's end cannot be sorted on.
bool KeyFitsRecord(int16_t keyStart, int16_t keyLen, int16_t recLen) {
  return recLen >= 1 && keyStart >= 1 && keyLen >= 1 &&
         int32_t{keyStart} + int32_t{keyLen} - 1 <= int32_t{recLen};
}

// The drive number (1 = A:) a path names, 0 when it names none.
int DriveNumberOf(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = formats::UpperAsciiChar(path[0]);
    if (letter >= 'A' && letter <= 'Z') return letter - 'A' + 1;
  }
  return 0;
}

// The name of the in-memory path's temporary copy: the upper-cased path with
// the extension of its file name replaced by TMP (or .TMP appended).
std::string TemporaryCopyName(std::string_view file) {
  std::string name = UpperText(file);
  size_t nameStart = name.find_last_of(":\\");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  size_t dot = name.find('.', nameStart);
  if (dot == std::string::npos) return name + ".TMP";
  return name.substr(0, dot) + ".TMP";
}

// Whether two DOS paths name the same file.
bool SameFile(std::string_view a, std::string_view b) {
  try {
    return platform::FullDosPath(a) == platform::FullDosPath(b);
  } catch (const platform::DosError&) {
    return UpperText(a) == UpperText(b);
  }
}

void DeleteQuietly(std::string_view path) {
  try {
    platform::Kill(path);
  } catch (const platform::DosError&) {
  }
}

// The index of the in-memory path: the keys side by side, and the record
// numbers in sorted order.
struct KeyIndex {
  size_t keyLen = 0;
  std::vector<uint8_t> keys;   // key of record i at (i - 1) * keyLen
  std::vector<int16_t> order;  // record numbers

  bool Allocate(int32_t records, size_t keyLength) {
    if (records < 1 || records > kMaxIndexRecords) return false;
    const size_t count = static_cast<size_t>(records);
    if (count * (keyLength + sizeof(int16_t)) > kMaxIndexBytes) return false;
    try {
      keyLen = keyLength;
      keys.resize(count * keyLength);
      order.resize(count);
    } catch (const std::bad_alloc&) {
      keys = {};
      order = {};
      return false;
    }
    return true;
  }
  const uint8_t* Key(int16_t record) const {
    return keys.data() + static_cast<size_t>(record - 1) * keyLen;
  }
};

// Up to 8 key bytes from at as one number that orders as the bytes do
// (big-endian, zero-padded).
uint64_t KeyWord(const uint8_t* key, size_t keyLen, size_t at) {
  uint64_t word = 0;
  for (size_t i = at; i < at + 8; ++i) word = word << 8 | (i < keyLen ? key[i] : 0);
  return word;
}

// Sorts the record numbers by their keys, unsigned bytes compared.  Keys of
// up to 16 bytes are compared as two numbers; the comparisons answer as the
// byte comparison would, so the order (of equal keys too) is the same.
void SortIndex(KeyIndex& index) {
  if (index.keyLen <= 16) {
    struct Keyed {
      uint64_t high, low;
      int16_t record;
    };
    std::vector<Keyed> keyed;
    try {
      keyed.resize(index.order.size());
    } catch (const std::bad_alloc&) {
      keyed = {};
    }
    if (keyed.size() == index.order.size()) {
      for (size_t i = 0; i < keyed.size(); ++i) {
        const uint8_t* key = index.Key(index.order[i]);
        keyed[i] = {KeyWord(key, index.keyLen, 0), KeyWord(key, index.keyLen, 8), index.order[i]};
      }
      std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
      });
      for (size_t i = 0; i < keyed.size(); ++i) index.order[i] = keyed[i].record;
      return;
    }
  }
  std::sort(index.order.begin(), index.order.end(), [&index](int16_t a, int16_t b) {
    return std::memcmp(index.Key(a), index.Key(b), index.keyLen) < 0;
  });
}

// Where the key lies in a record, and the record's size, in bytes.
struct RecordLayout {
  size_t recBytes;
  size_t keyOffset;
};

// Copies the file to copyName; false (and no copy left) unless the copy
// arrived whole.
bool MakeWholeCopy(std::string_view file, const std::string& copyName, int32_t size) {
  if (platform::CopyCommand(file, copyName) && platform::FilesTotalSize(copyName) == size)
    return true;
  DeleteQuietly(copyName);
  return false;
}

// Room for all records twice, for the file read at once; false when the
// records are too many bytes for that or the room cannot be had.
bool AllocateBulk(size_t bytes, std::vector<uint8_t>& all, std::vector<uint8_t>& sorted) {
  if (bytes > kMaxBulkBytes) return false;
  try {
    all.resize(bytes);
    sorted.resize(bytes);
  } catch (const std::bad_alloc&) {
    all = {};
    sorted = {};
  }
  return !sorted.empty();
}

// Reads all records of the copy with one read, sorts the index and writes the
// records back in its order with one write.
void SortInBulk(platform::File& copy, platform::File& target, const RecordLayout& layout,
                KeyIndex& index, std::vector<uint8_t>& all, std::vector<uint8_t>& sorted) {
  const size_t count = index.order.size();
  copy.Get(1, all);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(index.keys.data() + i * index.keyLen,
                all.data() + i * layout.recBytes + layout.keyOffset, index.keyLen);
    index.order[i] = static_cast<int16_t>(i + 1);
  }
  SortIndex(index);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(sorted.data() + i * layout.recBytes,
                all.data() + static_cast<size_t>(index.order[i] - 1) * layout.recBytes,
                layout.recBytes);
  }
  target.Put(1, sorted);
}

// Reads the keys from the file record by record, sorts the index and writes
// each record from the copy to its place in the file.
void SortRecordByRecord(platform::File& copy, platform::File& target, const RecordLayout& layout,
                        KeyIndex& index) {
  const int32_t records = static_cast<int32_t>(index.order.size());
  std::vector<uint8_t> record(layout.recBytes);
  for (int32_t i = 1; i <= records; ++i) {
    target.Get(i, record);
    std::memcpy(index.keys.data() + static_cast<size_t>(i - 1) * index.keyLen,
                record.data() + layout.keyOffset, index.keyLen);
    index.order[static_cast<size_t>(i - 1)] = static_cast<int16_t>(i);
  }
  SortIndex(index);
  for (int32_t i = 1; i <= records; ++i) {
    copy.Get(index.order[static_cast<size_t>(i - 1)], record);
    target.Put(i, record);
  }
}

// Writes the records into the file in the order of their keys, read from
// the copy.  Up to kMaxBulkBytes the records are read with one read of the
// copy and written back with one write; larger files go record by record.
void RewriteFromCopy(std::string_view file, const std::string& copyName, int16_t keyStart,
                     int16_t recLen, KeyIndex& index) {
  const RecordLayout layout{static_cast<size_t>(recLen), static_cast<size_t>(keyStart - 1)};
  platform::File target =
      platform::File::Open(file, {.mode = platform::Mode::Random, .recLen = recLen});
  platform::File copy = platform::File::Open(
      copyName,
      {.mode = platform::Mode::Random, .access = platform::Access::Read, .recLen = recLen});
  std::vector<uint8_t> all, sorted;
  if (AllocateBulk(index.order.size() * layout.recBytes, all, sorted))
    SortInBulk(copy, target, layout, index, all, sorted);
  else SortRecordByRecord(copy, target, layout, index);
  target.Close();
  copy.Close();
}

// Closes the window of the RAM-disk sort on every way out.
struct WindowGuard {
  bool open = false;
  ~WindowGuard() {
    if (open) platform::CloseWindow(1);
  }
};

// The file the disk path sorts: the file itself, or its copy on the RAM disk
// with the name it goes home to.
struct SortTarget {
  std::string working;
  std::string homeName;
  bool onRamDisk = false;
};

// The name the file gets in the root of the RAM drive.
std::string RamDiskName(std::string_view file, const std::string& ramDrive) {
  std::string_view pathPart = file;
  if (pathPart.size() >= 2 && pathPart[1] == ':') pathPart.remove_prefix(2);
  const size_t lastSlash = pathPart.rfind('\\');
  return ramDrive +
         std::string(lastSlash == std::string_view::npos ? pathPart : pathPart.substr(lastSlash));
}

// Moves the sort to the RAM disk when there is one with room, the file is not
// on it already and it can be copied there whole; the window that says so is
// opened then.
void MoveToRamDisk(std::string_view file, int ramDisk, int32_t size, SortTarget& target,
                   WindowGuard& window) {
  if (ramDisk == 0) return;
  const std::string ramDrive = std::string(1, static_cast<char>(ramDisk)) + ":";
  const bool alreadyThere =
      file.size() >= 2 && file[1] == ':' && UpperText(file.substr(0, 2)) == UpperText(ramDrive);
  if (alreadyThere || platform::DiskFreeBytes(ramDisk - 64) <= size || !platform::ShellAvailable())
    return;
  const std::string ramName = RamDiskName(file, ramDrive);
  // A copy that did not arrive whole is not sorted and copied back.
  if (!platform::CopyCommand(file, ramDrive) || platform::FilesTotalSize(ramName) != size) {
    DeleteQuietly(ramName);
    return;
  }
  target = {ramName, std::string(file), true};
  window.open = platform::OpenWindow(18, 26, 5, 28, 0x70, 3, 4, 1) == 0;
  platform::PrintAt(20, 28, "Sorting file on Ramdisk", 0x70);
}

// One pass of the shell sort over the records 1..limit, each compared with
// the one gap records on; swaps the pairs out of order.  The last record that
// was swapped, 0 for none.
int32_t SwapPass(platform::File& a, platform::File& b, int32_t gap, int32_t limit,
                 const RecordLayout& layout, size_t keyBytes, std::vector<uint8_t>& bufferA,
                 std::vector<uint8_t>& bufferB) {
  int32_t lastSwap = 0;
  for (int32_t i = 1; i <= limit; ++i) {
    a.Get(i, bufferA);
    b.Get(i + gap, bufferB);
    if (std::memcmp(bufferA.data() + layout.keyOffset, bufferB.data() + layout.keyOffset,
                    keyBytes) > 0) {
      a.Put(i + gap, bufferA);
      b.Put(i, bufferB);
      lastSwap = i;
    }
  }
  return lastSwap;
}

// Sorts the records inside the file by a shell sort, through two handles on
// the file.
void ShellSortInPlace(const std::string& working, int16_t keyStart, int16_t keyLen,
                      int16_t recLen) {
  const int32_t records = platform::FilesTotalSize(working) / recLen;
  const platform::OpenSpec spec{.mode = platform::Mode::Random, .recLen = recLen};
  platform::File a = platform::File::Open(working, spec);
  platform::File b = platform::File::Open(working, spec);
  const RecordLayout layout{static_cast<size_t>(recLen), static_cast<size_t>(keyStart - 1)};
  std::vector<uint8_t> bufferA(layout.recBytes);
  std::vector<uint8_t> bufferB(layout.recBytes);
  for (int32_t gap = records / 2; gap > 0; gap /= 2) {
    int32_t limit = records - gap;
    do {
      limit = SwapPass(a, b, gap, limit, layout, static_cast<size_t>(keyLen), bufferA, bufferB);
    } while (limit != 0);
  }
  a.Close();
  b.Close();
}

// The sorted records go home; the RAM-disk file is given up only when they
// arrived whole, so a failed copy back loses nothing.  False when they did
// not.
bool CopyHome(const SortTarget& target) {
  if (!platform::CopyCommand(target.working, target.homeName) ||
      platform::FilesTotalSize(target.homeName) != platform::FilesTotalSize(target.working)) {
    return false;
  }
  platform::Kill(target.working);
  return true;
}

}  // namespace

void SortRecordFile(std::string_view file, int16_t keyStart, int16_t keyLen, int16_t recLen,
                    int16_t& done) {
  done = 0;
  bool fitsInMemory = true;
  const int32_t size = platform::FilesTotalSize(file);
  const int mouse = platform::MouseReset();
  if (size == 0) {
    platform::ErrorBox(kBoxRow, "File not found!", 0, mouse);
    return;
  }
  if (!KeyFitsRecord(keyStart, keyLen, recLen)) {
    platform::ErrorBox(kBoxRow, "Bad record length!", 0, mouse);
    return;
  }
  const int32_t records = size / recLen;
  {
    KeyIndex trial;
    if (!trial.Allocate(records, static_cast<size_t>(keyLen))) fitsInMemory = false;
  }
  // The copy lies beside the file, so the room that counts is on its drive.
  if (size > platform::DiskFreeBytes(DriveNumberOf(file))) fitsInMemory = false;

  if (fitsInMemory) {
    SortFileViaIndex(file, keyStart, keyLen, recLen, done);
  } else if (platform::VerifyBox(-1, kBoxRow, "Unable to sort in Memory, use Disk", 0, mouse) ==
             -1) {
    SortFileOnDisk(file, keyStart, keyLen, recLen, done);
  }
}

void SortFileViaIndex(std::string_view file, int16_t keyStart, int16_t keyLen, int16_t recLen,
                      int16_t& done) {
  done = 0;
  if (!KeyFitsRecord(keyStart, keyLen, recLen)) return;
  const int32_t size = platform::FilesTotalSize(file);
  const int32_t records = size / recLen;
  KeyIndex index;
  if (!index.Allocate(records, static_cast<size_t>(keyLen))) return;

  // The file is rewritten from a copy; without a whole copy it stays as it is.
  const std::string copyName = TemporaryCopyName(file);
  if (SameFile(copyName, file) || !platform::ShellAvailable()) return;
  if (!MakeWholeCopy(file, copyName, size)) return;

  RewriteFromCopy(file, copyName, keyStart, recLen, index);
  // Only once the file is whole again is its copy given up; a failure above
  // leaves the copy for the operator.
  platform::Kill(copyName);
  done = -1;
}

void SortFileOnDisk(std::string_view file, int16_t keyStart, int16_t keyLen, int16_t recLen,
                    int16_t& done) {
  done = 0;
  if (!KeyFitsRecord(keyStart, keyLen, recLen)) return;
  const int ramDisk = platform::RamDiskLetter();
  const int32_t size = platform::FilesTotalSize(file);

  SortTarget target{std::string(file), {}, false};
  WindowGuard window;
  MoveToRamDisk(file, ramDisk, size, target, window);
  ShellSortInPlace(target.working, keyStart, keyLen, recLen);
  if (target.onRamDisk && !CopyHome(target)) return;
  done = -1;
}

}  // namespace shared
