/*
 * Builds a throwaway drive C: on the host, runs the program over it and reads back its log. Setup
 * records, drives and the choice of mailer have to be in place before Run, which assembles the
 * drive map and environment afresh for each call. The free functions turn host directories and
 * list files into the same kind of entries, so that expected and written records can be compared.
 */
#include "support/zovindex_install.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "formats/index_records.h"
#include "support/files.h"

namespace testsupport {
namespace {

// Letters of both cases pass, as VisibleDosName upper-cases only after this check; bytes from 128
// up pass too.
bool DosChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  if (c >= 128) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Pads or cuts to the 12 bytes that are compared: "AB.ZIP" sorts before "ABC.ZIP" because '.'
// (0x2E) is below 'C' (0x43).
std::string Key(const std::string& name) {
  std::string key = name.substr(0, 12);
  key.resize(12, ' ');
  return key;
}

}  // namespace

ZovindexInstall::ZovindexInstall(std::string executable) : exe_(std::move(executable)) {
  for (const char* d : {"c/ZOV", "c/TMP", "c/SEMA", "c/MCM"}) tmp_.MakeDir(d);
  WriteFileText(C("MCM/MCMAIL1.cfg"), "SEMAPHORE C:\\SEMA\r\nAKA 2:246/1@fidonet\r\n");
  drives_.push_back("C:=" + C(""));
  env_ = {{"ZOVIX", "C:\\ZOV"},
          {"TMP", "C:\\TMP"},
          {"MCM", "C:\\MCM"},
          {"ZOVCLOCK", "1996-03-01 10:00:00"},
          {"PATH", "/usr/bin:/bin"},
          // the printed lines as a console shows them; a run from a scheduled
          // event (auto, no terminal) prints nothing
          {"ZOVSCREEN", "plain"}};
}

SetupZovBuilder ZovindexInstall::DefaultSetup(int16_t task) const {
  SetupZovBuilder b(task, '\0');
  b.LogFile("C:\\ZOV\\ZOVINDEX.LOG");
  return b;
}

void ZovindexInstall::WriteSetup(const std::vector<SetupZovBuilder>& records) const {
  WriteSetupZov(C("ZOV/SETUP.ZOV"), records);
}

// Letter D adds "D:=", the host path and ",cdrom"; with empty options the comma goes too. The host
// directory is not created here.
void ZovindexInstall::AddCdDrive(char letter, std::string_view hostRel, std::string_view options) {
  std::string entry = std::string(1, letter) + ":=" + Host(hostRel);
  if (!options.empty()) entry += "," + std::string(options);
  drives_.push_back(entry);
}

void ZovindexInstall::UseFrontDoor(const FdSetupBuilder& setup) {
  tmp_.MakeDir("c/FD");
  setup.Write(C("FD/SETUP.FD"));
  env_.erase("MCM");
  env_["FD"] = "C:\\FD";
}

std::string ZovindexInstall::DriveMap() const {
  std::string map;
  for (const std::string& d : drives_) map += (map.empty() ? "" : ";") + d;
  return map;
}

RunResult ZovindexInstall::Run(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& extra) const {
  RunOptions options;
  options.args = args;
  options.env = env_;
  // Built here so that drives added since the constructor count; `extra` comes last and can
  // replace even this map.
  options.env["ZOVDRIVES"] = DriveMap();
  for (const auto& [k, v] : extra) options.env[k] = v;
  options.workDir = C("");
  options.timeoutSeconds = 120;
  return RunProgram(exe_, options);
}

std::string ZovindexInstall::Log() const { return ReadFileText(C("ZOV/ZOVINDEX.LOG")); }

std::vector<std::string> ZovindexInstall::LogLines() const {
  std::vector<std::string> lines;
  std::string text = Log();
  size_t start = 0;
  // Text after the last CR LF, such as an unfinished line, is left out.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::vector<std::string> ZovindexInstall::RunLogLines() const {
  std::vector<std::string> lines = LogLines();
  // Searches backwards for the last heading line; a log without one is returned whole.
  for (size_t i = lines.size(); i-- > 0;)
    if (lines[i].rfind("----------  ", 0) == 0)
      return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
  return lines;
}

std::string VisibleDosName(std::string_view hostName) {
  // The first dot splits the name: "A.B.C" leaves the extension "B.C", short enough but refused
  // for its dot. "README" passes without an extension, "README." does not.
  size_t dot = hostName.find('.');
  std::string_view base = hostName.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? "" : hostName.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return {};
  if (dot != std::string_view::npos && ext.empty()) return {};
  for (std::string_view part : {base, ext})
    for (char c : part)
      if (!DosChar(static_cast<unsigned char>(c))) return {};
  std::string name(hostName);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

std::vector<FileEntry> FilesOfHostDir(const std::string& hostDir, int16_t directoryNumber) {
  std::vector<FileEntry> out;
  for (const std::string& name : ListDir(hostDir)) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts as one.
    if (::stat((hostDir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string dos = VisibleDosName(name);
    if (dos.empty() || dos.rfind("FILES.", 0) == 0) continue;
    out.push_back({dos, directoryNumber});
  }
  return out;
}

std::vector<FileEntry> ReadFileEntries(const std::string& path, bool* terminated) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<FileEntry> out;
  // Whole 16-byte records only: 40 bytes give two, and the last 8 are ignored.
  size_t n = bytes.size() / 16;
  if (terminated) *terminated = false;
  for (size_t i = 0; i < n; ++i) {
    auto r = formats::FileListRecord::Parse(formats::ByteSpan(bytes.data() + 16 * i, 16));
    // A terminator counts only in last place; an earlier one is returned like an ordinary entry.
    if (i + 1 == n && r.IsTerminator()) {
      if (terminated) *terminated = true;
      break;
    }
    out.push_back({r.Name(), r.directoryNumber});
  }
  return out;
}

void SortEntries(std::vector<FileEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) {
    std::string ka = Key(a.name), kb = Key(b.name);
    return ka != kb ? ka < kb : a.directoryNumber < b.directoryNumber;
  });
}

bool InIndexOrder(const std::vector<FileEntry>& entries) {
  // Equal names pass whatever their directory numbers; a list of none or one is in order.
  for (size_t i = 1; i < entries.size(); ++i)
    if (Key(entries[i - 1].name) > Key(entries[i].name)) return false;
  return true;
}

}  // namespace testsupport
