// The layer's settings, read once from the environment (the only reader of
// the ZOV* variables) or set by tests before first use.
//
//   ZOVDRIVES      LETTER:=HOSTDIR[,option...] entries separated by ';', or
//                  "@file" with one entry per line.  Options: cdrom, ramdisk,
//                  readonly, notready, mediaid, free=N, cwd=\DIR.
//                  Unset: C:=/ and no other drive.
//   ZOVCLOCK       "YYYY-MM-DD hh:mm:ss": virtual clock (see clock.h).
//   ZOVKEYS        key script, inline or "@file" (see keyboard.h).
//   ZOVSCREEN      auto|ansi|plain|none.   ZOVSCREENDUMP  path of the page dump.
//   ZOVCOMn        file or device for COM port n (keep-alive).
//   ZOVTRACE       path of the side-effect trace; 1 or - for standard error.
//   ZOVDOSVER      "6.22" (default), "20.30" for an OS/2 DOS box, ...
//   ZOVMULTITASKER none|desqview|windows|winstd.
//   ZOVMACHINE     cpu=486,fpu=387,video=vga|mono.
//   ZOVMAILERPATHS host (default) | dos: form of paths handed to a mailer.
//   ZOVFAIL        failure hooks for tests, separated by ',': "full=HOSTDIR"
//                  (a write to a file below HOSTDIR gets half its bytes in,
//                  then fails as on a full disk), "kill-after-replace=N" (the
//                  process is killed right after its Nth ReplaceFile).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DriveSpec {
  char letter = 'C';     // upper case
  std::string hostRoot;  // absolute host directory, no trailing '/' (except "/")
  bool cdrom = false;
  bool ramdisk = false;
  bool readOnly = false;
  bool notReady = false;
  bool mediaId = false;              // a cdrom drive that answers the media-id query
  std::optional<int64_t> freeBytes;  // reported instead of the host's free space
  std::string initialCwd;            // DOS form without drive, e.g. "\FIDO"; empty = root
};

struct Config {
  std::vector<DriveSpec> drives;          // as given; Z:=/ may be added later
  std::optional<std::string> clockStart;  // "YYYY-MM-DD hh:mm:ss"
  std::string keyScript;                  // contents, already read from @file
  std::string screenMode = "auto";
  std::string screenDump;
  std::string trace;
  std::map<int, std::string> comPorts;  // 1 -> ZOVCOM1
  int dosMajor = 6, dosMinor = 22;
  std::string multitasker = "none";
  int cpu = 486, fpu = 387;
  bool monoVideo = false;
  bool mailerPathsHost = true;
  // Failure hooks (ZOVFAIL).
  std::string fullHostDir;
  int killAfterReplace = 0;
  // What makes the drive map unusable: an entry that cannot be read, an
  // unknown option, a drive given twice, a drive whose directory does not
  // exist (a CD-ROM drive or one marked notready may lack it).  The programs refuse to run then.
  std::vector<std::string> problems;
};

// The configuration in force; read from the environment on first use.
const Config& Cfg();
// Reads the environment now (what Cfg() does on first use).
Config ConfigFromEnvironment();
// Parses one ZOVDRIVES value; entries it cannot read are skipped, and
// named in `problems` when given, as is a drive given twice (the later entry
// stands in the map).
std::vector<DriveSpec> ParseDriveMap(const std::string& value,
                                     std::vector<std::string>* problems = nullptr);

}  // namespace platform
