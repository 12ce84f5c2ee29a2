/*
 * Turns settings held in memory into an installation on the host and starts the request program
 * over it, as a child process or inside the test process. The builders here keep byte images with
 * fixed offsets. ZovixInstall collects settings, areas and files; WriteConfig() puts the
 * configuration on disk and WriteIndex() the index, so both must follow the last change and come
 * before the run. Tests reach the files through Host(), the program through the drive map of
 * Env().
 */
#include "support/zovix_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/config.h"
#include "platform/testing.h"
#include "requests/texts.h"
#include "requests/zovix.h"
#include "support/files.h"

namespace testsupport {

int ZovixTextLength(int position) {
  for (const requests::MessageTextSlot& slot : requests::MessageTextSlots())
    if (slot.position == position) return slot.length;
  return 0;
}

const std::map<int, std::string>& ZovixTexts() {
  static const std::map<int, std::string> texts = {
      {1, "Yes"},
      {11, "No"},
      {21, "Session:"},
      {41, "is older, not sent"},
      {101, "is no valid file name"},
      {141, "already sent"},
      {171, "only in secured sessions"},
      {211, "only for secured nodes of the zone"},
      {281, "only for nodes of the zone"},
      {331, "no description"},
      {371, "wrong password '"},
      {421, "Report copy for"},
      {481, "Another program is active,|your request is not processed."},
      {651, "No file requests at this time."},
      {741, "Busy on task"},
      {771, ", please call again|later."},
      {871, "ZOVIX is working on your request"},
      {921, "Request refused on @DATE@|at @TIME@ by"},
      {1001, " refuses all requests."},
      {1051, "serves listed nodes only."},
      {1111, "No request list found."},
      {1181, "Your allowance is used up."},
      {1231, "Not enough time left in this call:"},
      {1311, "Daily limit reached:"},
      {1381, "Limit per call reached:"},
      {1451, "Your connect speed is too low."},
      {1531, "not found"},
      {1571, "Not found names are queued as offline requests."},
      {1651, "Searching CD-ROM volume"},
      {1701, "is not on disk"},
      {1721, "Sysop    : "},
      {1741, "Location : "},
      {1761, "Address  : "},
      {1781, "Speed    : "},
      {1801, "Working  : "},
      {1821, "Result   : "},
      {1841, "Session  : "},
      {1861, "unsecured"},
      {1881, "secured"},
      {1901, "unlisted"},
      {1921, "listed"},
      {1941, "Node limits apply."},
      {1971, "node"},
      {1981, "Files of your request:"},
      {2021, "Call cost above @MAXCOST@,|request refused."},
      {2092, "You received this file before."},
      {2161, "More files match, the list is cut."},
  };
  return texts;
}

MessagesZovBuilder::MessagesZovBuilder() : block_(2221, ' ') {}

// In a known slot the text is cut or padded to the full length, so nothing of a longer text set
// before remains; elsewhere it keeps its own length. Position 11 writes from offset 10, and
// positions below 1 are not allowed.
MessagesZovBuilder& MessagesZovBuilder::Set(int position, std::string_view text) {
  int length = ZovixTextLength(position);
  std::string t(text);
  if (length > 0) {
    t.resize(std::min<size_t>(t.size(), static_cast<size_t>(length)));
    t.append(static_cast<size_t>(length) - t.size(), ' ');
  }
  size_t from = static_cast<size_t>(position - 1);
  if (from + t.size() > block_.size()) block_.resize(from + t.size(), ' ');
  block_.replace(from, t.size(), t);
  return *this;
}

MessagesZovBuilder MessagesZovBuilder::Standard() {
  MessagesZovBuilder b;
  for (const auto& [position, text] : ZovixTexts()) b.Set(position, text);
  return b;
}

void MessagesZovBuilder::Write(const std::string& path) const { WriteFileText(path, block_); }

const std::map<int, std::vector<std::string>>& ZovixTemplates() {
  static const std::map<int, std::vector<std::string>> t = {
      {1,
       {"Dear @DSYSOP@ (@DAKA@, @DLOC@),",
        "result of your request at @TIME@ on @DATE@, task@TASK@"}},
      {2, {"Sysop @LSYSOP@ of @LSYS@ (@LAKA@)"}},
      {3, {"This call :@TIME@ min@NUM@ files@SIZE@ kB"}},
      {4, {"Today     :@CALLS@ calls@TIME@ min@NUM@ files@SIZE@ kB"}},
      {5, {"In total  :@CALLS@ calls@TIME@ min@NUM@ files@SIZE@ kB since @FIRST@"}},
      {6, {"Left today:@KBYTES@ kB@CALLS@ calls@FILES@ files@MINUTES@ min"}},
      {7, {"was not found on any volume (task @TASK@)"}},
      {8, {"The FILES.BBS list of your files comes with them."}},
      {9, {"TIC files come with your files."}},
      {10, {"Limits    :@CALLS@ calls@TIME@ min@NUM@ files@SIZE@ kB per call"}},
  };
  return t;
}

// Ten records of 4 times 76 bytes give 3040. Every line starts as byte 1 and 75 blanks, so a line
// that no test sets counts as left out, not as a blank line.
TemplateZovBuilder::TemplateZovBuilder() : bytes_(10 * 304, ' ') {
  for (int r = 1; r <= 10; ++r)
    for (int l = 1; l <= 4; ++l) RawLine(r, l, "\x01");
}

TemplateZovBuilder& TemplateZovBuilder::RawLine(int record, int line, std::string_view bytes) {
  std::string t(bytes.substr(0, std::min<size_t>(bytes.size(), 76)));
  t.append(76 - t.size(), ' ');
  size_t from = static_cast<size_t>((record - 1) * 304 + (line - 1) * 76);
  if (from + 76 > bytes_.size()) bytes_.resize(from + 76, ' ');
  bytes_.replace(from, 76, t);
  return *this;
}

TemplateZovBuilder& TemplateZovBuilder::Line(int record, int line, std::string_view text) {
  return RawLine(record, line, text);
}

TemplateZovBuilder TemplateZovBuilder::Standard() {
  TemplateZovBuilder b;
  for (const auto& [record, lines] : ZovixTemplates())
    for (size_t i = 0; i < lines.size(); ++i) b.Line(record, static_cast<int>(i) + 1, lines[i]);
  return b;
}

void TemplateZovBuilder::Write(const std::string& path) const { WriteFileText(path, bytes_); }

// ------------------------------------------------------------ remote info

RemoteInfoBuilder::RemoteInfoBuilder(size_t size) : bytes_(size, '\0') {}

// No NUL is added after the text, so a shorter name set over a longer one keeps the longer one's
// tail.
void RemoteInfoBuilder::Put(size_t at, std::string_view text) {
  if (bytes_.size() < at + text.size()) bytes_.resize(at + text.size(), '\0');
  bytes_.replace(at, text.size(), text);
}

// Low byte first: 5020 is 0x139C and goes out as 9C 13. Building the string from a list of two
// chars keeps a zero byte, as in zone 2 (02 00).
void RemoteInfoBuilder::PutWord(size_t at, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  Put(at, std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)});
}

RemoteInfoBuilder& RemoteInfoBuilder::Name(std::string_view name) {
  Put(82, name);
  return *this;
}

RemoteInfoBuilder& RemoteInfoBuilder::Location(std::string_view location) {
  Put(163, location);
  return *this;
}

RemoteInfoBuilder& RemoteInfoBuilder::Address(int slot, int16_t zone, int16_t net, int16_t node,
                                              int16_t point) {
  // Slot 1 starts at 391 and slot 10 at 481, ending at 488 within the default 500 bytes. The last
  // two of each ten bytes stay untouched.
  const size_t at = 381 + 10 * static_cast<size_t>(slot);
  PutWord(at, zone);
  PutWord(at + 2, net);
  PutWord(at + 4, node);
  PutWord(at + 6, point);
  return *this;
}

// ------------------------------------------------------------ installation

ZovixInstall::ZovixInstall(std::string_view prefix)
    : root_(prefix),
      messages_(MessagesZovBuilder::Standard()),
      templates_(TemplateZovBuilder::Standard()) {
  for (const char* d : {"ZOV", "FD", "FD/SEMA", "FD/IN", "WORK", "MAIL", "FILES"}) root_.MakeDir(d);
  setup_.Task(1)
      .LogFile("C:\\ZOV\\ZOVIX.LOG")
      .LogLevel(2)
      .SysopName("Sysop Name")
      .SystemName("Test System")
      .OwnAkaCount(1)
      .Limits(10, 60, 120, 5000, 10000, 20, 40)
      .MinimumSpeed(0)
      .MaxCost(100);
  fd_.SystemDir("C:\\FD\\")
      .SemaphoreDir("C:\\FD\\SEMA\\")
      .InboundDir("C:\\FD\\IN\\")
      .NetmailDir("C:\\FD\\NETMAIL\\")
      .SysopName("Sysop Name")
      .RequestPolicy(9)
      .Address(2, 5020, 1);
}

// "C:\FD\SEMA\" becomes FD/SEMA/ below the root, closing slash kept. Any drive letter leads to the
// same root, and case is not changed, so names must be spelled as they stand on the host.
std::string ZovixInstall::Host(std::string_view dosPath) const {
  std::string p(dosPath);
  if (p.size() >= 2 && p[1] == ':') p = p.substr(2);
  std::replace(p.begin(), p.end(), '\\', '/');
  if (!p.empty() && p.front() == '/') p = p.substr(1);
  return root_.path() + "/" + p;
}

// Overwrites the four files with the present state of the builders; a later change counts only
// after another call.
void ZovixInstall::WriteConfig() const {
  WriteSetupZov(Host("C:\\ZOV\\SETUP.ZOV"), std::vector<SetupZovBuilder>{setup_});
  fd_.Write(Host("C:\\FD\\SETUP.FD"));
  messages_.Write(Host("C:\\ZOV\\messages.zov"));
  templates_.Write(Host("C:\\ZOV\\TEMPLATE.ZOV"));
}

int ZovixInstall::AddArea(std::string_view name, formats::DirectoryClass cls,
                          std::string_view text) {
  Area a;
  a.dosPath = "C:\\FILES\\" + std::string(name) + "\\";
  a.directoryClass = cls;
  a.text = std::string(text);
  root_.MakeDir("FILES/" + std::string(name));
  areas_.push_back(a);
  // The number is the area's place counted from 1, the same order in which WriteIndex() lists the
  // directories.
  return static_cast<int>(areas_.size());
}

void ZovixInstall::AddIndexOnly(int area, std::string_view name) {
  files_.push_back(FileEntry{std::string(name), static_cast<int16_t>(area)});
}

void ZovixInstall::AddFile(int area, std::string_view name, std::string_view content,
                           std::string_view filesBbsLine, int64_t mtime) {
  // An area never added makes at() throw, and so does 0, which turns into a huge index.
  const Area& a = areas_.at(static_cast<size_t>(area - 1));
  std::string path = Host(a.dosPath + std::string(name));
  WriteFileText(path, content);
  // Set after the content, because writing would change the time to now.
  SetMtime(path, mtime);
  if (!filesBbsLine.empty())
    AppendFileText(Host(a.dosPath + "FILES.BBS"), std::string(filesBbsLine) + "\r\n");
  AddIndexOnly(area, name);
}

void ZovixInstall::WriteIndex() const {
  std::vector<DirEntry> dirs;
  for (const Area& a : areas_) {
    DirEntry d;
    d.path = a.dosPath;
    d.directoryClass = a.directoryClass;
    d.text = a.text;
    dirs.push_back(d);
  }
  WriteDirList(Host("C:\\ZOV\\DIRS.ZOV"), dirs);
  WriteFileList(Host("C:\\ZOV\\FILES.ZOV"), files_);
}

// The task goes into TASK alone; the task record keeps the number given to Setup().Task(), 1 by
// default.
std::map<std::string, std::string> ZovixInstall::Env(int task, std::string_view clock) const {
  return {
      {"ZOVDRIVES", "C:=" + root_.path()},
      {"TASK", std::to_string(task)},
      {"ZOVIX", "C:\\ZOV"},
      {"FD", "C:\\FD"},
      {"ZOVCLOCK", std::string(clock)},
  };
}

// The environment is handed on as given, without adding Env(), so the caller must pass Env() with
// its own changes.
RunResult ZovixInstall::Run(const std::string& exe, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& env) const {
  RunOptions o;
  o.args = args;
  o.env = env;
  o.workDir = Host("C:\\WORK");
  o.timeoutSeconds = 60;
  return RunProgram(exe, o);
}

std::string ZovixInstall::Read(std::string_view dosPath) const {
  return ReadFileText(Host(dosPath));
}

void ZovixInstall::Write(std::string_view dosPath, std::string_view bytes) const {
  WriteFileText(Host(dosPath), bytes);
}

bool ZovixInstall::Exists(std::string_view dosPath) const { return FileExists(Host(dosPath)); }

// The request list is only named here; a test puts it in place with Write().
std::vector<std::string> FrontDoorWords(const std::vector<std::string>& extra) {
  std::vector<std::string> words = {
      "A2:5020/2", "B9600", "OJOHN_SMITH", "NBerlin", "RC:\\MAIL\\REQ.REQ", "TC:\\MAIL\\RESP.RSP"};
  words.insert(words.end(), extra.begin(), extra.end());
  return words;
}

// ------------------------------------------------------------ in-process

ZovixInProcess::ZovixInProcess(const ZovixInstall& z, int task, std::string_view clock) {
  // Environment and current directory belong to the whole process, so only one such object may
  // live at a time.
  std::map<std::string, std::string> env = z.Env(task, clock);
  // Env() does not set these, so values from the shell that started the tests would otherwise stay
  // visible to the steps run here.
  for (const char* other : {"IM", "MCM"}) ::unsetenv(other);
  for (const auto& [name, value] : env) {
    ::setenv(name.c_str(), value.c_str(), 1);
    names_.push_back(name);
  }
  // Read only now, with the variables above in place; the four settings below are then overridden,
  // so those of the outer environment have no effect.
  platform::Config c = platform::ConfigFromEnvironment();
  c.screenMode = "none";
  c.screenDump.clear();
  c.keyScript.clear();
  c.trace.clear();
  // The current directory of the process is the one the run starts in.
  std::filesystem::path workDir = z.Host("C:\\WORK");
  formerDir_ = std::filesystem::current_path();
  std::filesystem::current_path(workDir);
  platform::testing::ResetAll(c);
}

// The platform is reset last, when the former directory is current again and the variables set by
// the constructor are gone.
ZovixInProcess::~ZovixInProcess() {
  std::filesystem::current_path(formerDir_);
  for (const std::string& name : names_) ::unsetenv(name.c_str());
  platform::testing::ResetAll();
}

void PrepareZovixRequest(requests::RequestSession& s, const std::vector<std::string>& words) {
  std::vector<std::string> args = {"zovix"};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must be complete before this loop; a later
  // insertion could move them. The closing null is not counted: six words give an argc of 7.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  requests::PrepareRequest(s, static_cast<int>(args.size()), argv.data());
}

}  // namespace testsupport
