// Glue between the layer's own modules (not for the programs).
#pragma once
#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/config.h"
#include "platform/dir.h"
#include "platform/dos_error.h"

namespace platform::internal {

// Each module that keeps process state registers how to reset it; tests call
// testing::ResetAll(), which installs a configuration and runs them in
// registration order.
void RegisterReset(std::function<void()> reset);
// Each module that must finish something at exit (terminal, screen dump,
// trace) registers it; Exit() runs them in reverse order of registration.
void RegisterAtExit(std::function<void()> finish);
void RunAtExit();
// Runs every registered reset (testing::ResetAll does this).
void RunResets();

// Replaces the configuration in force (tests).
void SetConfig(const Config& config);

// The configuration in force, for the layer's modules that change it at run
// time (disc changes, the Z: drive added for a host path).
Config& MutableCfg();

// A static object of this type registers its function at start-up.
struct ResetRegistrar {
  explicit ResetRegistrar(std::function<void()> reset) { RegisterReset(std::move(reset)); }
};

// ---- locks on bytes past any DOS file size ----------------------------------
// They are never part of a file and only this layer looks at them: bytes
// kLockBase + 0 to 3 keep the sharing modes of the opens (share_lock.cc),
// kHoldByte the hold of a running program's mark, kAppendByte orders the
// appends against the removal of a file's end mark (file.cc).
inline constexpr off_t kLockBase = off_t(1) << 32;
inline constexpr off_t kHoldByte = kLockBase + 4;
inline constexpr off_t kAppendByte = kLockBase + 5;

// ---- failure hooks (testing::FailNext) -------------------------------------
// Throws the error armed for this kind of operation, once.
void CheckFailure(Op op, const std::string& file);
// The armed error number (0 when none), disarming it.
int16_t TakeFailure(Op op);

// ---- names (path.cc) -------------------------------------------------------
// ASCII-only case folding, the layer's one rule for DOS names.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
std::string AsciiUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// One path component cut to 8.3 as DOS does (trailing dots dropped, base cut
// to 8, extension to 3), in the given spelling or upper-cased; nullopt when it
// cannot be a DOS name (empty, two dots, a character outside the DOS set).
std::optional<std::string> CutTo83(std::string_view component, bool upper);
bool HasWildcard(std::string_view text);
// The text without leading and trailing blanks, tabs and line ends.
std::string TrimBlanks(const std::string& text);

// ---- drives and current directories (drives.cc) ---------------------------
// The map entry of a letter (any case), nullptr when the letter is not mapped.
DriveSpec* FindDrive(char letter);
// The entry of a drive that is about to be used: 68 when not mapped, 71 when
// it is not ready (option notready, ejected, host directory missing).
// A copy, so that a drive added to the map later cannot invalidate it.
DriveSpec ReadyDrive(char letter, const std::string& file);
// Files on a cdrom or readonly drive are read-only.
bool WriteProtected(const DriveSpec& drive);
// Whether a host entry has the DOS read-only attribute (mode: its stat mode).
bool ReadOnlyEntry(const DriveSpec& drive, const struct stat& st);
bool ReadOnlyEntry(const DriveSpec& drive, mode_t mode);
char CurrentDriveLetter();
void SetCurrentDriveLetter(char letter);
// Current directory of a drive as components below its root (DOS spelling).
std::vector<std::string> DriveCwd(char letter);
void SetDriveCwd(char letter, std::vector<std::string> parts);
// The drive's directory when the process started (ChDir may always go back).
std::vector<std::string> StartCwd(char letter);
// The drive letter and components of a host path (longest mapped root; Z: =
// / is added when no drive holds it); nullopt when not even Z: can.
struct HostMapping {
  char drive;
  std::vector<std::string> parts;
};
std::optional<HostMapping> MapHostPath(std::string_view hostPath);

// ---- path resolution (path.cc) ---------------------------------------------
// A path taken apart: drive and components below its root, "." and ".."
// folded, relative paths joined to the drive's current directory.
struct Location {
  char drive = 0;
  std::vector<std::string> parts;
  bool hostForm = false;  // given as a host path: new names are not cut to 8.3
};
// 64 for a name that cannot be parsed, 76 for ".." above the root.
Location ParseLocation(std::string_view path);
// The host path of a location (rules of ResolveHost).
std::string ResolveLocation(const Location& loc, bool forCreate, const std::string& file);
// The same on a drive the caller has just had from ReadyDrive, whose root is
// then not checked again; lastMode, when given, receives the lstat mode of
// the last component when the walk saw it (0 otherwise: a root, a new name,
// or a name found through a fresh listing).
std::string ResolveLocation(const Location& loc, bool forCreate, const std::string& file,
                            const DriveSpec& ready, mode_t* lastMode = nullptr);
// The host path a location names when every component is spelt on the host
// exactly as given (the exact match wins at every step of a resolution):
// the drive root and the components joined, without asking the host;
// nullopt for the root itself or a component no host name can be.
// dirLength, when given, receives the length of the part that names the
// last component's directory.
std::optional<std::string> SpeltPath(const std::string& hostRoot, const Location& loc,
                                     size_t* dirLength = nullptr);
// ReadyDrive and then ResolveLocation on that drive, in one: drive receives
// the drive.  A path whose components are all spelt on the host as given
// costs one lstat and no check of the drive's root, which the path shows.
std::string ResolveOnDrive(const Location& loc, bool forCreate, const std::string& file,
                           DriveSpec& drive, mode_t* lastMode = nullptr);
// The DOS text of a location: "E:\" or "C:\A\B".
std::string LocationText(const Location& loc);

// A host directory as read: its entries in byte order of their names.
struct HostListing {
  struct Item {
    uint64_t prefix = 0;  // the first 8 bytes of the name, big-endian (for sorting)
    size_t at = 0;        // where the name starts in names (NUL-terminated there)
    uint16_t length = 0;
    uint8_t type = 0;  // the d_type readdir gave (DT_UNKNOWN when it gave none)
    // A valid 8.3 name, and the smallest host name with its DOS name (of two
    // host names with one DOS name only the smaller is seen).
    bool visible = false;
  };
  std::string names;
  std::vector<Item> items;
  // The items in order of their upper-cased names, ties in host order; empty
  // when no name has a lower-case letter (then that order is the items' own).
  std::vector<uint32_t> byUpper;

  std::string_view Name(const Item& item) const { return {names.data() + item.at, item.length}; }
  const char* CName(const Item& item) const { return names.data() + item.at; }
  // The DOS name of a visible item: its name upper-cased.
  std::string DosName(const Item& item) const { return AsciiUpper(Name(item)); }
  // The first host name (smallest in byte order) equal to the text ignoring
  // ASCII case.
  std::optional<std::string> FindIgnoringCase(std::string_view text) const;
  // The item of that name, nullptr when there is none.
  const Item* FindItemIgnoringCase(std::string_view text) const;
  // Approximate bytes held.
  size_t Bytes() const;
};
// Reads a host directory (through dirFd when the caller has just opened it
// and read nothing from it): the names in byte order, their visibility, and
// the case-insensitive order when some name needs it.  Empty when it cannot
// be read.  Nothing is cached.
HostListing ReadListing(const std::string& hostDir, int dirFd = -1);
// The listing of a host directory, cached and checked against the
// directory's device, inode and modification time; empty when it cannot be
// read.  dirFd, when the caller has just opened the directory (and read
// nothing from it), is used instead of the path.  The
// reference stays valid until the next call of a listing function.
const HostListing& ListHostDir(const std::string& hostDir, int dirFd = -1);
// Drops what the cache holds for a directory the layer has just changed.
void ForgetHostDir(const std::string& hostDir);
// Drops what the cache holds for a directory and every directory below it.
void ForgetHostTree(const std::string& hostRoot);
// A change the layer makes to a directory (a file created or deleted): made
// between the construction and Done, it is applied to the cached listing, so
// that the directory need not be read again; a listing that was not current
// before the change (another process changed the directory) is dropped.
class OwnChange {
 public:
  explicit OwnChange(std::string hostDir);
  // The file name (as on the host) was added or removed.
  void Done(std::string_view name, bool added);

 private:
  std::string hostDir_;
  struct stat before_ {};
  bool known_ = false;
};
// The host name of the entry a DOS component names in a host directory;
// with entryMode, also its lstat mode when the lookup saw it (0 otherwise).
std::optional<std::string> LookupEntry(const std::string& hostDir, std::string_view component,
                                       mode_t* entryMode = nullptr);
// The same for a component known to have no entry spelt exactly as given;
// dirStat, when given, is the directory's stat just taken.
std::optional<std::string> LookupOtherSpelling(const std::string& hostDir,
                                               std::string_view component,
                                               mode_t* entryMode = nullptr,
                                               const struct stat* dirStat = nullptr);
// What the listing cache holds (tests): directories and approximate bytes.
// Its bytes stay within kListingCacheBytes, except that the listing read last
// is always kept, however large.
constexpr size_t kListingCacheBytes = size_t{1} << 20;
size_t CachedListingCount();
// How many times a directory has been read into the cache (tests).
size_t ListingReads();
size_t CachedListingBytes();
bool IsListingCached(const std::string& hostDir);

// A DOS search pattern in FCB form, prepared once for many names:
// Matches(name) == DosPatternMatch(name, pattern).
class FcbPattern {
 public:
  explicit FcbPattern(std::string_view pattern);
  bool Matches(std::string_view name) const;
  bool MatchesAll() const { return any_; }
  // For a pattern without wildcards, the one DOS name it matches ("" when it
  // can match none); nullopt for a pattern with wildcards.
  std::optional<std::string> PlainName() const;

 private:
  std::array<char, 11> fcb_;
  bool any_;  // "*.*": every name matches
};
std::string JoinHost(const std::string& dir, std::string_view name);
std::string HostParent(const std::string& hostPath);

// ---- directory entries (dir.cc) ---------------------------------------------
// The visible entries of a host directory that match an FCB pattern and the
// attribute mask, in search order ("." and ".." first outside a root).
// dirFd is the directory when the caller has it open (and keeps it), else
// -1.
std::vector<FindEntry> CollectEntries(const std::string& hostDir, const DriveSpec& drive,
                                      std::string_view pattern, uint8_t attrMask, bool root,
                                      int dirFd = -1);
// The names of the same entries, without reading their sizes, dates and
// attributes; at most limit of them.
std::vector<std::string> CollectNames(const std::string& hostDir, std::string_view pattern,
                                      uint8_t attrMask, bool root, size_t limit = SIZE_MAX,
                                      int dirFd = -1);

// ---- media (media.cc) ---------------------------------------------------------
// The ".dosmedia" file of a drive or disc root.
struct DosMedia {
  uint32_t serial = 0;
  std::string label;  // as written; empty when none is given
  std::string fsType = "FAT16";
  std::optional<int64_t> date;  // date= as host time, for the root listing
};
DosMedia ReadDosMedia(const std::string& hostRoot);

}  // namespace platform::internal
