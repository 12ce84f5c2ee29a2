// Directory search, names, drives and current directories.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// DOS attribute bits.  As a search mask, kAttrNormal (no bit) finds the
// normal, read-only and archive files.
enum : uint8_t {
  kAttrNormal = 0x00,
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrAll = 0x3F,  // as a search mask: every entry
};

struct FindEntry {
  std::string name;  // upper-case 8.3 name as DOS returns it ("README.TXT", ".", "..")
  uint8_t attr = 0;
  uint16_t time = 0;     // DOS time word
  uint16_t date = 0;     // DOS date word
  uint32_t size = 0;     // capped at 7FFFFFFFh
  std::string hostPath;  // where the entry lies on the host (for the layer's callers)
};

// DOS find first / find next with a private transfer area.  The listing is
// fixed when the search begins, so a walk survives deletions.  Order: "." and
// ".." first in a non-root directory (when directories are asked for), then
// the entries in byte order of their host names.
//   attrMask 0: normal, read-only and archive files; 10h adds directories;
//   02h/04h add hidden/system (none exist on this platform); 3Fh everything.
class FindState {
 public:
  FindState();
  ~FindState();
  FindState(FindState&&) noexcept;
  FindState& operator=(FindState&&) noexcept;
  // Returns the DOS code: 0 found, 2 file not found (a plain name), 3 path
  // not found, 15 invalid drive, 18 no more files (also a wildcard pattern
  // that matches nothing), 21 drive not ready.
  int First(std::string_view spec, uint8_t attrMask);
  int Next();  // 0 or 18
  const FindEntry& Entry() const;

 private:
  std::vector<FindEntry> entries_;
  size_t pos_ = 0;
};

// Every entry that a search would return, in search order.
std::vector<FindEntry> FindAll(std::string_view spec, uint8_t attrMask = kAttrNormal);

// The names of the entries that FindAll would return, in the same order,
// without reading their sizes, dates or attributes: the fast way to walk a
// directory when only the names count.  Empty when the search finds nothing
// or fails.
std::vector<std::string> FindNames(std::string_view spec, uint8_t attrMask = kAttrNormal);

// The files of a directory, from one listing of it: the names that
// FindNames(dir + "*.*") returns, and how many regular files beside them the
// search cannot show because their host names are no DOS names (names
// beginning with "." not counted).  Both empty when the directory cannot be
// read.  The directory is a DOS path, with or without its final "\".
struct DirectoryFiles {
  std::vector<std::string> names;
  int32_t hostOnlyNames = 0;
};
DirectoryFiles FindDirectoryFiles(std::string_view dir);

// Whether a file (or, with kAttrDirectory in the mask, a directory) matching
// the name or wildcard pattern exists.  An unmapped drive raises 68, a drive
// that is not ready 71; a missing directory part answers false.  A plain name
// is looked up as an open would (so a long host name given in full is found);
// a wildcard pattern sees only what the directory search sees.
bool Exists(std::string_view pattern, uint8_t attrMask = kAttrNormal);

// Touches a drive with a directory search of its root: 68 when the letter is
// not mapped, 71 when the drive is not ready.
void TouchDrive(char drive);

// KILL: deletes every normal file matching the pattern (a plain name as an
// open finds it); no match -> 53, missing directory -> 76; a read-only file
// (or any file on a cdrom/readonly drive) -> 75.
void Kill(std::string_view pattern);

// NAME: DOS rename; 53 when the source is missing, 58 when the target
// exists, 74 across drives.
void Name(std::string_view from, std::string_view to);

// NAME for a file that is only moved aside under another name: its
// contents are not put on the disk first (they are not new), so a large
// file moves at once.  Errors as Name's.
void NameAside(std::string_view from, std::string_view to);

// Overwriting rename, atomic on one drive: puts a file in place over an
// existing one.  Both renames first put the file's contents on the disk and
// then the directory's, so a power loss leaves the old file or the new one.
void ReplaceFile(std::string_view from, std::string_view to);

// The file that a rewrite of `path` replaces: the path itself, or, when it
// names a symbolic link, the file the link leads to (every link followed),
// as a host path, so that the rewrite puts its new file in place of the
// link's target and the link stays.  A path that names nothing, or a link
// that leads nowhere, is returned as it is.
std::string RewriteTarget(std::string_view path);

// Puts what a file holds on the disk (fsync); 53 when it is missing.
void SyncFile(std::string_view path);

// Current drive and per-drive current directories.  At start the host working
// directory is mapped back through the drive map (longest root prefix).
// ChDir accepts a trailing '\', refuses more than 64 characters (76) except
// for the drive's directory at start (a long host working directory must
// stay a way back) and raises 68/71/76 for what does not exist; a "X:\DIR"
// argument changes X's directory without changing the current drive.  The
// directory is kept as DOS shows it: 8.3 names upper-cased, longer host names
// in their host spelling.
void ChDir(std::string_view path);
// Whether ChDir(path) would succeed, without changing any current directory
// and without raising an error.
bool CanChDir(std::string_view path);
void ChDrive(char letter);           // 68 when not mapped
char CurrentDrive();                 // 'C'
std::string CurDir(char drive = 0);  // "C:\SRV\FIDO", "E:\"; 0 = current drive

// Kit: total size of the normal files matching a pattern of at most 64
// characters, 0 when none match or the pattern is longer; capped at 7FFFFFFFh.
int32_t FilesTotalSize(std::string_view pattern);

// Kit: free bytes of a drive (0 = current, 1 = A:, ...); capped at 7FFFFFFFh;
// 0 on a cdrom drive; -1 for a drive that is not mapped or not ready.
int32_t DiskFreeBytes(int drive);

// Whether a mapped drive is a CD-ROM drive.
bool IsCdromDrive(char drive);

}  // namespace platform
