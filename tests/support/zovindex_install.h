// A temporary installation for the end-to-end tests of zovindex: drive C:
// mapped onto <tmp>/c with the data directory C:\ZOV, the temporary
// directory C:\TMP, the semaphore directory C:\SEMA and a McMail
// configuration C:\MCM\MCMAIL1.cfg; CD-ROM drives are further mapped
// directories.  Also an independent reckoning of the index the run should
// write, from the host's directory tree.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace testsupport {

class ZovindexInstall {
 public:
  explicit ZovindexInstall(std::string executable);

  // Host paths: below the temporary directory, and below drive C:.
  std::string Host(std::string_view rel) const { return tmp_ / rel; }
  std::string C(std::string_view rel) const { return tmp_ / ("c/" + std::string(rel)); }
  // Creates a directory below the temporary directory; returns its host path.
  std::string MakeDir(std::string_view rel) const { return tmp_.MakeDir(rel); }

  // Task 1, log C:\ZOV\ZOVINDEX.LOG, NUL-padded as the editor leaves it.
  SetupZovBuilder DefaultSetup(int16_t task = 1) const;
  void WriteSetup(const std::vector<SetupZovBuilder>& records) const;

  // Maps a CD-ROM drive onto <tmp>/<hostRel>.
  void AddCdDrive(char letter, std::string_view hostRel, std::string_view options = "cdrom");
  // Switches to FrontDoor: FD=C:\FD and its SETUP.FD (MCM is dropped).
  void UseFrontDoor(const FdSetupBuilder& setup);

  // Runs zovindex with the installation's environment plus `extra`.
  RunResult Run(const std::vector<std::string>& args = {},
                const std::map<std::string, std::string>& extra = {}) const;

  std::string Log() const;                       // C:\ZOV\ZOVINDEX.LOG
  std::vector<std::string> LogLines() const;     // without their CR LF
  std::vector<std::string> RunLogLines() const;  // the lines of the last run only

  std::map<std::string, std::string>& Env() { return env_; }

 private:
  std::string DriveMap() const;
  std::string exe_;
  TempDir tmp_{"zovindex-e2e-"};
  std::vector<std::string> drives_;
  std::map<std::string, std::string> env_;
};

// The DOS name a host file is seen under (valid 8.3, upper-cased), or empty.
std::string VisibleDosName(std::string_view hostName);

// The file records of one directory as the index lists them: the visible
// regular files, without the names that begin with "FILES.".
std::vector<FileEntry> FilesOfHostDir(const std::string& hostDir, int16_t directoryNumber);

// The records of a FILES.ZOV / CD_VOL list; terminated tells whether the
// last record is the all-zero terminator (which is not returned).
std::vector<FileEntry> ReadFileEntries(const std::string& path, bool* terminated = nullptr);

// Both in the order of the 12 name bytes, equal names by directory number.
void SortEntries(std::vector<FileEntry>& entries);

// Whether the entries stand in ascending order of their 12 name bytes.
bool InIndexOrder(const std::vector<FileEntry>& entries);

}  // namespace testsupport
