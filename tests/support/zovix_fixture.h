// A small ZOVIX installation for tests: the home directory with SETUP.ZOV,
// messages.zov and TEMPLATE.ZOV, a FrontDoor (or McMail) mailer directory
// with its semaphore and inbound directories, file areas with FILES.BBS, and
// the index files built from them.  Drive C: is the temporary directory.
//
//   C:\ZOV\            home (ZOVIX)          C:\FD\        FrontDoor (FD), SETUP.FD
//   C:\FD\SEMA\        semaphores            C:\FD\IN\     inbound
//   C:\WORK\           working directory     C:\MAIL\      request and response lists
//   C:\FILES\<AREA>\   file areas
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace requests {
struct RequestSession;
}  // namespace requests

namespace testsupport {

// ------------------------------------------------------------ messages.zov
// The 2221-byte text block; every text at its 1-based position, the rest
// blanks.
class MessagesZovBuilder {
 public:
  MessagesZovBuilder();
  // Writes the text at the position (cut to the slot's length when the
  // position is a known slot).
  MessagesZovBuilder& Set(int position, std::string_view text);
  // The standard texts of ZovixTexts() at their places.
  static MessagesZovBuilder Standard();
  std::string Bytes() const { return block_; }
  void Write(const std::string& path) const;

 private:
  std::string block_;
};

// The standard texts by position (as written into the block, before the
// program prepares them).
const std::map<int, std::string>& ZovixTexts();
// The length of the slot at a position (0 for an unknown position).
int ZovixTextLength(int position);

// ------------------------------------------------------------ TEMPLATE.ZOV
// Ten records of four 76-character lines; a line not set starts with byte 1
// and is left out by the program.
class TemplateZovBuilder {
 public:
  TemplateZovBuilder();
  TemplateZovBuilder& Line(int record, int line, std::string_view text);
  // Raw 76 bytes of a line (NULs, blanks).
  TemplateZovBuilder& RawLine(int record, int line, std::string_view bytes);
  static TemplateZovBuilder Standard();
  std::string Bytes() const { return bytes_; }
  void Write(const std::string& path) const;

 private:
  std::string bytes_;
};

// The standard template lines: record -> lines.
const std::map<int, std::vector<std::string>>& ZovixTemplates();

// ------------------------------------------------------------ remote info
// The remote-info file a mailer writes for a call: NUL bytes, the caller's
// name at offset 82 and location at offset 163 (each up to 33 bytes), and
// from offset 391 the caller's addresses, ten bytes apart, each four
// little-endian words (zone, net, node, point).
class RemoteInfoBuilder {
 public:
  explicit RemoteInfoBuilder(size_t size = 500);
  RemoteInfoBuilder& Name(std::string_view name);
  RemoteInfoBuilder& Location(std::string_view location);
  // The address in slot 1 to 10; a negative zone ends the mailer's table.
  RemoteInfoBuilder& Address(int slot, int16_t zone, int16_t net, int16_t node, int16_t point);
  const std::string& Bytes() const { return bytes_; }

 private:
  void Put(size_t at, std::string_view text);
  void PutWord(size_t at, int16_t value);
  std::string bytes_;
};

// ------------------------------------------------------------ installation
class ZovixInstall {
 public:
  explicit ZovixInstall(std::string_view prefix = "zovix-");

  // The host path of a DOS path on drive C: ("C:\ZOV\X" -> <root>/ZOV/X).
  std::string Host(std::string_view dosPath) const;
  const std::string& Root() const { return root_.path(); }

  // The task record, the FrontDoor setup, texts and templates; written by
  // WriteConfig().  Defaults: task 1, generous limits, log C:\ZOV\ZOVIX.LOG at
  // level 2, sysop "Sysop Name", system "Test System", own address 2:5020/1,
  // semaphores C:\FD\SEMA, inbound C:\FD\IN.
  SetupZovBuilder& Setup() { return setup_; }
  FdSetupBuilder& Fd() { return fd_; }
  MessagesZovBuilder& Messages() { return messages_; }
  TemplateZovBuilder& Templates() { return templates_; }
  void WriteConfig() const;

  // A file area directory (created), and a file in it with an optional
  // FILES.BBS line ("NAME description" appended as given).
  struct Area {
    std::string dosPath;  // "C:\FILES\PUB\"
    formats::DirectoryClass directoryClass = formats::DirectoryClass::Unrestricted;
    std::string text;  // verifier / address text
  };
  int AddArea(std::string_view name,
              formats::DirectoryClass cls = formats::DirectoryClass::Unrestricted,
              std::string_view text = {});
  void AddFile(int area, std::string_view name, std::string_view content,
               std::string_view filesBbsLine = {}, int64_t mtime = 799000000);
  // Only an index entry: the file itself does not exist.
  void AddIndexOnly(int area, std::string_view name);
  // FILES.ZOV and DIRS.ZOV from the areas and files added.
  void WriteIndex() const;

  // The environment a FrontDoor mailer gives zovix (TASK, ZOVIX, FD, drive
  // map, virtual clock, no screen).
  std::map<std::string, std::string> Env(int task = 1,
                                         std::string_view clock = "1995-05-20 10:00:00") const;
  // Runs zovix in C:\WORK with the environment and the arguments.
  RunResult Run(const std::string& exe, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env) const;

  std::string Read(std::string_view dosPath) const;
  void Write(std::string_view dosPath, std::string_view bytes) const;
  bool Exists(std::string_view dosPath) const;

 private:
  TempDir root_;
  SetupZovBuilder setup_;
  FdSetupBuilder fd_;
  MessagesZovBuilder messages_;
  TemplateZovBuilder templates_;
  std::vector<Area> areas_;
  std::vector<FileEntry> files_;
};

// The FrontDoor letter words of a call from John Smith at 2:5020/2 in
// Berlin at 9600 bps, with the request list C:\MAIL\REQ.REQ and the
// response list C:\MAIL\RESP.RSP, and the words `extra` after them.
std::vector<std::string> FrontDoorWords(const std::vector<std::string>& extra = {});

// ------------------------------------------------------------ in-process
// The installation as this process sees it while the object lives, for
// unit tests that run zovix's steps in-process: the environment of Env(),
// C:\WORK the current directory, no screen, the clock virtual from the time
// given.  The variables and the former directory come back with its end.
class ZovixInProcess {
 public:
  explicit ZovixInProcess(const ZovixInstall& z, int task = 1,
                          std::string_view clock = "1995-05-20 10:00:00");
  ~ZovixInProcess();
  ZovixInProcess(const ZovixInProcess&) = delete;
  ZovixInProcess& operator=(const ZovixInProcess&) = delete;

 private:
  std::vector<std::string> names_;
  std::filesystem::path formerDir_;
};

// zovix's run up to the report (requests::PrepareRequest), in this process,
// for the mailer's words given.
void PrepareZovixRequest(requests::RequestSession& s, const std::vector<std::string>& words);

}  // namespace testsupport
